#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/MainWindowRules.h"
#include "app/mainwindow/StatusTextQueue.h"

#include "model/groups/NodletGroup.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

TEST(MainWindowRules, TitleFromPathModesAndFlags)
{
    using Parts = MainWindowRules::TitleParts;
    struct Case {
        Parts parts;
        const char* title;
    };
    const Case cases[] = {
        {{"/home/me/a.nodlet", false, "", false, true, true, false},
         "Tarvik Nodlet (64-bit processing) [ /home/me/a.nodlet ]*"},
        {{"/home/me/a.nodlet", true, "", false, true, false, false}, "Tarvik Nodlet (64-bit processing) [ a.nodlet ]"},
        {{"/home/me/a.nodlet", false, "", true, false, false, true},
         "Tarvik Nodlet (ReWire Mode) [ /home/me/a.nodlet ] (auto-save mode)"},
        {{"Untitled", true, "My Rack", false, true, true, false}, "My Rack (64-bit processing) [ Untitled ]*"},
        // A failed open or save leaves no path: still "Untitled".
        {{"", false, "", false, false, false, false}, "Tarvik Nodlet [ Untitled ]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowRules::title(c.parts), c.title);
}

TEST(MainWindowRules, AutosavePaths)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* autosave;
    };
    const Case cases[] = {
        {"/x/Set.nodlet", "/app", "/x/Set(Autosaved).nodlet"},
        {"/a/b.nodlet.old", "/app", "/a/b(Autosaved).nodlet"},
        {"/a/b", "/app", "/a/b(Autosaved)"},
        {"Untitled", "/app", "/app/(Autosaved).nodlet"},
        {"", "/app", "/app/(Autosaved).nodlet"},
        {"Untitled", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowRules::autosavePath(c.path, c.folder), c.autosave) << c.path;
}

TEST(MainWindowRules, SaveNames)
{
    EXPECT_EQ(MainWindowRules::withPatchExtension("/d/other"), "/d/other.nodlet");
    EXPECT_EQ(MainWindowRules::withPatchExtension("/d/x.nodlet.bak"), "/d/x.nodlet.bak");
    EXPECT_EQ(MainWindowRules::saveAsProposal("/d/song.nodlet", "Main"), "song");
    EXPECT_EQ(MainWindowRules::saveAsProposal("Untitled", "Main"), "Main.nodlet");
    EXPECT_EQ(MainWindowRules::saveAsProposal("", ""), "Untitled.nodlet");
    EXPECT_EQ(MainWindowRules::saveProposal(""), "Untitled.nodlet");
}

TEST(MainWindowRules, PatchDialogsOpenInTheUsersFolderAndNeverReplaceTheShippedPatch)
{
    test::ScratchFolder folder;
    folder.write("home/Documents/.keep", "");
    folder.write("mine/.keep", "");
    const std::string shipped = folder.write("app/layouts/default.nodlet", "<BoardLayout/>");
    auto isFolder = [](const std::string& path) { return std::filesystem::is_directory(path); };
    const std::string home = folder / "home", base = folder / "app";
    const struct {
        bool saving;
        std::string nodletDir;
        std::string home;
        std::string expected;
    } cases[] = {
        {true, folder / "mine", home, folder / "mine"},
        {true, "", home, home + "/Documents"},
        {true, folder / "gone", home, home + "/Documents"},
        {true, "", folder / "mine", folder / "mine"},
        {false, "", home, base + "/layouts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainWindowRules::patchDialogFolder(c.saving, c.nodletDir, base, c.home, isFolder), c.expected)
            << c.nodletDir << " " << c.home;
    EXPECT_TRUE(MainWindowRules::isShippedPatch(shipped, shipped));
    EXPECT_TRUE(MainWindowRules::isShippedPatch(base + "/layouts/../layouts/default.nodlet", shipped));
    EXPECT_FALSE(MainWindowRules::isShippedPatch(home + "/Documents/default.nodlet", shipped));
    EXPECT_FALSE(MainWindowRules::isShippedPatch("", shipped));
}

TEST(MainWindowRules, RefreshRateAndStatusWidths)
{
    const std::pair<int, int> rates[] = {{-5, 10}, {9, 10}, {10, 10}, {35, 35}, {60, 60}, {61, 60}};
    for (auto [setting, rate] : rates)
        EXPECT_EQ(MainWindowRules::refreshRate(setting), rate) << setting;
    // The 50 ticks a second of the GUI timer already redraw at 10..50;
    // without them, or above them, the redraw timer wakes the loop itself.
    EXPECT_FALSE(MainWindowRules::redrawTimerNeeded(35, 50.0));
    EXPECT_FALSE(MainWindowRules::redrawTimerNeeded(50, 50.0));
    EXPECT_TRUE(MainWindowRules::redrawTimerNeeded(60, 50.0));
    EXPECT_TRUE(MainWindowRules::redrawTimerNeeded(10, 0.0));
    using W = std::array<int, 4>;
    EXPECT_EQ(MainWindowRules::statusWidths(3), (W{-3, -2, -1, -2}));
    EXPECT_EQ(MainWindowRules::statusWidths(4), (W{-3, -3, -1, -2}));
    EXPECT_EQ(MainWindowRules::statusWidths(8), (W{-3, -3, -1, -1}));
    // Measured: the load fields hold their longest texts (ten pixels a
    // character here), the others share the rest.
    const auto tenEach = [](const std::string& text, void*) { return int(text.size()) * 10; };
    const W measured = MainWindowRules::statusWidths(7, tenEach, nullptr);
    EXPECT_GE(measured[1], tenEach(MainWindowRules::dspLoadText(std::vector<float>(8, 1.0f)), nullptr));
    EXPECT_GE(measured[2], tenEach(MainWindowRules::diskLoadText(1.0f), nullptr));
    EXPECT_EQ(measured[0], -3);
    EXPECT_EQ(measured[3], -2);
    // On a narrow line beside many workers' loads the state field keeps its
    // text; on a wide one the shares stand.
    const W many{-3, 520, 100, -1};
    EXPECT_EQ(MainWindowRules::statusWidthsFor(many, 800, 90), (W{-3, 520, 100, 90}));
    EXPECT_EQ(MainWindowRules::statusWidthsFor(many, 1600, 90), many);
    // Narrower than the loads' fields (700 points at scale 2 beside 14
    // workers' loads): the dsp loads give way, the state stays whole.
    EXPECT_EQ(MainWindowRules::statusWidthsFor(many, 700, 90), (W{-3, 510, 100, 90}));
    EXPECT_EQ(MainWindowRules::statusWidthsFor(many, 300, 90), (W{-3, 110, 100, 90}));
    EXPECT_EQ(MainWindowRules::statusWidthsFor(many, 150, 90), (W{-3, 0, 100, 90}));
}

TEST(MainWindowRules, StatusTexts)
{
    EXPECT_EQ(MainWindowRules::dspLoadText({0.1234f}), "dsp: 12.34 %");
    EXPECT_EQ(MainWindowRules::dspLoadText({0.1f, 0.02f, 0.5f, 1.0f}), "dsp: 10.00 -  2.00 - 50.00 - 100.00 %");
    // Any worker count shows exactly its values: five joined like four, more
    // than eight with a bare hyphen.
    EXPECT_EQ(MainWindowRules::dspLoadText(std::vector<float>(5, 0.0f)),
              "dsp:  0.00 -  0.00 -  0.00 -  0.00 -  0.00 %");
    EXPECT_EQ(MainWindowRules::dspLoadText(std::vector<float>(10, 0.0f)),
              "dsp:  0.00- 0.00- 0.00- 0.00- 0.00- 0.00- 0.00- 0.00- 0.00- 0.00 %");
    EXPECT_EQ(MainWindowRules::offlineTimeText(65), "00:01:05");
    EXPECT_EQ(MainWindowRules::offlineTimeText(100 * 3600 + 59), "100:00:59");
    EXPECT_EQ(MainWindowRules::diskLoadText(0.25f), "disk: 25.00 %");
}

TEST(MainWindowRules, OfflineIncapableModulesListedOutermostFirst)
{
    auto root = std::make_unique<NodletGroup>(nullptr);
    int uid = 0;
    auto add = [&uid](NodletGroup* group, Nodlet* module) {
        module->setUID("UID_mw" + std::to_string(++uid));
        group->addNodlet(module);
    };
    auto* outer = new NodletGroup(root.get());
    outer->setInstanceName("H");
    add(root.get(), outer);
    auto* inner = new NodletGroup(outer);
    inner->setInstanceName("G");
    add(outer, inner);
    auto* bad = new test::TestModule("com.tarvik.test.Live");
    bad->flags(0);
    bad->setInstanceName("Input");
    add(inner, bad);
    auto* good = new test::TestModule("com.tarvik.test.Pure");
    good->flags(Nodlet::FlagOffline).setInstanceName("Gain");
    add(root.get(), good);

    std::string text;
    MainWindowRules::listOfflineIncapable(root.get(), text);
    EXPECT_EQ(text, "H\nH.G\nH.G.Input\n");

    bad->flags(Nodlet::FlagOffline);
    text.clear();
    MainWindowRules::listOfflineIncapable(root.get(), text);
    EXPECT_EQ(text, "");
}

TEST(FrameGeometry, RestorePlans)
{
    using Rect = FrameGeometry::Rect;
    auto anywhere = [](int, int) { return true; };
    auto nowhere = [](int, int) { return false; };
    struct Case {
        const char* name;
        Rect stored;
        bool onDisplay;
        Rect apply;
        bool centre;
    };
    const Case cases[] = {
        {"TopFrame", {}, false, {-1, -1, 800, 600}, true},                     // first run
        {"MediaPool", {}, false, {-1, -1, -1, -1}, true},                      // keeps its size
        {"TopFrame", {100, 10, 500, 400}, true, {100, 25, 500, 400}, false},   // below the top bar
        {"TopFrame", {100, -5, 500, 400}, true, {100, -5, 500, 400}, false},   // a display above
        {"TopFrame", {100, 10, 500, 400}, false, {-1, -1, 500, 400}, true},    // display gone
        {"TopFrame", {100, 100, -1, 400}, true, {-1, -1, -1, -1}, false},      // no size applied
    };
    for (const Case& c : cases) {
        const FrameGeometry::Plan plan = FrameGeometry::planRestore(
            c.name, c.stored, c.onDisplay ? FrameGeometry::OnDisplay(anywhere) : FrameGeometry::OnDisplay(nowhere));
        EXPECT_EQ(plan.apply.x, c.apply.x) << c.name << " " << c.stored.y;
        EXPECT_EQ(plan.apply.y, c.apply.y) << c.name << " " << c.stored.y;
        EXPECT_EQ(plan.apply.w, c.apply.w) << c.name << " " << c.stored.y;
        EXPECT_EQ(plan.apply.h, c.apply.h) << c.name << " " << c.stored.y;
        EXPECT_EQ(plan.centre, c.centre) << c.name << " " << c.stored.y;
    }
}

TEST(FrameGeometry, TheFirstMainWindowFillsMostOfTheWorkArea)
{
    const auto anywhere = [](int, int) { return true; };
    const struct {
        FrameGeometry::Rect area;
        int w, h;
    } cases[] = {
        {{0, 0, 1600, 1000}, 1360, 850},
        {{0, 0, 1024, 700}, 870, 600},  // never below 800 x 600
        {{0, 0, 700, 500}, 700, 500},   // unless the display is smaller: all of it, centred
        {{0, 0, 0, 0}, 800, 600},       // no display known
    };
    for (const auto& c : cases) {
        const FrameGeometry::Plan plan = FrameGeometry::planRestore("TopFrame", {}, anywhere, c.area);
        EXPECT_EQ(plan.apply.w, c.w) << c.area.w;
        EXPECT_EQ(plan.apply.h, c.h) << c.area.w;
        EXPECT_TRUE(plan.centre);
    }
    // A stored size and other windows stay as they are.
    EXPECT_EQ(FrameGeometry::planRestore("TopFrame", {-1, -1, 500, 400}, anywhere, {0, 0, 1600, 1000}).apply.w, 500);
    EXPECT_EQ(FrameGeometry::planRestore("MediaPool", {}, anywhere, {0, 0, 1600, 1000}).apply.w, -1);
    // A size stored on a larger display fits this one.
    const FrameGeometry::Plan larger = FrameGeometry::planRestore("MediaPool", {20, 30, 1200, 900}, anywhere, {0, 0, 700, 500});
    EXPECT_EQ(larger.apply.w, 700);
    EXPECT_EQ(larger.apply.h, 475);  // its bottom on the display
    EXPECT_EQ(larger.apply.x, 0);
    EXPECT_EQ(larger.apply.y, 25);  // below the top bar, as every stored place
    // A place that leaves the window past this display's edges moves in;
    // one on another display stays.
    const FrameGeometry::Plan low = FrameGeometry::planRestore("TopFrame", {90, 400, 600, 300}, anywhere, {0, 0, 700, 500});
    EXPECT_EQ(low.apply.x, 90);
    EXPECT_EQ(low.apply.y, 200);
    const FrameGeometry::Plan other = FrameGeometry::planRestore("TopFrame", {1800, 400, 600, 300}, anywhere, {0, 0, 700, 500});
    EXPECT_EQ(other.apply.x, 1800);
    EXPECT_EQ(other.apply.y, 400);
    // A size stored at scale 1 on 1600 x 1000, restored at scale 2 there
    // (800 x 500): below the top bar, and its bottom still on the screen.
    const FrameGeometry::Plan tall = FrameGeometry::planRestore("TopFrame", {0, 0, 1600, 976}, anywhere, {0, 0, 800, 500});
    EXPECT_EQ(tall.apply.y, 25);
    EXPECT_EQ(tall.apply.h, 475);
    EXPECT_EQ(tall.apply.w, 800);
}

TEST(FrameGeometry, ACentredWindowMovesDownOnlyAsFarAsItsBottomStaysOnTheWorkArea)
{
    const struct {
        int top, height;
        FrameGeometry::Rect area;
        int placed;
    } cases[] = {
        {75, 850, {0, 0, 1400, 1000}, 75},  // centred well below the top
        {5, 850, {0, 0, 1400, 1000}, 50},   // moved down to 50
        {0, 500, {0, 0, 700, 500}, 0},      // as tall as the work area: stays at its top
        {10, 470, {0, 0, 700, 500}, 30},    // down only as far as its bottom stays on
        {0, 450, {0, 60, 700, 500}, 60},    // never above the work area
        {5, 300, {0, 0, 0, 0}, 50},         // no work area known
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameGeometry::centredTop(c.top, c.height, c.area), c.placed) << c.top << " " << c.height;
}

TEST(StatusTextQueue, KeepsOrderDropsWhenFullAndCutsLongTexts)
{
    StatusTextQueue queue;
    std::string text;
    EXPECT_FALSE(queue.take(text));
    for (size_t i = 0; i < StatusTextQueue::kSlots; ++i)
        EXPECT_TRUE(queue.post(std::to_string(i).c_str()));
    EXPECT_FALSE(queue.post("one too many"));
    for (size_t i = 0; i < StatusTextQueue::kSlots; ++i) {
        ASSERT_TRUE(queue.take(text));
        EXPECT_EQ(text, std::to_string(i));
    }
    EXPECT_FALSE(queue.take(text));
    EXPECT_TRUE(queue.post(std::string(1000, 'x').c_str()));
    ASSERT_TRUE(queue.take(text));
    EXPECT_EQ(text.size(), StatusTextQueue::kTextBytes - 1);
}

TEST(StatusTextQueue, TextsFromSeveralThreadsArriveWhole)
{
    StatusTextQueue queue;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&queue, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string text = "plug-in " + std::to_string(t) + ":" + std::to_string(i);
                while (!queue.post(text.c_str()))
                    std::this_thread::yield();
            }
        });
    std::set<std::string> seen;
    std::string text;
    while (seen.size() < size_t(kThreads * kEach)) {
        if (queue.take(text))
            EXPECT_TRUE(seen.insert(text).second) << text;
        else
            std::this_thread::yield();
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_TRUE(seen.count("plug-in 3:1999"));
}

} // namespace
} // namespace tarvik
