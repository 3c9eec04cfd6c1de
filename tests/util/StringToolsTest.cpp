/*
 * Covers reading and writing of numbers, then splitting, replacing, trimming and line reading,
 * largely through tables of input and expected result. Numbers are read with a dot or a comma, and
 * a magnitude too large for a double becomes 4294967295 with its sign instead of infinity. What
 * PDoubleToString writes for storage must read back as exactly the same value. Where errno matters
 * it is cleared first, so that an error left by an earlier call is not taken for a new one.
 */
#include "util/StringTools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <sstream>

namespace tarvik {
namespace {

// The value is what must be stored even when whole is false; whole tells whether the number
// reached the end of the text.
struct ParseCase {
    const char* text;
    double value;
    bool whole;
};

TEST(StringTools, StringToDoubleCases)
{
    // Blanks and control characters are skipped in front but not behind, so "2 " stores 2 and
    // returns false. An exponent mark counts only with digits after it: "1e+" reads as 1 and stops
    // at the 'e'. A 'D' works like an 'E'.
    const ParseCase cases[] = {
        {"1,5", 1.5, true},
        {"1.5", 1.5, true},
        {" 2", 2.0, true},
        {"\t\x01\x7f 3", 3.0, true},
        {"2 ", 2.0, false},
        {"-.5", -0.5, true},
        {"+7", 7.0, true},
        {"1.", 1.0, true},
        {".", 0.0, false},
        {"-", 0.0, false},
        {"1e", 1.0, false},
        {"1e+", 1.0, false},
        {"1e3", 1000.0, true},
        {"2.5E-3", 0.0025, true},
        {"1D2", 100.0, true},
        {"1d-1", 0.1, true},
        {"0.1", 0.1, true},
        {"123456.789", 123456.789, true},
        {"1e999", 4294967295.0, true},
        {"-1e999", -4294967295.0, true},
        {"1e-400", 0.0, true},
        {"1e-99999999999", 0.0, true},
        {"1e99999999999", 4294967295.0, true},
        {"0e99999999999", 0.0, true},
        {"abc", 0.0, false},
        {"inf", 0.0, false},
        {"nan", 0.0, false},
        {"0x10", 0.0, false},
        {"1,5,2", 1.5, false},
    };
    for (const ParseCase& c : cases) {
        // No row expects -123, so the rows expecting 0 prove that a 0 was really stored.
        double value = -123.0;
        EXPECT_EQ(PStringToDouble(c.text, value), c.whole) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(StringTools, StringToDoubleLeavesValueOnNullOrEmpty)
{
    // Null and empty text leave the value alone, whereas text without a number, such as "abc"
    // above, stores 0.
    double value = 42.0;
    EXPECT_FALSE(PStringToDouble(static_cast<const char*>(nullptr), value));
    EXPECT_FALSE(PStringToDouble("", value));
    EXPECT_FALSE(PStrtod(std::string(), value));
    EXPECT_EQ(value, 42.0);
    EXPECT_TRUE(PStrtod(std::string("-3,25"), value));
    EXPECT_EQ(value, -3.25);
}

TEST(StringTools, StrtodReportsEndAndRangeErrors)
{
    char* end = nullptr;
    const char* text = "12abc";
    EXPECT_EQ(PStrtod(text, &end), 12.0);
    EXPECT_EQ(end, text + 2);

    // With no number found, the end goes back to the very start, before the blanks that were
    // skipped.
    const char* none = "  x";
    EXPECT_EQ(PStrtod(none, &end), 0.0);
    EXPECT_EQ(end, none);

    // The sign after the 'e' has no digits, so the end falls back to the 'e' itself, one character
    // in.
    const char* marker = "4e-x";
    EXPECT_EQ(PStrtod(marker, &end), 4.0);
    EXPECT_EQ(end, marker + 1);

    errno = 0;
    PStrtod("1e3", nullptr);
    EXPECT_EQ(errno, 0);
    PStrtod("1e999", nullptr);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    // Too small even for a subnormal: the result is zero, but unlike a written zero it reports
    // ERANGE.
    EXPECT_EQ(PStrtod("1e-400", nullptr), 0.0);
    EXPECT_EQ(errno, ERANGE);
    // A subnormal number is still a number: read as it is, no range error.
    errno = 0;
    EXPECT_EQ(PStrtod("3e-320", nullptr), 3e-320);
    EXPECT_EQ(errno, 0);
    // A zero mantissa is exactly zero whatever its exponent, so this is no underflow.
    errno = 0;
    EXPECT_EQ(PStrtod("0e-5", nullptr), 0.0);
    EXPECT_EQ(errno, 0);
}

TEST(StringTools, StrtodDecidesRangeFromTheWholeNumber)
{
    const std::string fours(320, '4');
    const std::string zeros(400, '0');
    // The mantissa alone must not decide the range. The 320 fours are about 4.4e319, too large for
    // a double, yet e-300 leaves 20 digits before the point. Likewise 400 zeros and a 1 make
    // 1e-401, which e+401 brings back to 1. In the last row, 2e-324 is less than half the smallest
    // subnormal and so rounds to zero.
    const struct {
        std::string text;
        double value;
        bool rangeError;
    } cases[] = {
        // A long mantissa brought back into range by its exponent.
        {fours + "e-300", 44444444444444444444.0, false},
        {"0." + zeros + "1e+401", 1.0, false},
        // A mantissa that underflowed on its own, then a huge exponent.
        {"0." + zeros + "1e+2000000000", 4294967295.0, true},
        {"-0." + zeros + "1e+2000000000", -4294967295.0, true},
        // The largest and smallest doubles, as the number printer writes them.
        {"1.7976931348623157e308", DBL_MAX, false},
        {"1.7976931348623157e+308", DBL_MAX, false},
        {"1.7976931348623159e308", 4294967295.0, true},
        {"2.2250738585072014e-308", DBL_MIN, false},
        {"4.9406564584124654e-324", 4.9406564584124654e-324, false},
        {"2e-324", 0.0, true},
    };
    for (const auto& c : cases) {
        errno = 0;
        char* end = nullptr;
        // Some texts run to hundreds of characters, so messages show only the first 40.
        EXPECT_EQ(PStrtod(c.text.c_str(), &end), c.value) << c.text.substr(0, 40);
        EXPECT_EQ(errno, c.rangeError ? ERANGE : 0) << c.text.substr(0, 40);
        EXPECT_EQ(*end, '\0') << c.text.substr(0, 40);
    }
}

TEST(StringTools, StrtodReadsDecimalsCorrectlyRounded)
{
    // These are compared exactly, where the first table's EXPECT_DOUBLE_EQ lets a few units in the
    // last place pass.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0.75", 0.75}, {"0.1", 0.1}, {"123.456", 123.456}, {"-3,25", -3.25},
        {"2.5e-7", 2.5e-7}, {"1d2", 100.0}, {"  +0.3", 0.3}, {"440.000000", 440.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PStrtod(c.text, nullptr), c.expected) << c.text;

    // What the number printer writes reads back as exactly the same value.
    for (double v : {0.1, 1.0 / 3.0, -12.625, 1e-9, 6.02e23, 1e-20, -1e-300, 1.0 + DBL_EPSILON,
                     123456.7890123, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9406564584124654e-324,
                     9007199254740993.0, 0.0, -0.0}) {
        std::string text;
        PDoubleToString(text, v, true);
        // Starts at a value not in the list, so that a reader storing nothing cannot pass for 0.0.
        double back = 1.0;
        errno = 0;
        ASSERT_TRUE(PStringToDouble(text, back)) << text;
        EXPECT_EQ(errno, 0) << text;
        EXPECT_EQ(back, v) << text;
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
}

TEST(StringTools, StrtodOnHugeInputsStaysFiniteAndQuick)
{
    const std::string digits(400, '9');
    errno = 0;
    EXPECT_EQ(PStrtod(digits.c_str(), nullptr), 4294967295.0);
    EXPECT_EQ(errno, ERANGE);
    // Huge exponents are decided at once, from the whole number: a mantissa
    // too large on its own is tiny with a huge negative exponent.
    errno = 0;
    EXPECT_EQ(PStrtod((digits + "e-2000000000").c_str(), nullptr), 0.0);
    EXPECT_EQ(errno, ERANGE);
    const std::string tiny = "0." + std::string(400, '0') + "1e+2000000000";
    EXPECT_EQ(PStrtod(tiny.c_str(), nullptr), 4294967295.0);
    // With 320 zeros the mantissa is 1e-321, a subnormal and not yet zero, so it takes another way
    // to the same overflow than the 400 zeros above.
    const std::string denormal = "0." + std::string(320, '0') + "1e+2000000000";
    EXPECT_EQ(PStrtod(denormal.c_str(), nullptr), 4294967295.0);
    // An exponent of 100000 digits fits no integer type, so it cannot simply be added up while it
    // is read.
    const std::string longExponent = "1e-" + std::string(100000, '9');
    errno = 0;
    EXPECT_EQ(PStrtod(longExponent.c_str(), nullptr), 0.0);
    EXPECT_EQ(errno, ERANGE);
}

// Stored numbers read back whatever they are, the printer's texts for no
// number included; the plain reader keeps refusing those.
TEST(StringTools, StoredDoublesReadBackWhatThePrinterWrites)
{
    // 1e308 and -4294967295 are ordinary values here: the second equals the overflow result but is
    // stored and read as itself.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.0, 1e308, -4294967295.0, 0.1}) {
        std::string text;
        PDoubleToString(text, value, true);
        double back = 7.0;
        ASSERT_TRUE(PStringToStoredDouble(text, back)) << text;
        // NaN is unequal even to itself, so it needs its own test.
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_TRUE(back == value && std::signbit(back) == std::signbit(value)) << text;
    }
    double value = 0.0;
    EXPECT_FALSE(PStringToDouble("nan", value));
    // The word has to fill the whole text; a mere beginning of "nan" is not enough.
    EXPECT_FALSE(PStringToStoredDouble("nanny", value));
    EXPECT_FALSE(PStringToStoredDouble("", value));
}

TEST(StringTools, DoubleToStringFormats)
{
    // Whole numbers such as 1e12 get ".0", but 1e19 goes over to exponent form. A fraction that
    // six decimals keep exactly, such as 0.5, is written that way; 1/3 is not and gets 17
    // significant digits. NaN loses its sign, infinity keeps it.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3.0"},
        {-2.0, "-2.0"},
        {0.0, "0.0"},
        {0.5, "0.500000"},
        {-0.363380, "-0.363380"},
        {0x1p-22, "2.3841857910156250e-07"},
        {1e-6, "9.9999999999999995e-07"},
        {1e12, "1000000000000.0"},
        {1e12 + 0.5, "1.0000000000005000e+12"},
        {1e19, "1.0000000000000000e+19"},
        {1e-20, "9.9999999999999995e-21"},
        {-1e-17, "-1.0000000000000001e-17"},
        {1.0 + DBL_EPSILON, "1.0000000000000002e+00"},
        {1.0 / 3.0, "3.3333333333333331e-01"},
        {123.25, "123.250000"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& c : cases) {
        // Old content shows that the text is replaced, not added to.
        std::string text = "old";
        PDoubleToString(text, c.value, true);
        EXPECT_EQ(text, c.text);
    }
    // Texts to show keep six decimals where kept texts need more digits.
    const struct {
        double value;
        const char* text;
    } shown[] = {
        {1.0 / 3.0, "0.333333"}, {-0.363380, "-0.363380"}, {1e-20, "9.9999999999999995e-21"},
        {3.0, "3.0"}, {1e12 + 0.5, "1.0000000000005000e+12"},
    };
    for (const auto& c : shown) {
        std::string text;
        // The argument order picks the overload: value then flag writes the text to keep, flag
        // then value the text to show. Both orders compile for a bool and a double, so a swap goes
        // unnoticed except in the digits: 1/3 gives 0.333333 here and 3.3333333333333331e-01
        // there.
        PDoubleToString(text, false, c.value);
        EXPECT_EQ(text, c.text);
    }
}

TEST(StringTools, DoubleToStringForcesDotUnderCommaLocale)
{
    // scripts/setup makes a German locale in a private folder; the tests are
    // told where (NODLET_TEST_LOCALES). By hand, an installed one will do.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    if (const char* folder = std::getenv("NODLET_TEST_LOCALES"); folder && *folder) {
        const char* previousPath = std::getenv("LOCPATH");
        // Copied before setenv() changes the variable, which can invalidate the pointer from
        // getenv().
        const std::string keptPath = previousPath ? previousPath : "";
        // LOCPATH tells the C library where to look for locales, so it must be set before
        // setlocale(). It is put back straight after, with an unset variable unset again.
        setenv("LOCPATH", folder, 1);
        found = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        if (previousPath)
            setenv("LOCPATH", keptPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
        ASSERT_TRUE(found) << "no de_DE.UTF-8 locale in " << folder << " (run scripts/setup)";
    } else {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                found = name;
                break;
            }
        }
        if (!found)
            GTEST_SKIP() << "no locale with a decimal comma is installed";
    }

    // All conversions run under the comma locale, and the checks wait until the old one is back,
    // so that neither the framework's messages nor later tests see the comma.
    std::string forced, local, third;
    double parsed = 0.0, thirdBack = 0.0;
    PDoubleToString(forced, 0.1, true);
    PDoubleToString(local, 0.1, false);
    PDoubleToString(third, 1.0 / 3.0, true);
    const bool parsedOk = PStringToDouble("0.25", parsed);
    const bool thirdOk = PStringToDouble(third, thirdBack);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(forced, "0.100000");
    // Without the forced dot the writer follows the locale, while the reader takes "0.25" under
    // either.
    EXPECT_EQ(local, "0,100000");
    EXPECT_TRUE(parsedOk);
    EXPECT_EQ(parsed, 0.25);
    EXPECT_EQ(third, "3.3333333333333331e-01");
    EXPECT_TRUE(thirdOk);
    EXPECT_EQ(thirdBack, 1.0 / 3.0);
}

TEST(StringTools, Tokenizers)
{
    using Pieces = std::vector<std::string>;
    // The two splitters differ over a delimiter at the end: "a," gives one piece from the first
    // and a second, empty one from the other. Empty text gives one empty piece from both. A longer
    // delimiter counts only as a whole, so "||" does not split at "|||".
    const struct {
        const char* text;
        const char* delimiter;
        Pieces pieces;
        Pieces pieces2;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}, {"a", "b", "", "c"}},
        {"a,", ",", {"a"}, {"a", ""}},
        {",a", ",", {"", "a"}, {"", "a"}},
        {",", ",", {""}, {"", ""}},
        {"", ",", {""}, {""}},
        {"abc", "::", {"abc"}, {"abc"}},
        {"a", "::", {"a"}, {"a"}},
        {"x|||y||z", "|||", {"x", "y||z"}, {"x", "y||z"}},
        {"/osc/mixer/strip_name_set", "/", {"", "osc", "mixer", "strip_name_set"},
         {"", "osc", "mixer", "strip_name_set"}},
    };
    for (const auto& c : cases) {
        // The first splitter appends, so what the vector already held must stay in front.
        Pieces pieces{"kept"}, pieces2;
        PSimpleStringTokenizer(c.text, c.delimiter, pieces);
        PSimpleStringTokenizer2(c.text, c.delimiter, pieces2);
        Pieces expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
        EXPECT_EQ(pieces2, c.pieces2) << c.text;
    }
}

TEST(StringTools, ReplacerAndTrim)
{
    std::string out = "junk";
    // Matches are taken from the left without overlap: in "aaa" the first two letters become "b"
    // and the last remains.
    PStringReplacer("aaa", out, "aa", "b");
    EXPECT_EQ(out, "ba");
    // Inserted text is not searched again, or replacing "a" by "aa" would never end.
    PStringReplacer("aXa", out, "a", "aa");
    EXPECT_EQ(out, "aaXaa");
    PStringReplacer("none", out, "zz", "y");
    EXPECT_EQ(out, "none");
    PStringReplacer("", out, "zz", "y");
    EXPECT_EQ(out, "");
    // Source and result may be the same string.
    std::string same = "1,5;2,5";
    PStringReplacer(same, same, ",", ".");
    EXPECT_EQ(same, "1.5;2.5");

    trim(" \t\n\v\f\r", out);
    EXPECT_EQ(out, "");
    std::string text = " \t a b \r\n";
    trim(text, text);
    EXPECT_EQ(text, "a b");
}

TEST(StringTools, GetLineAcceptsAllEndings)
{
    // "\r\n" counts as one ending and a lone '\r' as another, and the last line needs none.
    std::istringstream in(std::string("a\r\nb\rc"));
    std::string line;
    for (const char* expected : {"a", "b", "c"}) {
        ASSERT_TRUE(getLine(in, line));
        EXPECT_EQ(line, expected);
    }
    // At the end of the input the line is cleared as well, so no old text stays behind.
    EXPECT_FALSE(getLine(in, line));
    EXPECT_EQ(line, "");

    // Only '\r' followed by '\n' forms a pair, so "\n\r" ends two lines. An ending at the very end
    // opens no further empty line, and empty input has no lines at all.
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"\n\r\nx\n", {"", "", "x"}},
        {"\r", {""}},
        {"\n", {""}},
        {"\r\r", {"", ""}},
        {"\r\n\r", {"", ""}},
        {"\n\r", {"", ""}},
        {"", {}},
        {"x\r", {"x"}},
    };
    for (const auto& c : cases) {
        std::istringstream in(std::string{c.text});
        std::vector<std::string> lines;
        while (getLine(in, line))
            lines.push_back(line);
        // PrintToString writes the control characters as escapes, which keeps the message
        // readable.
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(std::string(c.text));
    }
}

} // namespace
} // namespace tarvik
