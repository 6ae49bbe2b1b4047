#pragma once

#include <QString>

// The tips of the day, compiled into the program.
namespace tips {

inline constexpr int Count = 49;

// Tip number n (0 .. Count - 1); an empty text outside that range.
QString Tip(int n);

// A tip number drawn uniformly from 0 .. Count - 1 (the same may come twice in a row).
int Draw();

} // namespace tips
