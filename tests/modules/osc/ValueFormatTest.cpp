/*
 * Tests ValueFormat, which takes a printf- or scanf-style format with a single conversion and
 * prints or reads one number with it. The tests cover refused formats, printing and scanning, each
 * running a table of rows through a fresh object per row. Control runs the same way throughout:
 * parse() checks the format for one Use and sets the kind, and then the print or scan call for
 * that kind does the work, while a call for the other kind returns false.
 */
#include "modules/osc/ValueFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace value_format_test {

using Kind = ValueFormat::Kind;
using Use = ValueFormat::Use;

TEST(ValueFormat, RefusesEverythingButOneListedConversion)
{
    const struct {
        const char* format;
        Use use;
        // A fragment that has to occur in the error text, so the rest of the wording is free.
        // Positions count from 1: in "%d and %d" the second percent sign is character 8.
        const char* reason;
    } refused[] = {
        {"count %n", Use::Print, "%n is not accepted"},
        {"%*d", Use::Print, "'*' is not accepted"},
        {"%.*f", Use::Print, "'*' is not accepted"},
        {"%*f", Use::Scan, "'*' is not accepted"},
        {"%1$d", Use::Print, "positional arguments"},
        {"%d and %d", Use::Print, "more than one conversion at character 8"},
        {"%f%s", Use::Scan, "more than one conversion"},
        {"%ld", Use::Print, "length modifiers"},
        {"%hhd", Use::Scan, "length modifiers"},
        {"%x", Use::Print, "not one of d, i, f, e, g, s"},
        {"%p", Use::Print, "not one of d, i, f, e, g, s"},
        {"plain text", Use::Print, "no conversion"},
        {"100%%", Use::Print, "no conversion"},
        {"", Use::Scan, "no conversion"},
        {"ends in %", Use::Print, "unfinished conversion"},
        {"%65d", Use::Print, "width above 64"},
        {"%1000000000000d", Use::Print, "width above 64"},
        {"%.33f", Use::Print, "precision above 32"},
        {"%-d", Use::Scan, "flag in a scan format"},
        {"%.2f", Use::Scan, "precision in a scan format"},
        {"%0f", Use::Scan, "flag in a scan format"},
        {"%#d", Use::Print, "flag the conversion does not take"},
        {"%05s", Use::Print, "flag the conversion does not take"},
    };
    // An escaped "%%" does not count as a conversion, so "100%%" is refused like plain text. The
    // width 1000000000000 does not fit in 32 bits and must still be reported as too large, not
    // wrap to a small number.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.format);
        ValueFormat f;
        std::string error;
        EXPECT_FALSE(f.parse(c.format, c.use, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(f.kind(), Kind::None);
        // Filled beforehand to show that a print after a failed parse empties the buffer instead
        // of leaving old text in it.
        char out[16] = "unchanged";
        EXPECT_FALSE(f.printDouble(1.0, out, sizeof out));
        EXPECT_STREQ(out, "");
    }
    ValueFormat f;
    std::string error;
    // The "%d" alone would be accepted, so here the length of the text before it has to cause the
    // refusal.
    EXPECT_FALSE(f.parse(std::string(ValueFormat::kMaxFormatLength + 1, 'a') + "%d", Use::Print, error));
}

TEST(ValueFormat, PrintsThePlainTextAroundTheOneValue)
{
    const struct {
        const char* format;
        double value;
        // Null marks a result that does not fit, where only the length is compared.
        const char* expected;
    } floats[] = {
        {"gain %.2f dB", 3.14159, "gain 3.14 dB"},
        {"100%% at %+08.3f", 2.5, "100% at +002.500"},
        {"%-6g|", 0.5, "0.5   |"},
        {"%e", 1500.0, "1.500000e+03"},
        {"%64.32f", 1.7976931348623157e308, nullptr},  // wider than the buffer: cut, not overrun
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.format);
        ValueFormat f;
        std::string error;
        ASSERT_TRUE(f.parse(c.format, Use::Print, error)) << error;
        EXPECT_EQ(f.kind(), Kind::Floating);
        char out[64];
        // Cutting still counts as success. The largest double has 309 digits before the point, so
        // with the point and 32 decimals it needs 342 characters; 63 of them and the terminator
        // fill the buffer.
        ASSERT_TRUE(f.printDouble(c.value, out, sizeof out));
        if (c.expected)
            EXPECT_STREQ(out, c.expected);
        else
            EXPECT_EQ(std::string(out).size(), sizeof out - 1);
        // Stays after the checks of the text, because the refused call is given the same buffer.
        EXPECT_FALSE(f.printInt(1, out, sizeof out)) << "a float format takes no int";
    }
    ValueFormat ch;
    std::string error;
    ASSERT_TRUE(ch.parse("ch%d", Use::Print, error));
    char out[16];
    ASSERT_TRUE(ch.printInt(2, out, sizeof out));
    EXPECT_STREQ(out, "ch2");
    EXPECT_FALSE(ch.printDouble(2.0, out, sizeof out));
}

TEST(ValueFormat, ScansOneNumberAfterTheMatchingText)
{
    const struct {
        const char* format;
        const char* input;
        bool stored;
        double expected;
    } cases[] = {
        {"f=%f", "f=440.5", true, 440.5},
        {"f=%f", "g=440.5", false, 0},
        {"f=%f", "f=", false, 0},
        {"f = %g", "f=  -1e3 Hz", true, -1000},
        {"%e", "  +2.5", true, 2.5},
        {"%f", "+-2", false, 0},
        {"%f", "1e999", false, 0},
        {"%d", " 42 apples", true, 42},
        {"%d", "-2147483648", true, -2147483648.0},
        {"%d", "2147483648", false, 0},
        {"%d", "99999999999999999999999", false, 0},
        {"%i", "0x1f", true, 31},
        {"%i", "017", true, 15},
        {"%3d", "12345", true, 123},
        {"v%d", "v", false, 0},
    };
    // A space in the format matches any run of blanks, even none, so "f = %g" reads "f=  -1e3 Hz"
    // as -1000 and ignores the unit. %i takes the base from the prefix: 0x1f is 31 and 017 is 15.
    // The width in %3d stops after three digits, leaving 123 of 12345. Values out of range, such
    // as 2147483648 or 1e999, are refused and not clamped.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " <- " + c.input);
        ValueFormat f;
        std::string error;
        ASSERT_TRUE(f.parse(c.format, Use::Scan, error)) << error;
        if (f.kind() == Kind::Floating) {
            // No row expects -7, so a scan that returned true without storing a value would be
            // noticed.
            float v = -7.0f;
            EXPECT_EQ(f.scanFloat(c.input, v), c.stored);
            if (c.stored) {
                EXPECT_FLOAT_EQ(v, float(c.expected));
            }
            int32_t i = 0;
            EXPECT_FALSE(f.scanInt(c.input, i)) << "a float format stores no int";
        } else {
            int32_t v = -7;
            EXPECT_EQ(f.scanInt(c.input, v), c.stored);
            if (c.stored) {
                EXPECT_EQ(v, int32_t(c.expected));
            }
        }
    }
}

} // namespace value_format_test
} // namespace tarvik
