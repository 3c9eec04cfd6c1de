/*
 * Checks the texts of the about window: the build line and credits, the memory figures, the link
 * filter and the skin line. Nearly all checks feed fixed values to static functions and compare
 * exact strings, so a changed space or line break fails them. The exception reads the memory of
 * the machine that runs the tests.
 */
#include "app/about/AboutTexts.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

namespace tarvik {
namespace {

// Cutting the text at the first newline compares the whole first line, so a stray suffix in the
// 32-bit text would fail too. The later sections are only searched for, which leaves the rest of
// their wording free to change.
TEST(AboutTexts, FirstLineNamesTheBuildKind)
{
    const std::string text32 = AboutTexts::textBlock(false);
    const std::string text64 = AboutTexts::textBlock(true);
    EXPECT_EQ(text32.substr(0, text32.find('\n')), "Tarvik Nodlet 0.9766 (standalone)");
    EXPECT_EQ(text64.substr(0, text64.find('\n')), "Tarvik Nodlet 0.9766 (standalone) [64-bit processing version]");
    EXPECT_NE(text64.find("\n\nTechnologies:\n- VST and ASIO"), std::string::npos);
    EXPECT_NE(text64.find("\n\nLibraries:\n\n- Formulc 2.22"), std::string::npos);
    EXPECT_NE(text64.find("\n- wxWidgets, GUI library"), std::string::npos);
    EXPECT_EQ(text64.substr(text64.size() - 2), "\n\n");
}

TEST(AboutTexts, MemoryFiguresAreRightAlignedAndCountedIn64Bits)
{
    // Both figures end in the same column, so 17 has two more leading spaces than 2048.
    EXPECT_EQ(AboutTexts::memoryText({2048, 17}),
              "Current Memory footprint: \n"
              "                          2048 total Mbytes of physical memory.\n"
              "                            17 free Mbytes of physical memory.\n"
              "\n");

    // Expected figures are bytes divided by 1048576 and rounded down: 2097152 units of 4096 bytes
    // are 8589934592 bytes, which gives 8192, while 4095 bytes give 0.
    struct Case {
        unsigned long totalram, freeram;
        unsigned int unit;
        uint64_t total, free;
    } cases[] = {
        // 8 GB in 4 KB units and in bytes: past what 32 bits of bytes hold.
        {2097152, 262144, 4096, 8192, 1024},
        {8589934592ul, 5368709120ul, 1, 8192, 5120},
        {4095, 1, 1, 0, 0},
        // A unit of 0 (older kernels) counts as bytes.
        {3ul << 20, 1ul << 20, 0, 3, 1},
    };
    for (const Case& c : cases) {
        // The braces zero the fields that the case does not set.
        struct sysinfo info{};
        info.totalram = c.totalram;
        info.freeram = c.freeram;
        info.mem_unit = c.unit;
        const AboutTexts::Memory memory = AboutTexts::memoryOf(info);
        EXPECT_EQ(memory.totalMB, c.total) << c.totalram;
        EXPECT_EQ(memory.freeMB, c.free) << c.freeram;
    }
    // The real total differs between machines, so only a reading above zero is required.
    EXPECT_GT(AboutTexts::currentMemory().totalMB, 0u);
}

TEST(AboutTexts, OnlyWebAddressesBecomeLinks)
{
    struct Case {
        const char* url;
        const char* link;
    } cases[] = {
        {"https://skins.example.org/dark", "https://skins.example.org/dark"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"", ""},
        {"mailto:skinner@example.org", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"https://", ""},
        {"https://a b", ""},
        {"--help", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutTexts::linkAddress(c.url), c.link) << c.url;
    EXPECT_EQ(AboutTexts::skinLine("Dark", "Ann"), "Skin: Dark by Ann");
}

} // namespace
} // namespace tarvik
