#pragma once

#include <QByteArrayView>

// The market server's readers of outside data.
namespace fuzz {

// A Stooq text file of any format imported into an empty store: whatever it holds, every bar
// stored is sane (positive prices within the bound, low <= open, close <= high) and a second
// import of the same bytes changes nothing.
bool StooqFile(QByteArrayView data);

} // namespace fuzz
