#pragma once

#include "TestSupport.h"

#include <QLineEdit>

class TTableView;
#include <QString>

namespace testing_support {

// Replaces the text of a line edit as a user typing would, key by key (Polish letters too);
// an empty text deletes what was there.
void typeText(QLineEdit* edit, const QString& text);

// The row of a list whose cell in the column holds the text (the occurrence-th such row from
// the top), -1 when there is none.
int FindRow(const TTableView* list, const QString& text, int column = 0, int occurrence = 0);

} // namespace testing_support
