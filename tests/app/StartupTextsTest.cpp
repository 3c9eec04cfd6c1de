/*
 * Pins the texts shown or logged at start-up to exact strings, along with the place and size of
 * the splash text, the names of the virtual ports and the number of DSP worker threads. The
 * functions take the build date, word size and mode as arguments, so a single build can check the
 * texts of both; only is64Bit depends on how the test itself was compiled.
 */
#include "app/StartupTexts.h"

#include "engine/workers/DSPWorkerThreadPool.h"

#include <gtest/gtest.h>

#include <regex>

namespace tarvik {
namespace {

TEST(StartupTexts, SplashAndTitleTextsOfBothBuilds)
{
    struct Case {
        bool is64, slave;
        const char* splash;
        const char* title;
    };
    const Case cases[] = {
        {true, false, "Tarvik Nodlet 0.9766 (Apr  1 2020) [64-bit processing version] ",
         "Tarvik Nodlet 0.9766(64-bit processing version) "},
        {true, true, "Tarvik Nodlet 0.9766 (Apr  1 2020) [64-bit processing version]  (ReWire Mode) ",
         "Tarvik Nodlet 0.9766(64-bit processing version) "},
        {false, false, "Tarvik Nodlet 0.9766 (Apr  1 2020)", "Tarvik Nodlet 0.9766"},
        {false, true, "Tarvik Nodlet 0.9766 (Apr  1 2020) (ReWire Mode) ", "Tarvik Nodlet 0.9766"},
    };
    // The title takes no slave argument: the ReWire mode shows in the splash text alone.
    for (const Case& c : cases) {
        EXPECT_EQ(StartupTexts::splashText("Apr  1 2020", c.is64, c.slave), c.splash);
        EXPECT_EQ(StartupTexts::firstTitle(c.is64), c.title);
    }
    // A day below 10 is padded with a space, as in "Apr  1 2020", so the place before the last
    // digit admits a space as well as 1 to 3.
    EXPECT_TRUE(std::regex_match(StartupTexts::buildDate(), std::regex(R"([A-Z][a-z]{2} [ 123]\d \d{4})")));
    EXPECT_EQ(StartupTexts::logTitle("Apr  1 2020"), "Tarvik Nodlet 0.9766 ( built: Apr  1 2020 ) log file");
#ifdef NODLET_DISCRETE
    EXPECT_TRUE(StartupTexts::is64Bit());
#else
    EXPECT_FALSE(StartupTexts::is64Bit());
#endif
}

TEST(StartupTexts, SplashTextSitsInsideTheBitmapCorner)
{
    // 800 x 500 bitmap, text 200 x 20: right edge 10 and bottom 30 inside.
    EXPECT_EQ(StartupTexts::splashTextX(800, 200) + 200, 790);
    // The top edge is 500 - 30 - 20 = 450; adding the text height back gives its bottom edge.
    EXPECT_EQ(StartupTexts::splashTextY(500, 20) + 20, 470);
    EXPECT_EQ(StartupTexts::splashPointSize(1.0), 10);
    EXPECT_EQ(StartupTexts::splashPointSize(2.0), 20);
}

TEST(StartupTexts, VirtualPortNamesAndClientName)
{
    // Numbers are padded to two places: 1 gets two spaces before it, 10 only one.
    EXPECT_EQ(StartupTexts::virtualPortNames(3, "", false),
              (std::vector<std::string>{"Nodlet  1", "Nodlet  2", "Nodlet  3"}));
    EXPECT_EQ(StartupTexts::virtualPortNames(1, "Studio", true), std::vector<std::string>{"Studio  1"});
    EXPECT_EQ(StartupTexts::virtualPortNames(10, "", false).back(), "Nodlet 10");
    EXPECT_TRUE(StartupTexts::virtualPortNames(0, "", false).empty());

    // The name comes from the .app folder. A version of 16 characters is left out, and a path
    // without .app gives the full program name with no version.
    EXPECT_EQ(StartupTexts::midiClientName("/opt/Nodlet.app", "0.9766"), "Nodlet 0.9766");
    EXPECT_EQ(StartupTexts::midiClientName("/opt/Nodlet.app", "0123456789abcdef"), "Nodlet");
    EXPECT_EQ(StartupTexts::midiClientName("/opt/build", "1"), "Tarvik Nodlet");
}

TEST(StartupTexts, WorkerThreadsFollowPhysicalProcessors)
{
    struct Case {
        int32_t processors, workers;
    };
    // One worker fewer than processors, kept between 0 and 15: 8 gives 7, 32 gives 15 and not 31,
    // and 0 does not give -1.
    for (const Case& c : {Case{1, 0}, Case{0, 0}, Case{2, 1}, Case{8, 7}, Case{16, 15}, Case{32, 15}})
        EXPECT_EQ(DSPWorkerThreadPool::workerCountForProcessors(c.processors), c.workers) << c.processors;
}

} // namespace
} // namespace tarvik
