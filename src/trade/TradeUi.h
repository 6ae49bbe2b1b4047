#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QIcon;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TFormMain;

// What the trading and portfolio dialogs share: their ties to the main window and the look of
// their fields and buttons.
namespace trade {

// The selected row of the main window's company list, or nullptr.
QTreeWidgetItem* SelectedRow(const TFormMain& main);

// Rebuilds the main window's current view from the answers it holds.
void RebuildView(TFormMain& main);

// The portfolio number at a position of a portfolio chooser: the number the entry carries, or
// the position itself for entries without one (0 is "Moje wszystkie inwestycje").
int WalletAt(const QComboBox* chooser, int position);

// Chooses the portfolio at a chooser position in the main window, takes its funds and runs the
// main window's portfolio-choice handling, which rebuilds the view.
void ShowPortfolio(TFormMain& main, int position);

// Opens the help page of a topic in the browser.
void OpenHelp(const QString& topic);

// A field of derived amounts: read-only, greyed, optionally bold.
QLineEdit* DerivedField(QWidget* parent, const QString& name, bool bold);

// Amounts over the funds or the holding are shown in red, others in black.
void SetAlarm(QLineEdit* field, bool red);

// A dialog button that Enter does not press on its own.
QPushButton* DialogButton(QWidget* parent, const QString& name, const QString& caption);

// The common frame of the dialogs: a group box with labelled fields (returned grid), a 48x48
// picture at its right and the three buttons below.
QGridLayout* DialogFrame(QWidget* dialog, const QString& groupCaption, const QIcon& picture,
                         QPushButton* button1, QPushButton* button2, QPushButton* button3);

// Fixes a dialog at the size its contents ask for; called once the contents are in place.
void FixSize(QWidget* dialog);

// Moves a window to the middle of its screen.
void CentreOnScreen(QWidget* window);

} // namespace trade
