/*
 * Tests the preferences dialog as a whole: its page order and layout, the ways of leaving it, its
 * tooltips and a round trip through the stored file. The main rule checked is that one Apply
 * covers all pages, writes just the rows that differ from their opening state, and logs and
 * flushes once if there was a change and not at all otherwise. To see this, the tests compare
 * stored keys, the flush count, the log and the recorded side effects after runDialog returns.
 * Each callback ends by leaving the dialog through a button, a key or a close request.
 */
#include "PrefsFixture.h"

#include "app/preferences/AUPane.h"
#include "app/preferences/DSPPane.h"
#include "app/preferences/DiskIOPane.h"
#include "app/preferences/MIDIPane.h"
#include "app/preferences/RewirePane.h"
#include "app/preferences/UIPane.h"
#include "app/preferences/VSTPane.h"
#include "platform/preferences/PPreferences.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace tarvik::test {
namespace {

using PrefDialogTest = PrefsTest;

TEST_F(PrefDialogTest, SevenPagesInTabOrderOpeningOnUserInterface)
{
    runDialog([&](PrefDialog& dialog) {
        // Names are gathered from the panes in their own order, so a page moved, added or dropped
        // fails the comparison.
        std::vector<std::string> names;
        for (PrefPane* page : dialog.panes())
            names.push_back(page->getName());
        EXPECT_EQ(names, (std::vector<std::string>{"User Interface", "VST", "AU", "ReWire", "Disk I/O", "DSP",
                                                   "MIDI"}));
        EXPECT_EQ(dialog.notebook()->GetSelection(), 0);
        EXPECT_EQ(dialog.notebook()->GetId(), 10000);
        EXPECT_GE(dialog.GetPosition().y, 50);
        key(&dialog, WXK_ESCAPE);
    });
}

// At any display scale (the test runs again at 2) the dialog and its two
// buttons lie on the display's work area, and every page holds all its
// controls, scrolling where the display cannot show them whole.
TEST_F(PrefDialogTest, FitsTheWorkAreaAndEveryPageReachesAllItsControls)
{
    // The client area leaves out panels and task bars, and it is in screen coordinates like the
    // rectangles compared with it.
    const wxRect area = wxDisplay(0u).GetClientArea();
    runDialog([&](PrefDialog& dialog) {
        EXPECT_TRUE(area.Contains(dialog.GetScreenRect())) << dialog.GetSize().y << " of " << area.height;
        for (int id : {wxID_OK, wxID_CANCEL}) {
            wxWindow* button = dialog.FindWindow(id);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(area.Contains(button->GetScreenRect())) << id;
        }
        for (size_t i = 0; i < dialog.panes().size(); ++i) {
            PrefPane* page = dialog.panes()[i];
            dialog.notebook()->SetSelection(i);
            // Lets the layout of the newly selected page run before its sizes are read.
            pump(5);
            // The virtual size is the area that can be scrolled to. A page needing 600 pixels in a
            // view of 400 passes as long as its virtual height is at least 600; a smaller one
            // would leave controls out of reach.
            const wxSize needed = page->GetSizer()->GetMinSize();
            EXPECT_GE(page->GetVirtualSize().x, needed.x) << page->getName();
            EXPECT_GE(page->GetVirtualSize().y, needed.y) << page->getName();
            // The scale is part of the picture's name, so the runs at 1 and 2 do not overwrite
            // each other.
            const std::string scale = std::to_string(int(dialog.GetContentScaleFactor()));
            EXPECT_FALSE(screenshot(&dialog, "preferences-" + std::to_string(i) + "-scale-" + scale).empty());
        }
        key(&dialog, WXK_ESCAPE);
    });
}

TEST_F(PrefDialogTest, UntouchedApplyWritesLogsAndFlushesNothing)
{
    // These stored values have no entry of their own, so the rows show something else: 3 ports
    // appear as "0", 44056 as "8000 Hz", 12 steps as "Curves" and 5 as "never". If Apply wrote
    // what the rows show, opening and confirming the dialog would already alter the settings.
    store("MIDI.virtualPorts", 3);
    store("DSP.sampleRate", 44056);
    // The rate row shows the running rate, so the services must report the odd rate as well as the
    // store.
    services.sampleRate = 44056;
    store("GL.cableSteps", 12);
    store("DiskIO.wavex", 5);
    const int result = runDialog([&](PrefDialog& dialog) {
        auto* midi = show<MIDIPane>(dialog, "MIDI");
        EXPECT_EQ(midi->virtualPortsField->selectedLabel(), "0");
        auto* dsp = show<DSPPane>(dialog, "DSP");
        EXPECT_EQ(dsp->sampleRateField->selectedLabel(), "8000 Hz");
        auto* ui = show<UIPane>(dialog, "User Interface");
        EXPECT_EQ(ui->cableField->selectedLabel(), "Curves");
        auto* disk = show<DiskIOPane>(dialog, "Disk I/O");
        EXPECT_EQ(disk->wavexField->selectedLabel(), "never");
        // A choice moved away and back counts as untouched.
        choose(disk->formatField, 1);
        choose(disk->formatField, 0);
        pressApply(dialog);
    });
    // Applying without a change still closes the dialog with OK; the result does not tell whether
    // anything was written.
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(flushes, 0);
    EXPECT_FALSE(storeFileWritten());
    EXPECT_FALSE(log->contains("Preferences.apply change detected"));
    EXPECT_TRUE(resets.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stored("MIDI.virtualPorts"), 3);
    EXPECT_EQ(stored("DSP.sampleRate"), 44056);
    EXPECT_EQ(stored("GL.cableSteps"), 12);
    EXPECT_EQ(stored("DiskIO.wavex"), 5);
    // The format went from entry 0 to 1 and back, and its key is still missing: what counts is the
    // final selection against the opening one, not whether the row was used.
    EXPECT_EQ(stored("DiskIO.preferredFormat"), -999);
}

TEST_F(PrefDialogTest, ChangesOnTheFirstAndLastPagesWriteBothLogOnceAndFlushOnce)
{
    runDialog([&](PrefDialog& dialog) {
        toggle(show<UIPane>(dialog, "User Interface")->showTipsField);
        chooseLabel(show<MIDIPane>(dialog, "MIDI")->virtualPortsField, "16");
        pressApply(dialog);
    });
    EXPECT_EQ(stored("Application.showTips"), 0);
    EXPECT_EQ(stored("MIDI.virtualPorts"), 16);
    // Two pages changed but the store is flushed once, after both have written, rather than once
    // per page.
    EXPECT_EQ(flushes, 1);
    EXPECT_TRUE(storeFileWritten());
    int detected = 0;
    // Each match adds 1, because a plain search of the log could not tell one line from two.
    for (const std::string& line : log->infos())
        detected += line == "Preferences.apply change detected";
    EXPECT_EQ(detected, 1);
}

TEST_F(PrefDialogTest, CancelAndTheCloseBoxWriteNothingAndTheNextOpeningShowsTheStore)
{
    // Round 0 uses the Cancel button and round 1 closes the window; both must give the same result
    // and drop the toggled box.
    for (int how = 0; how < 2; ++how) {
        const int result = runDialog([&](PrefDialog& dialog) {
            toggle(show<UIPane>(dialog, "User Interface")->showTipsField);
            if (how == 0)
                click(dialog.FindWindow(wxID_CANCEL));
            else
                dialog.Close();
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
    EXPECT_EQ(stored("Application.showTips"), -999);
    EXPECT_EQ(flushes, 0);
    runDialog([&](PrefDialog& dialog) {
        // The box is ticked again, so the discarded toggles did not survive in the page either.
        EXPECT_TRUE(show<UIPane>(dialog, "User Interface")->showTipsField->isChecked());
        key(&dialog, WXK_RETURN);
    });
    EXPECT_EQ(stored("Application.showTips"), -999);
}

TEST_F(PrefDialogTest, HelpTextsBecomeTooltipsOfLabelAndControl)
{
    runDialog([&](PrefDialog& dialog) {
        // Held as the base type because labelOf captures this variable by reference and it is
        // pointed at another page further down.
        PrefPane* midi = show<MIDIPane>(dialog, "MIDI");
        auto tip = [](wxWindow* window) { return window->GetToolTipText().utf8_string(); };
        // Each field makes its control, then the page adds its label.
        auto labelOf = [&](wxWindow* control) -> wxWindow* {
            // Walks the children in creation order and returns the one after the control: for
            // control, label, the match sets `next` and the following pass returns the label. If
            // nothing follows, it returns the control itself, which is why the label's text is
            // checked besides its tooltip.
            bool next = false;
            for (wxWindow* child : midi->GetChildren()) {
                if (next)
                    return child;
                next = child == control;
            }
            return control;
        };
        wxWindow* ports = static_cast<MIDIPane*>(midi)->virtualPortsField->getControl();
        EXPECT_EQ(tip(ports), "Number of virtual MIDI ports created by Nodlet");
        EXPECT_EQ(tip(labelOf(ports)), "Number of virtual MIDI ports created by Nodlet");
        EXPECT_EQ(labelOf(ports)->GetLabel(), "Virtual MIDI Ports: ");
        auto* ui = show<UIPane>(dialog, "User Interface");
        // Redirects labelOf to the User Interface page; without this it would search the MIDI page
        // and not find the control.
        midi = ui;
        // A field without a help text must leave both tooltips empty.
        EXPECT_EQ(tip(ui->showTipsField->getControl()), "");
        EXPECT_EQ(labelOf(ui->showTipsField->getControl())->GetLabel(), "Show tips");
        EXPECT_EQ(tip(labelOf(ui->showTipsField->getControl())), "");
        key(&dialog, WXK_ESCAPE);
    });
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// Every page in tab order: shown (and photographed), one row changed by
// input, all applied at once, then the next opening shows what was stored.
TEST_F(PrefDialogTest, WalkthroughChangesEveryPageAndTheNextOpeningShowsTheStore)
{
    runDialog([&](PrefDialog& dialog) {
        auto* ui = show<UIPane>(dialog, "User Interface");
        screenshot(&dialog, "preferences-user-interface");
        toggle(ui->floatingField);
        auto* vst = show<VSTPane>(dialog, "VST");
        screenshot(&dialog, "preferences-vst");
        toggle(vst->internalNamesField);
        auto* au = show<AUPane>(dialog, "AU");
        screenshot(&dialog, "preferences-au");
        toggle(au->companyField);
        auto* rewire = show<RewirePane>(dialog, "ReWire");
        screenshot(&dialog, "preferences-rewire");
        chooseLabel(rewire->midiPortsField, "8");
        auto* disk = show<DiskIOPane>(dialog, "Disk I/O");
        screenshot(&dialog, "preferences-disk-io");
        chooseLabel(disk->formatField, "WAVE");
        auto* dsp = show<DSPPane>(dialog, "DSP");
        screenshot(&dialog, "preferences-dsp");
        chooseLabel(dsp->fftOverlapField, "4");
        auto* midi = show<MIDIPane>(dialog, "MIDI");
        screenshot(&dialog, "preferences-midi");
        chooseLabel(midi->virtualPortsField, "64");
        pressApply(dialog);
    });
    // The two sorting boxes open ticked, so their single toggle stores 0; the floating box opens
    // clear and stores 1.
    const std::pair<const char*, int> expected[] = {
        {"Application.floatOnparent", 1}, {"VST.sortInternalNames", 0}, {"AU.sortCompanyNames", 0},
        {"ReWireDevice.ReWireMIDIPorts", 8}, {"DiskIO.preferredFormat", 1}, {"DSP.FFTOverlap", 4},
        {"MIDI.virtualPorts", 64}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(stored(key), value) << key;
    // Seven pages changed but just the overlap row asks for a reset, so there is one, with 4 in
    // the overlap place and the other values kept.
    EXPECT_EQ(resets, (std::vector<Reset>{{44100, 256, 0, 4, -1}}));
    // One rebuild for each plugin kind, in tab order, though the two pages were changed by
    // different rows.
    EXPECT_EQ(rebuilt, (std::vector<Factory::Role>{Factory::Role::VST, Factory::Role::AU}));
    EXPECT_EQ(flushes, 1);

    // Without this the next dialog could be served from values still in memory, and a flush that
    // wrote nothing useful would go unnoticed.
    PPreferences::forgetAllDomains();  // read back from the flushed file
    runDialog([&](PrefDialog& dialog) {
        EXPECT_TRUE(show<UIPane>(dialog, "User Interface")->floatingField->isChecked());
        EXPECT_FALSE(show<VSTPane>(dialog, "VST")->internalNamesField->isChecked());
        EXPECT_EQ(show<RewirePane>(dialog, "ReWire")->midiPortsField->selectedLabel(), "8");
        EXPECT_EQ(show<DiskIOPane>(dialog, "Disk I/O")->formatField->selectedLabel(), "WAVE");
        EXPECT_EQ(show<DSPPane>(dialog, "DSP")->fftOverlapField->selectedLabel(), "4");
        EXPECT_EQ(show<MIDIPane>(dialog, "MIDI")->virtualPortsField->selectedLabel(), "64");
        pressApply(dialog);
    });
    // The second Apply found the rows as they opened, so the count stays at the 1 from the first
    // dialog.
    EXPECT_EQ(flushes, 1);
}

} // namespace
} // namespace tarvik::test
