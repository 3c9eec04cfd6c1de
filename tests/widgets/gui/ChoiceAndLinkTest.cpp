/*
 * Feeds wheel, menu and mouse events to choices, a slider, a check box and links, and checks the
 * selections, the recorded actions and the addresses handed to the opener. OneParameter and
 * RecordedActions play the part of the program behind the controls. The actions object is
 * installed globally, so a test that installs one takes it out again before the object goes out of
 * scope. The link test swaps the URL opener for a script that logs its arguments.
 */
#include "model/parameters/Parameter.h"
#include "platform/launcher/PLauncher.h"
#include "support/ScratchFolder.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"
#include "widgets/controls/text/wxHyperLink.h"
#include "widgets/harness/GuiTest.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <fstream>
#include <sstream>

using namespace tarvik;
using tarvik::test::CommandRecorder;
using tarvik::test::GuiTest;
using tarvik::test::ScratchFolder;

namespace {

class OneParameter : public ControlListener {
public:
    OneParameter()
        : parameter(nullptr, 0, "Mode", 1, 0, "", 0, 3, Parameter::CurveLinear)
    {
    }
    // Answers each id with the same parameter and notes the id, so a test can see which control
    // asked; the pointer is valid as long as this listener lives.
    Parameter* getControlParameter(int id) override
    {
        asked.push_back(id);
        return &parameter;
    }
    Parameter parameter;
    std::vector<int> asked;
};

// Logs each menu action as a word and the control's id, such as "reset 501". Both value actions
// return kNoValue, so the choice gets no new value to show and keeps its selection.
class RecordedActions : public ParameterMenu::Actions {
public:
    double resetToDefault(ControlListener*, int id) override
    {
        calls.push_back("reset " + std::to_string(id));
        return ParameterMenu::kNoValue;
    }
    double changeValue(ControlListener*, int id) override
    {
        calls.push_back("change " + std::to_string(id));
        return ParameterMenu::kNoValue;
    }
    void manageLinks(ControlListener*, int id) override { calls.push_back("manage " + std::to_string(id)); }
    void removeLinksTo(ControlListener*, int id) override { calls.push_back("to " + std::to_string(id)); }
    void removeLinksFrom(ControlListener*, int id) override { calls.push_back("from " + std::to_string(id)); }
    std::vector<std::string> calls;
};

class ChoiceTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        panel = new wxPanel(frame);
        const wxString items[] = {"Sine", "Square", "Saw"};
        choice = new Choice(panel, 501, wxDefaultSize, 3, items);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(choice, 0, wxALL, 8);
        panel->SetSizer(row);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(panel, 1, wxEXPAND);
        frame->SetSizer(column);
        frame->Layout();
        pump(30);
    }
    // Posts one wheel event with the rotation (120 is one step up).
    void wheel(int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(choice);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        choice->GetEventHandler()->ProcessEvent(event);
        pump();
    }

    wxPanel* panel = nullptr;
    Choice* choice = nullptr;
};

TEST_F(ChoiceTest, WheelStepsThroughTheItemsAndSendsTheChoiceEvent)
{
    CommandRecorder selected(frame, wxEVT_CHOICE);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    wheel(-120);
    EXPECT_EQ(choice->GetSelection(), 0);
    ASSERT_EQ(selected.commands().size(), 1u);
    EXPECT_EQ(selected.commands()[0].id, 501);
    // Already at the first item, so a step up sends no event.
    wheel(120);
    EXPECT_EQ(selected.commands().size(), 1u);
    // Half a step of 120 must not move the selection.
    wheel(-60);
    EXPECT_EQ(choice->GetSelection(), 0);
    // Three steps down go from 0 to 1, to 2 and then stop at the last item, so only two events
    // join the first one.
    wheel(-120);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(choice->GetSelection(), 2);
    EXPECT_EQ(selected.commands().size(), 3u);

    choice->SetSelection(1);
    pump();
    EXPECT_EQ(selected.commands().size(), 3u);
    EXPECT_FALSE(screenshot(frame, "choice").empty());
}

TEST_F(ChoiceTest, ParameterMenuNeedsAListenerAndAnEnabledWindow)
{
    EXPECT_TRUE(choice->parameterMenuItems().empty());
    OneParameter listener;
    choice->listener = &listener;
    EXPECT_EQ(choice->parameterMenuItems(), std::vector<int>{ParameterMenu::ResetToDefault});
    EXPECT_EQ(listener.asked, std::vector<int>{501});
    // Disabling the parent is enough to empty the menu, though the choice itself was not disabled.
    panel->Disable();
    EXPECT_TRUE(choice->parameterMenuItems().empty());
    panel->Enable();

    RecordedActions actions;
    ParameterMenu::install(&actions);
    wxCommandEvent reset(wxEVT_MENU, ParameterMenu::ResetToDefault);
    choice->GetEventHandler()->ProcessEvent(reset);
    // The menu did not offer this item, yet its id still runs the action.
    wxCommandEvent manage(wxEVT_MENU, ParameterMenu::ManageLinks);
    choice->GetEventHandler()->ProcessEvent(manage);
    ParameterMenu::install(nullptr);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"reset 501", "manage 501"}));
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
}

// The slider's menu starts with "Set value" and numbers its items apart from
// the check box's: each id runs the action of its own table.
TEST_F(ChoiceTest, SliderAndCheckBoxMenusKeepTheirOwnIds)
{
    auto* slider = new Slider(panel, 502, 0);
    auto* box = new CheckBox(panel, 503, "On");
    OneParameter listener;
    slider->listener = &listener;
    box->listener = &listener;
    EXPECT_EQ(ParameterPopup::items(slider, &listener, ParameterPopup::Ids::Slider), (std::vector<int>{4001, 4000}));
    EXPECT_EQ(ParameterPopup::items(box, &listener, ParameterPopup::Ids::CheckBox), std::vector<int>{4000});

    RecordedActions actions;
    ParameterMenu::install(&actions);
    // Both controls get the same five ids in the same order. On the slider they give five calls,
    // with 4003 for links to it and 4004 for links from it; the check box logs only four, with
    // "from" before "to", which makes nine calls out of ten events.
    for (wxWindow* control : {static_cast<wxWindow*>(slider), static_cast<wxWindow*>(box)})
        for (int id : {4001, 4000, 4003, 4004, 4002}) {
            wxCommandEvent command(wxEVT_MENU, id);
            control->GetEventHandler()->ProcessEvent(command);
        }
    ParameterMenu::install(nullptr);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"change 502", "reset 502", "to 502", "from 502", "manage 502",
                                                       "manage 503", "reset 503", "from 503", "to 503"}));
}

TEST_F(ChoiceTest, CachedChoicesWithOneKeyShareTheFirstMeasuredSize)
{
    auto* longList = new CachedChoice(panel, wxID_ANY, "com.tarvik.Test.Mode");
    longList->Append("A rather long entry that needs room");
    // The first measurement fixes the size for the key, so the long entry has to be added before
    // this call; the second list gets the same size although it holds only "x".
    const wxSize first = longList->GetBestSize();
    auto* shortList = new CachedChoice(panel, wxID_ANY, "com.tarvik.Test.Mode");
    shortList->Append("x");
    EXPECT_EQ(shortList->GetBestSize(), first);
    auto* other = new CachedChoice(panel, wxID_ANY, "com.tarvik.Test.Other");
    other->Append("x");
    EXPECT_LT(other->GetBestSize().x, first.x);
}

class HyperLinkTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The script appends each argument as its own line to a log named after its own path, so
        // one address must give exactly one line.
        recorder = scratch.write("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n");
        chmod(recorder.c_str(), 0700);
        // The opener is a process-wide setting, so the old one is kept for TearDown; otherwise
        // later tests would still launch this script.
        previous = PUrlOpener();
        PSetUrlOpener(recorder);
    }
    void TearDown() override
    {
        PSetUrlOpener(previous);
        GuiTest::TearDown();
    }
    // Before the first launch there is no log, and the failed open gives an empty list.
    std::vector<std::string> opened()
    {
        std::ifstream in(recorder + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    ScratchFolder scratch;
    std::string recorder;
    std::string previous;
};

TEST_F(HyperLinkTest, ClickOpensWebAddressesThroughTheLauncherOnly)
{
    // A shell that parsed this address unquoted would cut it at the &; it has to arrive whole, as
    // one argument.
    auto* web = new wxHyperLink(frame, wxID_ANY, "Skin author", "https://example.org/skins?a=1&b=2");
    auto* file = new wxHyperLink(frame, wxID_ANY, "Local file", "file:///etc/passwd");
    auto* inert = new wxHyperLink(frame, wxID_ANY, "No address", "");
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* w : std::initializer_list<wxWindow*>{web, file, inert})
        column->Add(w, 0, wxALL, 8);
    frame->SetSizer(column);
    frame->Layout();
    pump(30);
    EXPECT_EQ(web->GetForegroundColour(), wxColour("BLUE"));
    EXPECT_TRUE(web->GetFont().GetUnderlined());
    EXPECT_FALSE(inert->GetFont().GetUnderlined());
    screenshot(frame, "hyperlinks");

    mouseMove(web);
    EXPECT_TRUE(web->GetCursor().IsOk());
    mouseMove(frame, wxPoint(400, 300));
    EXPECT_FALSE(web->GetCursor().IsOk());

    click(web);
    // The opener runs as a separate process, so its log line may come some time after the click.
    ASSERT_TRUE(waitUntil([this] { return !opened().empty(); }));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.org/skins?a=1&b=2"});
    EXPECT_TRUE(web->visited);
    EXPECT_EQ(web->GetForegroundColour(), wxColour("PURPLE"));

    EXPECT_FALSE(file->open());
    click(inert);
    EXPECT_FALSE(inert->visited);
    EXPECT_EQ(inert->GetForegroundColour(), wxColour("BLUE"));
    // The pause gives a wrongly started opener time to write its line before the count is checked.
    pump(200);
    EXPECT_EQ(opened().size(), 1u);

    // A double click opens the address twice: one line from before plus two makes 3.
    doubleClick(web);
    EXPECT_TRUE(waitUntil([this] { return opened().size() == 3u; })) << opened().size();
}

} // namespace
