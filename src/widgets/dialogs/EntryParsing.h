#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// How the number entry dialogs read and show their numbers. Pure logic.
// Any thread.
class EntryParsing {
public:
    // A whole text that is one number (blanks before it, a sign, "." or ","
    // as decimal separator, an exponent with e, E, d or D); nothing may
    // follow it. value is set only on success.
    static bool parseDouble(const std::string& text, double& value);
    // A whole text that is one decimal integer in the signed 32-bit range
    // (blanks before it and a sign allowed, nothing after it). value is set
    // only on success.
    static bool parseInteger(const std::string& text, int32_t& value);
    // The number as the dialogs show it: "%.1f" for whole numbers, "%f",
    // or "%.16e" beyond 1e12 and below 1e-6 in magnitude; always a point.
    static std::string formatDouble(double value);
};

} // namespace tarvik
