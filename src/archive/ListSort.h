#pragma once

#include "print/ListDescription.h"

#include <QList>
#include <functional>
#include <optional>

// The sort of the list windows: a selection sort on one column, toggled by header clicks.
namespace listsort {

enum class KeyKind {
    Text,   // ordinal character codes, case-sensitive
    Number, // converted with feed::ToFloat
    None    // the column does not sort
};

// A header click: the direction toggles (0 becomes 1, anything else 0) and the column becomes
// the sort column.
void ToggleSort(int& sort, int& direction, int column);

// The number a row sorts by in a column; none when it has none.
using NumberKey = std::function<std::optional<double>(const TListRow& row, int column)>;

// Selection sort of the rows by the cell of `column` (0 = caption): for each position the
// strictly smallest (direction 0) or largest (direction 1) later row, the earliest of equal
// ones, is swapped into it. Numbers come from `number`, by default the cell through
// feed::ToFloat. Returns false when a compared cell is not a number; the rows then stay as far
// as they were sorted.
bool SelectionSort(QList<TListRow>& rows, int column, int direction, KeyKind kind,
                   const NumberKey& number = {});

} // namespace listsort
