/*
 * Sorts the rows of the list windows by one column. ToggleSort flips the direction on each header
 * click, and SelectionSort orders the rows in place as text or as numbers. For numbers, each key
 * is converted once into a parallel vector that is swapped together with the rows, so each key
 * stays with its row.
 */
#include "archive/ListSort.h"

#include "feed/Feed.h"

#include <optional>
#include <utility>
#include <vector>

namespace listsort {

void ToggleSort(int& sort, int& direction, int column) {
    // The column is set even when it is unchanged, so clicking the same header twice reverses the
    // order.
    direction = direction == 0 ? 1 : 0;
    sort = column;
}

bool SelectionSort(QList<TListRow>& rows, int column, int direction, KeyKind kind,
                   const NumberKey& number) {
    // A column that does not sort, or a negative column, leaves the rows as they are and counts as
    // success.
    if (kind == KeyKind::None || column < 0)
        return true;
    const qsizetype n = rows.size();
    // Keys are converted once; a cell that is not a number fails the sort only when it is
    // compared, as converting at each comparison would.
    std::vector<std::optional<double>> numbers;
    if (kind == KeyKind::Number) {
        numbers.reserve(std::size_t(n));
        for (const TListRow& row : rows) {
            if (number) {
                numbers.push_back(number(row, column));
                continue;
            }
            try {
                numbers.emplace_back(feed::ToFloat(row.Cell(column)));
            } catch (const feed::NumberError&) {
                numbers.emplace_back(std::nullopt);
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype candidate = i;
        for (qsizetype j = i + 1; j < n; ++j) {
            bool better = false;
            if (kind == KeyKind::Text) {
                const int order =
                    QString::compare(rows[j].Cell(column), rows[candidate].Cell(column));
                better = direction == 0 ? order < 0 : order > 0;
            } else {
                const auto& a = numbers[std::size_t(j)];
                const auto& b = numbers[std::size_t(candidate)];
                // The first comparison that involves a non-number stops the sort, and the swaps
                // already made remain.
                if (!a || !b)
                    return false;
                // A strict comparison keeps the earliest of equal keys. For example, keys 3,1,1 in
                // direction 0: position 0 takes the 1 at index 1, giving 1,3,1; position 1 then
                // takes the remaining 1, giving 1,1,3.
                better = direction == 0 ? *a < *b : *a > *b;
            }
            if (better)
                candidate = j;
        }
        if (candidate != i) {
            rows.swapItemsAt(i, candidate);
            if (kind == KeyKind::Number)
                std::swap(numbers[std::size_t(i)], numbers[std::size_t(candidate)]);
        }
    }
    return true;
}

} // namespace listsort
