#pragma once

#include "TestSupport.h"

#include <QImage>
#include <QLineEdit>

class QAbstractButton;
class QSignalSpy;
class QTreeView;
class TTableView;
#include <QString>
#include <QStringList>

namespace testing_support {

// Replaces the text of a line edit as a user typing would, key by key (Polish letters too);
// an empty text deletes what was there.
void typeText(QLineEdit* edit, const QString& text);

// The row of a list whose cell in the column holds the text (the occurrence-th such row from
// the top), -1 when there is none.
int FindRow(const TTableView* list, const QString& text, int column = 0, int occurrence = 0);

// The texts of one column of a list, top to bottom.
QStringList ColumnTexts(const QTreeView* list, int column);
// Clicks the caption of a list's column as a user would.
void ClickHeader(const QTreeView* list, int column);
// Waits until the spy has seen count signals; a test failure after 20 s.
void WaitForSignals(QSignalSpy& spy, int count);
// Clicks a button and waits for the one more signal the spy watches.
void ClickAndWait(QAbstractButton* button, QSignalSpy& spy);

// Compares an image with the golden PNG folder/name.png pixel by pixel (a failure names the
// first differing pixel); with TARVELIO_UPDATE_GOLDEN=1 writes the image there instead (look at
// it before committing it).
void ExpectGolden(const QImage& rendered, const QString& folder, const QString& name);

} // namespace testing_support

namespace testing_support {

// Saves a picture of the window for a person to look at; under a real window system (xcb) also
// the whole screen with the window manager's frame, as "<path without .png>_ekran.png".
void SaveShot(QWidget& window, const QString& path);

} // namespace testing_support
