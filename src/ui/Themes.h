#pragma once

#include <QString>
#include <QStringList>

// The program's visual themes: 0 the plain system look, 1 to 8 the named colour schemes.
namespace themes {

QStringList Names(); // index = theme number; 0 is "Windows"
QString Name(int index);

// Makes the theme the application's look; an unknown number gives the system look.
// Returns false when the theme could not be applied (the look is then left as it was).
bool Apply(int index);

} // namespace themes
