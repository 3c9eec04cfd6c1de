#include "util/StringTools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <sstream>

namespace tarvik {
namespace {

struct ParseCase {
    const char* text;
    double value;
    bool whole;
};

TEST(StringTools, StringToDoubleCases)
{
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
        double value = -123.0;
        EXPECT_EQ(PStringToDouble(c.text, value), c.whole) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(StringTools, StringToDoubleLeavesValueOnNullOrEmpty)
{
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

    const char* none = "  x";
    EXPECT_EQ(PStrtod(none, &end), 0.0);
    EXPECT_EQ(end, none);

    const char* marker = "4e-x";
    EXPECT_EQ(PStrtod(marker, &end), 4.0);
    EXPECT_EQ(end, marker + 1);

    errno = 0;
    PStrtod("1e3", nullptr);
    EXPECT_EQ(errno, 0);
    PStrtod("1e999", nullptr);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(PStrtod("3e-320", nullptr), 0.0);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(PStrtod("0e-5", nullptr), 0.0);
    EXPECT_EQ(errno, 0);
}

TEST(StringTools, StrtodReadsDecimalsCorrectlyRounded)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0.75", 0.75}, {"0.1", 0.1}, {"123.456", 123.456}, {"-3,25", -3.25},
        {"2.5e-7", 2.5e-7}, {"1d2", 100.0}, {"  +0.3", 0.3}, {"440.000000", 440.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PStrtod(c.text, nullptr), c.expected) << c.text;

    // What the number printer writes reads back as the same value.
    for (double v : {0.1, 1.0 / 3.0, -12.625, 1e-9, 6.02e23}) {
        std::string text;
        PDoubleToString(text, v, true);
        double back = 0.0;
        ASSERT_TRUE(PStringToDouble(text, back)) << text;
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-6) << text;
    }
}

TEST(StringTools, StrtodOnHugeInputsStaysFiniteAndQuick)
{
    const std::string digits(400, '9');
    errno = 0;
    EXPECT_EQ(PStrtod(digits.c_str(), nullptr), 4294967295.0);
    EXPECT_EQ(errno, ERANGE);
    // Exponent loops must not run billions of times.
    EXPECT_EQ(PStrtod((digits + "e-2000000000").c_str(), nullptr), 4294967295.0);
    const std::string tiny = "0." + std::string(400, '0') + "1e+2000000000";
    EXPECT_EQ(PStrtod(tiny.c_str(), nullptr), 0.0);
    const std::string denormal = "0." + std::string(320, '0') + "1e+2000000000";
    EXPECT_EQ(PStrtod(denormal.c_str(), nullptr), 4294967295.0);
}

TEST(StringTools, DoubleToStringFormats)
{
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
        {std::nan(""), "nan"},
        {HUGE_VAL, "inf"},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        PDoubleToString(text, c.value, true);
        EXPECT_EQ(text, c.text);
        std::string flagFirst;
        PDoubleToString(flagFirst, false, c.value);
        EXPECT_EQ(flagFirst, c.text);
    }
}

TEST(StringTools, DoubleToStringForcesDotUnderCommaLocale)
{
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                "nl_NL.UTF-8", "ru_RU.UTF-8"};
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    std::string forced, local;
    double parsed = 0.0;
    PDoubleToString(forced, 0.1, true);
    PDoubleToString(local, 0.1, false);
    const bool parsedOk = PStringToDouble("0.25", parsed);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(forced, "0.100000");
    EXPECT_EQ(local, "0,100000");
    EXPECT_TRUE(parsedOk);
    EXPECT_EQ(parsed, 0.25);
}

TEST(StringTools, Tokenizers)
{
    using Pieces = std::vector<std::string>;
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
    PStringReplacer("aaa", out, "aa", "b");
    EXPECT_EQ(out, "ba");
    PStringReplacer("aXa", out, "a", "aa");
    EXPECT_EQ(out, "aaXaa");
    PStringReplacer("none", out, "zz", "y");
    EXPECT_EQ(out, "none");
    PStringReplacer("", out, "zz", "y");
    EXPECT_EQ(out, "");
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
    std::istringstream in(std::string("a\r\nb\rc"));
    std::string line;
    for (const char* expected : {"a", "b", "c"}) {
        ASSERT_TRUE(getLine(in, line));
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(getLine(in, line));
    EXPECT_EQ(line, "");

    std::istringstream blanks(std::string("\n\r\nx\n"));
    std::vector<std::string> lines;
    while (getLine(blanks, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "x"}));
}

} // namespace
} // namespace tarvik
