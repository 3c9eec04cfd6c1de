#pragma once
#include <string>

namespace tarvik {

// What the bound panels of the clip and the counter accept from their text
// fields: a number that stays strictly on its side of the other bound (a
// lower bound below the higher one, a higher one above the lower one), and
// the text a refused entry is replaced by. Pure functions; GUI thread.
class BoundEntry {
public:
    // Clip bounds: any number PStrtod reads whole ("0,5" is 0.5).
    static bool clipBound(const std::string& text, bool lower, double other, double& value);
    // The current value as the field shows it after a refusal ("-1.0").
    static std::string clipText(double value);

    // Counter bounds: a base-10 integer with nothing left over that fits an
    // int.
    static bool counterBound(const std::string& text, bool minimum, int other, int& value);
    static std::string counterText(int value);
};

} // namespace tarvik
