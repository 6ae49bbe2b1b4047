#pragma once

#include <QString>

// The program's version: "5." + minor number + ".2015".
inline int GetMinorVersion() {
    return 8;
}
inline QString GetVersion() {
    return QStringLiteral("5.%1.2015").arg(GetMinorVersion());
}
