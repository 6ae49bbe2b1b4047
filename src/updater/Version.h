#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>

// Version texts "major.minor.year" ("5.8.2015"), compared whole. Header only: the main
// program's update check and the updater compare versions the same way.
namespace updater {

// The three numbers of a version text; nothing when it has another form.
inline std::optional<std::array<int, 3>> ParseVersion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<int, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() || part.size() > 6 ||
            std::any_of(part.cbegin(), part.cend(),
                        [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
            return std::nullopt;
        numbers[size_t(i)] = part.toInt();
    }
    return numbers;
}

// Below 0 when a is older than b, 0 when equal, above 0 when newer, number by number. A text
// that is no version is older than any version.
inline int CompareVersions(const QString& a, const QString& b) {
    const auto first = ParseVersion(a);
    const auto second = ParseVersion(b);
    if (!first || !second)
        return int(first.has_value()) - int(second.has_value());
    return *first < *second ? -1 : *first == *second ? 0 : 1;
}

} // namespace updater
