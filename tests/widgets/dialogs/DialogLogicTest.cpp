/*
 * Checks the two pieces of logic behind entry dialogs that need no window: sorting a key press
 * into cancel, confirm or neither, and turning typed text into numbers and back. The parsers
 * return whether the whole text was a number and write the value through a reference only on
 * success.
 */
#include "widgets/dialogs/DialogKeys.h"
#include "widgets/dialogs/EntryParsing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvik;

namespace {

TEST(DialogKeys, EscapeAndCtrlPeriodCancelReturnAndEnterConfirm)
{
    EXPECT_EQ(DialogKeys::classify(27, false), DialogKeys::Cancel);
    EXPECT_EQ(DialogKeys::classify(27, true), DialogKeys::Cancel);
    EXPECT_EQ(DialogKeys::classify('.', true), DialogKeys::Cancel);
    // The period needs the modifier to cancel, while code 27 cancels with or without it.
    EXPECT_EQ(DialogKeys::classify('.', false), DialogKeys::None);
    EXPECT_EQ(DialogKeys::classify(13, false), DialogKeys::OK);
    EXPECT_EQ(DialogKeys::classify(13, true), DialogKeys::OK);
    EXPECT_EQ(DialogKeys::classify(370, false), DialogKeys::OK);
    EXPECT_EQ(DialogKeys::classify('a', true), DialogKeys::None);
}

TEST(EntryParsing, DoubleEntryTable)
{
    // A comma counts as the decimal point, and "1d2" reads as 1 * 10^2. Blanks are accepted before
    // the number but not after it.
    struct Case {
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {"1,5", true, 1.5}, {"2e3", true, 2000.0}, {"  -0.25", true, -0.25}, {"7", true, 7.0},
        {"1d2", true, 100.0}, {"1.5 ", false, 0}, {"abc", false, 0}, {"", false, 0}, {"-", false, 0},
        {"1.5x", false, 0},
    };
    for (const Case& c : cases) {
        // A preset that no valid row yields, so the check below shows that a failed parse leaves
        // the variable as it was.
        double value = 42.0;
        EXPECT_EQ(EntryParsing::parseDouble(c.text, value), c.valid) << c.text;
        EXPECT_DOUBLE_EQ(value, c.valid ? c.value : 42.0) << c.text;
    }
}

TEST(EntryParsing, IntegerEntryTable)
{
    // Both ends of the 32-bit range parse, and one step beyond either is refused instead of
    // wrapping round. The 20-digit row would not fit 64 bits either.
    struct Case {
        const char* text;
        bool valid;
        int32_t value;
    } cases[] = {
        {"42", true, 42}, {"  42", true, 42}, {"+7", true, 7}, {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX}, {"42x", false, 0}, {"4.2", false, 0}, {"", false, 0},
        {"42 ", false, 0}, {"2147483648", false, 0}, {"-2147483649", false, 0}, {"- 4", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 16;
        EXPECT_EQ(EntryParsing::parseInteger(c.text, value), c.valid) << c.text;
        EXPECT_EQ(value, c.valid ? c.value : 16) << c.text;
    }
}

TEST(EntryParsing, NumbersAreShownWithAPoint)
{
    EXPECT_EQ(EntryParsing::formatDouble(2.0), "2.0");
    EXPECT_EQ(EntryParsing::formatDouble(0.5), "0.500000");
    // Six decimals would show this value as 0.000000, so it switches to an exponent with 17
    // significant digits.
    EXPECT_EQ(EntryParsing::formatDouble(1e-7), "9.9999999999999995e-08");
    EXPECT_EQ(EntryParsing::formatDouble(-3.0), "-3.0");
}

} // namespace
