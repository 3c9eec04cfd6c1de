#include "support/ModuleBench.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/midifilters/MIDIFilterGUI.h"
#include "widgets/midifilters/MIDIRemapperGUI.h"
#include "widgets/midifilters/SelectRangeDialog.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"
#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include <wx/button.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace midi_table_panels_test {

using MIDITablePanelsTest = GuiTest;

// Every parameter an announcement reaches, as OSC would be told of it.
std::vector<int> gAnnounced;
void recordAnnounced(Parameter* p)
{
    gAnnounced.push_back(p ? p->getId() : -1);
}

class AnnouncedParameters {
public:
    AnnouncedParameters() : previous_(ParameterSource::getOSCReporter())
    {
        gAnnounced.clear();
        ParameterSource::setOSCReporter(&recordAnnounced);
    }
    ~AnnouncedParameters() { ParameterSource::setOSCReporter(previous_); }
    std::vector<int> take()
    {
        std::vector<int> ids;
        ids.swap(gAnnounced);
        return ids;
    }

private:
    ParameterSource::OSCReporter previous_;
};

bool isOn(Nodlet& module, int id)
{
    bool on = false;
    module.getParameter(id)->getValue(on);
    return on;
}

int valueOf(Nodlet& module, int id)
{
    int value = 0;
    module.getParameter(id)->getValue(value);
    return value;
}

// "1" where parameter p of 0 .. count-1 is on.
std::string switches(Nodlet& module, int count)
{
    std::string text;
    for (int p = 0; p < count; ++p)
        text += isOn(module, p) ? '1' : '0';
    return text;
}

template <class Panel>
Panel* openPanel(Nodlet& module, wxFrame* frame, ModuleWindow*& window)
{
    module.showGUI(ModuleWindow::handleOf(frame));
    window = dynamic_cast<ModuleWindow*>(module.getWindow());
    return window ? dynamic_cast<Panel*>(window->getPanel()) : nullptr;
}

// Answers the next "Select Range" dialog with the two picks, by a click on
// OK (or on Cancel).
void answerRange(int from, int to, bool ok = true, const std::string& shot = "")
{
    GuiTest::onNextDialog([=](wxDialog* shown) {
        auto* dialog = dynamic_cast<SelectRangeDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Select Range");
        EXPECT_GE(dialog->GetPosition().y, 50);
        if (!shot.empty()) {
            // Both lists offer every label, From on the first, To on the last.
            EXPECT_EQ(dialog->fromChoice->GetCount(), 129u);
            EXPECT_EQ(dialog->fromChoice->GetSelection(), 0);
            EXPECT_EQ(dialog->toChoice->GetSelection(), 128);
            EXPECT_EQ(dialog->toChoice->GetString(128), "Send non-Program Change messages to rejected output");
            EXPECT_FALSE(GuiTest::screenshot(dialog, shot).empty());
        }
        dialog->fromChoice->SetSelection(from);
        dialog->toChoice->SetSelection(to);
        GuiTest::click(dialog->FindWindow(ok ? wxID_OK : wxID_CANCEL));
    });
}

void clickBox(ScrollArea* area, CheckBox* box)
{
    int unitX = 0, unitY = 0;
    area->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint at = area->CalcUnscrolledPosition(box->GetPosition());
    area->Scroll(0, unitY > 0 ? at.y / unitY : 0);
    GuiTest::pump(50);
    GuiTest::click(box);
    GuiTest::pump(50);
}

// The program-change filter's window: ids, the four buttons on the tool
// bar with their exact announcements, "Set Range" with its refusals, a
// click on the last check box after scrolling, and changes made elsewhere.
TEST_F(MIDITablePanelsTest, FilterPanelEditsTheSwitches)
{
    ModuleBench bench;
    auto& filter = bench.load(new MIDIPCFilter);
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<MIDIFilterGUI>(filter, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    EXPECT_EQ(panel->buttonId(MIDIFilterGUI::SelectAll), 221);
    EXPECT_EQ(panel->firstItemId(), 225);
    for (int p : {0, 64, 127, 128}) {
        EXPECT_EQ(panel->checkBox(p)->GetId(), 225 + p);
        EXPECT_EQ(panel->getControlParameter(225 + p), filter.getParameter(p));
    }
    EXPECT_EQ(panel->getControlParameter(224), nullptr);
    EXPECT_EQ(panel->getControlParameter(225 + 129), nullptr);
    EXPECT_EQ(panel->labels().size(), 129u);
    EXPECT_EQ(panel->labels()[5], "Program Change #  5");
    const char* names[] = {"Select all", "Unselect all", "Inverse selection", "Set Range"};
    for (int b = 0; b < MIDIFilterGUI::ButtonCount; ++b) {
        ASSERT_NE(panel->button(MIDIFilterGUI::Button(b)), nullptr);
        EXPECT_EQ(panel->button(MIDIFilterGUI::Button(b))->GetParent(), static_cast<wxWindow*>(window->getToolsBar()));
        EXPECT_EQ(panel->button(MIDIFilterGUI::Button(b))->GetLabel(), names[b]);
    }
    EXPECT_FALSE(screenshot(window, "midi-filter-panel").empty());

    AnnouncedParameters announced;
    const std::string none(128, '0');
    // A click on a box: the switch, the module and its output follow.
    clickBox(panel->scrollArea(), panel->checkBox(5));
    EXPECT_TRUE(isOn(filter, 5));
    EXPECT_EQ(announced.take(), std::vector<int>{5});
    bench.addMIDI(0, 0, 0xC0, 5);
    bench.addMIDI(0, 1, 0xC0, 6);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    EXPECT_EQ(bench.midiOutput(0)[0].data1, 5);

    // The last box is reachable: scrolled to, clicked, set.
    clickBox(panel->scrollArea(), panel->checkBox(128));
    EXPECT_TRUE(isOn(filter, 128));
    EXPECT_EQ(announced.take(), std::vector<int>{128});
    EXPECT_FALSE(screenshot(window, "midi-filter-panel-scrolled").empty());

    click(panel->button(MIDIFilterGUI::SelectAll));
    EXPECT_EQ(switches(filter, 128), std::string(128, '1'));
    EXPECT_EQ(announced.take().size(), 127u);  // 5 was on already
    click(panel->button(MIDIFilterGUI::SelectAll));
    EXPECT_TRUE(announced.take().empty());
    click(panel->button(MIDIFilterGUI::UnselectAll));
    EXPECT_EQ(switches(filter, 128), none);
    EXPECT_EQ(announced.take().size(), 128u);
    EXPECT_TRUE(isOn(filter, 128)) << "the extra switch never changes";

    // From 60 down to 48: exactly 48..60 on, each announced once.
    answerRange(60, 48, true, "select-range-dialog");
    click(panel->button(MIDIFilterGUI::SetRange));
    EXPECT_EQ(switches(filter, 128), std::string(48, '0') + std::string(13, '1') + std::string(67, '0'));
    EXPECT_EQ(announced.take().size(), 13u);
    EXPECT_TRUE(panel->checkBox(48)->GetValue());
    EXPECT_FALSE(panel->checkBox(61)->GetValue());
    // Inverse flips every main switch and shows it.
    click(panel->button(MIDIFilterGUI::InverseSelection));
    EXPECT_EQ(switches(filter, 128), std::string(48, '1') + std::string(13, '0') + std::string(67, '1'));
    EXPECT_EQ(announced.take().size(), 128u);
    EXPECT_FALSE(panel->checkBox(50)->GetValue());
    // A range reaching onto the extra item stops at the last value; then 10..20.
    answerRange(100, 128);
    click(panel->button(MIDIFilterGUI::SetRange));
    EXPECT_EQ(switches(filter, 128), std::string(100, '0') + std::string(28, '1'));
    EXPECT_TRUE(isOn(filter, 128));
    announced.take();
    answerRange(10, 20);
    click(panel->button(MIDIFilterGUI::SetRange));
    const std::string tenToTwenty = std::string(10, '0') + std::string(11, '1') + std::string(107, '0');
    EXPECT_EQ(switches(filter, 128), tenToTwenty);
    announced.take();

    // Refused: Cancel, and a range on the extra item alone.
    answerRange(0, 127, false);
    click(panel->button(MIDIFilterGUI::SetRange));
    answerRange(128, 128);
    click(panel->button(MIDIFilterGUI::SetRange));
    EXPECT_EQ(switches(filter, 128), tenToTwenty);
    EXPECT_TRUE(announced.take().empty());

    // A change made elsewhere shows on the window's next tick.
    filter.setParameterBool(filter.getParameter(127), true);
    filter.setParameterBool(filter.getParameter(128), false);
    window->OnIdle(1000.0 / 60);
    EXPECT_TRUE(panel->checkBox(127)->GetValue());
    EXPECT_FALSE(panel->checkBox(128)->GetValue());
}

// A short table is shown whole (the screenshot fails on any row cut off);
// "Inverse selection" with channels 1..8 on leaves 9..16 on and announces
// all 16.
TEST_F(MIDITablePanelsTest, ShortFilterShowsEveryRowAndInvertsIt)
{
    ModuleBench bench;
    auto& filter = bench.load(new MIDIChannelPressureFilter);
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<MIDIFilterGUI>(filter, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    EXPECT_LE(panel->scrollArea()->GetVirtualSize().y, panel->scrollArea()->GetClientSize().y);
    EXPECT_FALSE(screenshot(window, "midi-channel-pressure-filter-panel").empty());

    for (int p = 8; p < 16; ++p)
        filter.setParameterBool(filter.getParameter(p), false);
    AnnouncedParameters announced;
    click(panel->button(MIDIFilterGUI::InverseSelection));
    EXPECT_EQ(switches(filter, 16), "0000000011111111");
    EXPECT_EQ(announced.take().size(), 16u);
    EXPECT_FALSE(isOn(filter, 16));
    EXPECT_TRUE(panel->checkBox(15)->GetValue());
}

// The channel, note and CC filters open the filter panel with one box per
// channel, note or controller and their extra switch; a click on a box
// turns its switch and moves the message it decides to the other output.
TEST_F(MIDITablePanelsTest, ChannelNoteAndCCFiltersShowTheirSwitches)
{
    struct Case {
        Nodlet* (*make)();
        int items;
        int extras;
        int box;                   // clicked
        uint8_t status, data1;     // decided by that box
        size_t before, after;      // its output before and after the click
        const char* shot;
    };
    const Case cases[] = {
        {[]() -> Nodlet* { return new MIDIChannelFilter; }, 16, 0, 2, 0x92, 60, 0, 1, "midi-channel-filter-panel"},
        {[]() -> Nodlet* { return new MIDINoteFilter; }, 128, 1, 60, 0x90, 60, 1, 0, "midi-note-filter-panel"},
        {[]() -> Nodlet* { return new MIDICCFilter; }, 128, 1, 7, 0xB3, 7, 1, 0, "midi-cc-filter-panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ModuleBench bench;
        auto& filter = bench.load(c.make());
        ModuleWindow* window = nullptr;
        auto* panel = openPanel<MIDIFilterGUI>(filter, frame, window);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
        const int all = c.items + c.extras;
        EXPECT_EQ(panel->labels().size(), size_t(all));
        for (int p = 0; p < all; ++p) {
            ASSERT_NE(panel->checkBox(p), nullptr) << p;
            EXPECT_EQ(panel->getControlParameter(panel->firstItemId() + p), filter.getParameter(p)) << p;
        }
        EXPECT_EQ(panel->getControlParameter(panel->firstItemId() + all), nullptr);
        EXPECT_FALSE(screenshot(window, c.shot).empty());

        const bool was = isOn(filter, c.box);
        AnnouncedParameters announced;
        bench.addMIDI(0, bench.position(), c.status, c.data1, 100);
        bench.runBlocks(1);
        EXPECT_EQ(bench.midiOutput(c.before).size(), 1u);
        EXPECT_TRUE(bench.midiOutput(1 - c.before).empty());
        clickBox(panel->scrollArea(), panel->checkBox(c.box));
        EXPECT_NE(isOn(filter, c.box), was);
        EXPECT_EQ(announced.take(), std::vector<int>{c.box});
        bench.clearOutputs();
        bench.addMIDI(0, bench.position(), c.status, c.data1, 100);
        bench.runBlocks(1);
        EXPECT_EQ(bench.midiOutput(c.after).size(), 1u);
        EXPECT_TRUE(bench.midiOutput(1 - c.after).empty());
    }
}

// The note remapper's window: one cached list per key, a choice reaches
// the module (and, with the octave link switched on by its box, the other
// octaves show on the next tick), "Reset all" restores the identity.
TEST_F(MIDITablePanelsTest, RemapperPanelEditsTheTable)
{
    ModuleBench bench;
    auto& remapper = bench.load(new MIDINoteRemapperMulti);
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<MIDIRemapperGUI>(remapper, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    EXPECT_EQ(panel->resetId(), 221);
    EXPECT_EQ(panel->firstItemId(), 222);
    ASSERT_NE(panel->resetButton(), nullptr);
    EXPECT_EQ(panel->resetButton()->GetLabel(), "Reset all");
    EXPECT_EQ(panel->choice(0)->cacheKey, "MIDINotes");
    EXPECT_EQ(panel->choice(127)->GetCount(), 128u);
    EXPECT_EQ(panel->choice(60)->GetSelection(), 60);
    EXPECT_EQ(panel->choice(128), nullptr);
    EXPECT_EQ(panel->checkBox(128)->GetId(), 222 + 128);
    EXPECT_EQ(panel->getControlParameter(222 + 128), remapper.getParameter(MIDINoteRemapperMulti::OctaveLink));
    EXPECT_EQ(panel->getControlParameter(221), nullptr);
    EXPECT_EQ(panel->choice(5)->GetBestSize(), panel->choice(100)->GetBestSize());
    EXPECT_FALSE(screenshot(window, "midi-remapper-panel").empty());

    clickBox(panel->scrollArea(), panel->checkBox(128));
    ASSERT_TRUE(isOn(remapper, MIDINoteRemapperMulti::OctaveLink));

    CachedChoice* row = panel->choice(60);
    row->SetSelection(62);
    wxCommandEvent chosen(wxEVT_CHOICE, row->GetId());
    chosen.SetEventObject(row);
    row->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(valueOf(remapper, 60), 62);
    EXPECT_EQ(valueOf(remapper, 48), 50);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(panel->choice(48)->GetSelection(), 50);
    EXPECT_EQ(panel->choice(72)->GetSelection(), 74);
    bench.addMIDI(0, 0, 0x90, 72, 100);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    EXPECT_EQ(bench.midiOutput(0)[0].data1, 74);

    click(panel->resetButton());
    for (int p = 0; p < 128; ++p)
        ASSERT_EQ(valueOf(remapper, p), p) << p;
    EXPECT_EQ(panel->choice(72)->GetSelection(), 72);
    EXPECT_TRUE(isOn(remapper, MIDINoteRemapperMulti::OctaveLink)) << "the switch never changes";
}

// "Reset all" announces only the rows that moved; a change made elsewhere
// shows in the choice. The controller remapper has no switches.
TEST_F(MIDITablePanelsTest, ResetAllAnnouncesOnlyTheRowsThatMoved)
{
    ModuleBench bench;
    auto& remapper = bench.load(new MIDICCRemapperMulti);
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<MIDIRemapperGUI>(remapper, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    EXPECT_EQ(panel->choice(0)->cacheKey, "MIDICCs");
    EXPECT_EQ(panel->checkBox(128), nullptr);

    remapper.setParameterInt(remapper.getParameter(5), 42);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(panel->choice(5)->GetSelection(), 42);

    AnnouncedParameters announced;
    click(panel->resetButton());
    EXPECT_EQ(announced.take(), std::vector<int>{5});
    EXPECT_EQ(valueOf(remapper, 5), 5);
    EXPECT_EQ(panel->choice(5)->GetSelection(), 5);
    click(panel->resetButton());
    EXPECT_TRUE(announced.take().empty());
}

} // namespace midi_table_panels_test
} // namespace tarvik::test
