#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QIcon;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class ProgramState;

// What the trading and portfolio dialogs share: their ties to the main window and the look of
// their fields and buttons.
namespace trade {

// The portfolio number at a position of a portfolio chooser: the number the entry carries, or
// the position itself for entries without one; 0 ("Moje wszystkie inwestycje") when nothing is
// chosen.
int WalletAt(const QComboBox* chooser, int position);

// Fills a portfolio chooser with the portfolios of the state, each item carrying its number, and
// selects the chosen one. WithAll puts "Moje wszystkie inwestycje" first; a chooser where a
// trade is booked has only real portfolios, and none chosen while the state shows them all.
enum class WalletChoice { WithAll, PortfoliosOnly };
void FillWalletChooser(QComboBox* chooser, const ProgramState& state,
                       WalletChoice choice = WalletChoice::WithAll);

// Opens the help page of a topic in the browser.
void OpenHelp(const QString& topic);

// A field of derived amounts: read-only, greyed, optionally bold.
QLineEdit* DerivedField(QWidget* parent, const QString& name, bool bold);

// Amounts over the funds or the holding are shown in red, others in black.
void SetAlarm(QLineEdit* field, bool red);

// A field whose text keeps the confirm button disabled gets a red frame and a tooltip saying
// what is expected; an empty hint takes both away.
void MarkField(QLineEdit* field, const QString& hint);

// A dialog button that Enter does not press on its own.
QPushButton* DialogButton(QWidget* parent, const QString& name, const QString& caption);

// The buttons of a report window, "&Eksportuj", "&Drukuj", "P&odgląd", the help (its caption
// given, for its Alt letter) and "&Zamknij" as Button1 .. Button5, in a row aligned right.
struct ReportButtons {
    QPushButton* exportList = nullptr;
    QPushButton* print = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* help = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* row = nullptr; // for the window's layout to take
};
ReportButtons MakeReportButtons(QWidget* parent, const QString& helpCaption);

// The common frame of the dialogs: a group box with labelled fields (returned grid), a 48x48
// picture at its right and the three buttons below (a null button is left out).
QGridLayout* DialogFrame(QWidget* dialog, const QString& groupCaption, const QIcon& picture,
                         QPushButton* button1, QPushButton* button2, QPushButton* button3);

// Fixes a dialog at the size its contents ask for; called once the contents are in place.
void FixSize(QWidget* dialog);

} // namespace trade
