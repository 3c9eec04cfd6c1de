#include "platform/preferences/PPreferences.h"
#include "platform/preferences/PTextEncoding.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using Value = PPreferences::Value;

TEST(PPreferencesFormat, EveryKindAndAwkwardTextSurviveARoundTrip)
{
    PPreferences::Map values = {
        {"plain", Value::ofInteger(-2147483648LL)},
        {"wide", Value::ofInteger(1LL << 40)},
        {"tab\tkey\\with\nbreaks\r", Value::ofText("a\tb\\n\nc\r\\")},
        {"", Value::ofText("")},
        {"caf\xC3\xA9", Value::ofText("\xE2\x82\xAC 5")},
        {"flag", Value::ofBoolean(true)},
        {"ratio", Value::ofReal(0.1)},
    };
    PPreferences::Map back;
    std::string why;
    ASSERT_TRUE(PPreferences::parse(PPreferences::format(values), back, why)) << why;
    EXPECT_EQ(back, values);
}

TEST(PPreferencesFormat, DamagedTextsAreRefused)
{
    const std::string header = "NodletPreferences 1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {header, "no end line"},
        {header + "int\ta\t1\nend\t1", "end line cut off"},
        {header + "int\ta\t1\nen", "last line cut off"},
        {header + "int\ta\t1\nend\t2\n", "count too high"},
        {header + "int\ta\t1\nend\t1\nint\tb\t2\n", "text after the end"},
        {"NodletPreferences 2\nend\t0\n", "unknown version"},
        {header + "int\ta\t1x\nend\t1\n", "bad integer"},
        {header + "bool\ta\tyes\nend\t1\n", "bad boolean"},
        {header + "str\ta\\q\tv\nend\t1\n", "bad escape"},
        {header + "blob\ta\tv\nend\t1\n", "unknown kind"},
        {header + "int\ta\nend\t1\n", "missing value"},
    };
    for (const auto& [text, label] : cases) {
        PPreferences::Map values;
        std::string why;
        EXPECT_FALSE(PPreferences::parse(text, values, why)) << label;
        EXPECT_FALSE(why.empty()) << label;
        EXPECT_TRUE(values.empty()) << label;
    }
}

TEST(PTextEncoding, Utf8IsCheckedStrictly)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},           {"caf\xC3\xA9", true},   {"\xF0\x9F\x8E\xB5", true},
        {"\xC3", false},           {"\xC0\xAF", false},     {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xFF", false},       {"\xE2\x82", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(PIsValidUtf8(text), valid) << testing::PrintToString(text);
    EXPECT_EQ(PToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

} // namespace
} // namespace tarvik
