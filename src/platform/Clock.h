#pragma once

#include <QDateTime>
#include <optional>

namespace platform {

// The local date and time the program works with. Tests fix it with setNow().
QDateTime Now();

// Fixes the clock at the given moment; std::nullopt returns to the system clock.
void setNow(std::optional<QDateTime> moment);

} // namespace platform
