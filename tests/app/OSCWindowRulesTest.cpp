#include "app/osc/OSCPortText.h"
#include "app/osc/OSCTreePlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvik {
namespace {

TEST(OSCPortTextTest, ReadsWholeSignedDecimalsAndClientPortsOnlyInRange)
{
    struct Case {
        const char* text;
        std::optional<int32_t> number;
        std::optional<int32_t> clientPort;
    };
    const Case cases[] = {
        {"5000", 5000, 5000},
        {"  42", 42, 42},
        {"+7", 7, 7},
        {"1", 1, 1},
        {"65535", 65535, 65535},
        {"-1", -1, std::nullopt},
        {"0", 0, std::nullopt},
        {"70000", 70000, std::nullopt},
        {"50a", std::nullopt, std::nullopt},
        {"4000 ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OSCPortText::parse(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(OSCPortText::parseClientPort(c.text), c.clientPort) << '"' << c.text << '"';
    }
}

TEST(OSCTreePlacementTest, ContainersGoInNameOrderAfterTheMethodsBeforeThem)
{
    using Children = std::vector<OSCTreePlacement::Child>;
    // m: a method (no children), E: an empty container, B, D: containers
    // with children.
    const Children tree{{"m", false}, {"B", true}, {"zz", false}, {"D", true}, {"E", false}};
    struct Case {
        Children children;
        const char* name;
        size_t at;
    };
    const Case cases[] = {
        {{}, "A", 0},
        {tree, "A", 1},   // before B, after the method before it
        {tree, "C", 3},   // between B and D, after the method "zz"
        {tree, "B", 3},   // a taken name goes after it
        {tree, "Da", 5},  // a longer name sorts after its prefix
        {tree, "Z", 5},
        {tree, "a", 5},   // byte order: lower case after upper case
        {{{"", true}, {"x", true}}, "w", 1}, // an unreadable label counts as empty
        {{{"\xc3\xa9", true}}, "z", 0},      // bytes compare unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSCTreePlacement::insertIndex(c.children, c.name), c.at) << c.name;
}

} // namespace
} // namespace tarvik
