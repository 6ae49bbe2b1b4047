/*
 * Returns the system time unless a mutex-guarded override is set, so tests can fix the time any
 * thread reads.
 */
#include "platform/Clock.h"

#include <mutex>

namespace platform {
namespace {
std::mutex clockMutex;
std::optional<QDateTime> fixedMoment;
} // namespace

QDateTime Now() {
    std::lock_guard lock(clockMutex);
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

void setNow(std::optional<QDateTime> moment) {
    std::lock_guard lock(clockMutex);
    fixedMoment = std::move(moment);
}

} // namespace platform
