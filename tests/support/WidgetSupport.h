#pragma once

#include "TestSupport.h"

#include <QLineEdit>
#include <QString>

namespace testing_support {

// Replaces the text of a line edit as a user typing would, key by key (Polish letters too);
// an empty text deletes what was there.
void typeText(QLineEdit* edit, const QString& text);

} // namespace testing_support
