/*
 * Checks the User Interface, Disk I/O, MIDI and plugin pages: what a changed row stores and what
 * else Apply sets off at once, such as new cable steps, service switches, config events, messages
 * or rebuilt plugin lists. Where a test replaces a service callback with one that records into a
 * local variable, it does so before the dialog opens, so that Apply reaches the replacement. Cable
 * steps and the floating frame tracking live outside the dialog, so the tests that change them put
 * them back at the end.
 */
#include "PrefsFixture.h"

#include "app/preferences/AUPane.h"
#include "app/preferences/DiskIOPane.h"
#include "app/preferences/MIDIPane.h"
#include "app/preferences/UIPane.h"
#include "app/preferences/VSTPane.h"
#include "editor/canvas/Cable.h"
#include "widgets/windows/FloatingFrames.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <set>

namespace tarvik::test {
namespace {

using PagesTest = PrefsTest;

TEST_F(PagesTest, CableStylesStoreOneOrThirtyAndSetTheCablesAtOnce)
{
    struct Case {
        int storedBefore;
        const char* shown;
        const char* chosen;
        int storedAfter;
    };
    // The row knows two styles but the store may hold other step counts: 12 shows as Curves like
    // 30 does. Choosing Lines stores 1, and going back to Curves stores 30.
    const Case cases[] = {{30, "Curves", "Lines", 1}, {1, "Lines", "Curves", 30}, {12, "Curves", "Lines", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedBefore);
        store("GL.cableSteps", c.storedBefore);
        runDialog([&](PrefDialog& dialog) {
            auto* ui = show<UIPane>(dialog, "User Interface");
            EXPECT_EQ(ui->cableField->selectedLabel(), c.shown);
            chooseLabel(ui->cableField, c.chosen);
            pressApply(dialog);
        });
        EXPECT_EQ(stored("GL.cableSteps"), c.storedAfter);
        EXPECT_EQ(Cable::steps(), c.storedAfter);
        // The step size has to follow the count: 1.0 for a single line, 1/30 for curves.
        EXPECT_FLOAT_EQ(Cable::stepSize(), 1.0f / c.storedAfter);
    }
    // The step count is static and the last case leaves it at 1, which would otherwise carry over
    // into later tests in the same process.
    Cable::setSteps(30);
}

TEST_F(PagesTest, UserInterfaceCheckBoxesWriteTheirKeysAndSwitches)
{
    bool preventSleep = false;
    services.setPreventIdleSleep = [&](bool on) { preventSleep = on; };
    runDialog([&](PrefDialog& dialog) {
        auto* ui = show<UIPane>(dialog, "User Interface");
        for (CheckBoxPrefField* field :
             {ui->showTipsField, ui->autoProcessField, ui->keepAutosaveField, ui->floatingField, ui->localeField,
              ui->ccTypesField, ui->wheelZoomField, ui->preventSleepField, ui->clearMediapoolField})
            toggle(field);
        pressApply(dialog);
    });
    // Every box was flipped once, so a 0 marks a box that opens ticked without a stored value and
    // a 1 marks one that opens clear.
    const std::pair<const char*, int> expected[] = {
        {"Application.showTips", 0},          {"Application.autoProcess", 0},
        {"Application.keepAutosaveSetting", 1}, {"Application.floatOnparent", 1},
        {"Application.userLocale", 1},        {"MIDICCSources.advancedCCTypes", 1},
        {"UI.mouseWheelAsZoom", 0},           {"UI.preventIdleSleep", 1},
        {"Application.clearMediapoolOnFileLoading", 1}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(stored(key), value) << key;
    EXPECT_TRUE(preventSleep);
    // Nine boxes changed but just the regional setting announces anything, as it takes effect at
    // the next start.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"The new regional settings will be activated the next time you run Nodlet"}));
}

// A tool window built before the change follows it at once: it floats over
// its parent (transient for it) after the box is ticked, and no longer
// after it is cleared, without staying above other programs' windows.
TEST_F(PagesTest, FloatingFramesReachTheToolWindowsAlreadyOpen)
{
    // Stored explicitly so that the first toggle ticks the box and the second, in the next round,
    // clears it.
    store("Application.floatOnparent", 0);
    // As the program follows them, with the dialog up while Apply runs.
    std::set<wxFrame*> frames;
    FloatingFrames::attach(*wxTheApp, frames);
    auto* tool = new wxFrame(frame, wxID_ANY, "tool", wxDefaultPosition, wxSize(200, 100),
                             wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR);
    tool->Show();
    FloatingFrames::add(tool);
    // Asks GTK on every call, since the relation changes with each Apply while the window stays
    // the same.
    auto transientFor = [&] { return gtk_window_get_transient_for(GTK_WINDOW(tool->GetHandle())); };
    // The window has a wx parent but was made without the float flag, so GTK must not yet know a
    // parent for it. Otherwise the first round would prove nothing.
    ASSERT_EQ(transientFor(), nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        runDialog([&](PrefDialog& dialog) {
            toggle(show<UIPane>(dialog, "User Interface")->floatingField);
            pressApply(dialog);
        });
        EXPECT_EQ(tool->HasFlag(wxFRAME_FLOAT_ON_PARENT), on);
        EXPECT_EQ(transientFor(), on ? GTK_WINDOW(frame->GetHandle()) : nullptr);
        EXPECT_FALSE(tool->HasFlag(wxSTAY_ON_TOP));
    }
    // Destroying a frame is deferred to the event loop, so the loop is pumped to let it go before
    // the tracking is detached.
    tool->Destroy();
    pump(20);
    FloatingFrames::detach();
}

TEST_F(PagesTest, DiskChoicesStoreTheEntryIndex)
{
    // A stored 5 shows as "never", whereas choosing "always" stores that entry's index, 2.
    store("DiskIO.wavex", 5);
    runDialog([&](PrefDialog& dialog) {
        auto* disk = show<DiskIOPane>(dialog, "Disk I/O");
        EXPECT_EQ(disk->wavexField->selectedLabel(), "never");
        EXPECT_EQ(disk->formatField->selectedLabel(), "AIFF");
        chooseLabel(disk->wavexField, "always");
        chooseLabel(disk->formatField, "WAVE");
        pressApply(dialog);
    });
    EXPECT_EQ(stored("DiskIO.wavex"), 2);
    EXPECT_EQ(stored("DiskIO.preferredFormat"), 1);
}

TEST_F(PagesTest, MIDIJitterPostsTheConfigEventAndTheOtherRowsOnlyStore)
{
    runDialog([&](PrefDialog& dialog) {
        auto* midi = show<MIDIPane>(dialog, "MIDI");
        // The row shows 4 with no key stored. Apply must not write such a default, hence the check
        // for -999 at the end.
        EXPECT_EQ(midi->virtualPortsField->selectedLabel(), "4");
        toggle(midi->jitterField);
        toggle(midi->displayNameField);
        toggle(midi->neverSubstituteField);
        toggle(midi->roundFilesField);
        pressApply(dialog);
    });
    // Comparing the whole list also proves that the three other toggles posted no event.
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"MIDI.reduceJitter", "1"}}));
    for (const char* key :
         {"MIDI.reduceJitter", "MIDI.useDisplayName", "MIDI.neverSubstituteDevice", "MIDI.roundMIDIFilesToNextBar"})
        EXPECT_EQ(stored(key), 1) << key;
    EXPECT_EQ(stored("MIDI.virtualPorts"), -999);
}

TEST_F(PagesTest, SortingRebuildsOnlyItsPluginKindAndTheLaterPageDecidesTheResize)
{
    // `input` runs in the open dialog just before Apply. `rebuilt` and `resize` are the expected
    // plugin kinds and stored resize value, where -999 means the key was never written.
    struct Case {
        const char* name;
        std::function<void(PrefDialog&)> input;
        std::vector<Factory::Role> rebuilt;
        int resize;
    };
    const Case cases[] = {
        {"VST sorting",
         [&](PrefDialog& d) { toggle(show<VSTPane>(d, "VST")->companyField); },
         {Factory::Role::VST},
         -999},
        {"AU sorting", [&](PrefDialog& d) { toggle(show<AUPane>(d, "AU")->companyField); }, {Factory::Role::AU}, -999},
        // The untouched copy on the AU page writes nothing.
        {"VST resize", [&](PrefDialog& d) { toggle(show<VSTPane>(d, "VST")->resizeField); }, {}, 1},
        // Checked and unchecked again on the AU page: unchanged there.
        {"AU back and forth",
         [&](PrefDialog& d) {
             // Both pages have a box for the same key. The VST box changes and writes 1; the AU
             // box ends as it opened and must stay silent, or its 0 could replace that 1.
             toggle(show<VSTPane>(d, "VST")->resizeField);
             auto* au = show<AUPane>(d, "AU");
             toggle(au->resizeField);
             toggle(au->resizeField);
         },
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh store the 1 from the "VST resize" round would open the box ticked in the
        // next round, and the toggle would clear it.
        freshStore();
        rebuilt.clear();
        bool resizeSwitch = false;
        services.setManualPluginResize = [&](bool on) { resizeSwitch = on; };
        runDialog([&](PrefDialog& dialog) {
            c.input(dialog);
            pressApply(dialog);
        });
        EXPECT_EQ(rebuilt, c.rebuilt);
        EXPECT_EQ(stored("UI.hostedPluginWindowManualResize"), c.resize);
        // For -999 this expects false: the switch must not be turned on when the key is not
        // written.
        EXPECT_EQ(resizeSwitch, c.resize == 1);
    }
}

} // namespace
} // namespace tarvik::test
