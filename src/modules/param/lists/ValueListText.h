#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The value-list text the list modules share: ";"-separated numbers, the
// whole text trimmed, each piece read by PStringToDouble (a point or a
// comma as the decimal mark) and skipped when it is not one number; an
// empty piece after a final ";" is no piece. Any thread; allocates.
std::vector<double> readValueListText(const std::string& text);

// The shuffled order as it is stored: each entry with six significant
// digits, the shorter of fixed and exponent notation, no trailing zeros,
// each followed by ";" ("0.1;0.333333;2;1.23457e+06;"); "" for no entry.
std::string writeShuffledText(const std::vector<double>& entries);

// The stored shuffled order read back against the list it was drawn from:
// every piece takes the exact entry of values whose stored text it is,
// each entry used once (the six digits of the text would round the others).
// False, and order left empty, when the text is not a permutation of values
// written that way (a hand-edited patch): the caller draws a new order.
bool readShuffledText(const std::string& text, const std::vector<double>& values, std::vector<double>& order);

} // namespace tarvik
