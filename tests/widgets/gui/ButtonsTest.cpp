/*
 * Drives push, toggle and pull-up buttons on a live frame with simulated mouse and keyboard input,
 * then checks the commands that reach the frame, the state each button reports and the pixels of
 * its faces. Tests that count commands attach a CommandRecorder to the frame before the first
 * click and do not empty it between steps, so the expected sizes are running totals. Colours and
 * label positions are read from the face bitmaps, not from the screen.
 */
#include "widgets/GuiFonts.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/harness/GuiTest.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>

using namespace tarvik;
using tarvik::test::CommandRecorder;
using tarvik::test::GuiTest;

namespace {

class ButtonsTest : public GuiTest {
protected:
    // Puts the buttons in a row on the frame.
    template <class... Buttons>
    void layOut(Buttons*... buttons)
    {
        // The buttons are children of the frame, which deletes them, so the tests create them with
        // new and do not delete them. Layout has to run before any simulated click, because the
        // mouse goes to a button's actual place on the screen.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        (row->Add(buttons, 0, wxALL, 8), ...);
        frame->SetSizer(row);
        frame->Layout();
        pump(30);
    }
};

TEST_F(ButtonsTest, ClicksArriveAsMenuCommandsWithTheButtonsId)
{
    auto* play = new PButton(frame, 301, "Play");
    auto* other = new PButton(frame, 302, "Stop");
    layOut(play, other);
    CommandRecorder commands(frame);

    click(play);
    click(play);
    ASSERT_EQ(commands.commands().size(), 2u);
    EXPECT_EQ(commands.commands()[0].id, 301);
    EXPECT_EQ(commands.commands()[0].value, 0);
    EXPECT_EQ(commands.commands()[0].extra, 0);
    EXPECT_EQ(play->faceState(), PButtonState::Up);
    EXPECT_FALSE(play->isToggled());

    // Pressed, dragged out and released outside: no click, the button is up.
    mouseDown(play);
    EXPECT_TRUE(play->showsDownFace());
    // The release lands on the other button, which saw no press, so neither button may add to the
    // two commands so far.
    mouseMove(other);
    mouseUp(other);
    EXPECT_EQ(commands.commands().size(), 2u);
    EXPECT_FALSE(play->showsDownFace());
    EXPECT_FALSE(play->HasCapture());

    // Shift held at the release gives the extra value 4.
    wxUIActionSimulator sim;
    mouseDown(play);
    // Shift goes down only after the press, so the 4 can come only from the key state at the
    // release.
    sim.KeyDown(WXK_SHIFT);
    pump(15);
    mouseUp(play);
    // The simulated key is global input state: left down, it would change the extra value of later
    // clicks.
    sim.KeyUp(WXK_SHIFT);
    pump(15);
    ASSERT_EQ(commands.commands().size(), 3u);
    EXPECT_EQ(commands.commands()[2].extra, 4);
}

// The label is drawn in the face's own pixels, so it fits the face the
// sizing made for it at every display scale (the suite runs again at
// scale 2): dark ink inside the face, clear of its right and bottom edges.
TEST_F(ButtonsTest, TheLabelFitsItsFaceAtTheDisplaysScale)
{
    auto* button = new PButton(frame, 320, "Parameters");
    layOut(button);
    const double scale = button->scale();
    const wxBitmap& face = button->upFace();
    EXPECT_EQ(face.GetScaleFactor(), scale);
    const wxImage image = face.ConvertToImage();
    // The image is in physical pixels, so at scale 2 a button 80 units wide needs an image 160
    // pixels wide.
    ASSERT_EQ(image.GetWidth(), int(button->GetSize().x * scale));
    // Minus one means that no dark pixel was found; without the check for it below, a face with no
    // label would pass both edge tests.
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no label drawn";
    // The margins grow with the scale: a 160-pixel image at scale 2 keeps 6 pixels clear, so the
    // rightmost dark pixel may be at most 153.
    EXPECT_LT(right, image.GetWidth() - int(3 * scale)) << "the label runs past the face at scale " << scale;
    EXPECT_LT(bottom, image.GetHeight() - int(2 * scale)) << "the label runs past the face at scale " << scale;
}

TEST_F(ButtonsTest, ToggleButtonFlipsAndShowsItsSecondLabel)
{
    auto* toggle = new PToggleButton(frame, 310, "Off", "Switched on");
    layOut(toggle);
    CommandRecorder commands(frame);

    const wxSize size = toggle->GetSize();
    wxClientDC dc(toggle);
    dc.SetFont(GuiFonts::controlFont(1.0));
    // The width fits the second label, the longer of the two, plus 10, so a flip to it needs no
    // new layout.
    EXPECT_EQ(size.x, dc.GetTextExtent("Switched on").x + 10);

    click(toggle);
    EXPECT_TRUE(toggle->isToggled());
    EXPECT_EQ(toggle->faceState(), PButtonState::Down);
    screenshot(toggle, "toggle-button-on");
    click(toggle);
    EXPECT_FALSE(toggle->isToggled());
    ASSERT_EQ(commands.commands().size(), 2u);
    // Both flips send the same value 0, so a handler that needs the new state has to ask
    // isToggled().
    for (const CommandRecorder::Command& c : commands.commands()) {
        EXPECT_EQ(c.id, 310);
        EXPECT_EQ(c.value, 0);
        EXPECT_EQ(c.extra, 0);
    }
    EXPECT_EQ(toggle->GetLabel(), "Off");

    // Shown from code: no command.
    toggle->toggle();
    EXPECT_TRUE(toggle->isToggled());
    EXPECT_EQ(commands.commands().size(), 2u);
}

TEST_F(ButtonsTest, DisabledButtonsIgnoreClicksAndAHandlerMayDisableItsButton)
{
    auto* once = new PButton(frame, 320, "Once");
    auto* off = new PButton(frame, 321, "Off");
    layOut(once, off);
    off->Disable();
    EXPECT_EQ(off->faceState(), PButtonState::Disabled);
    CommandRecorder commands(frame);
    // The handler runs while the button is still dealing with the release; the button must not put
    // its Up state back over the Disabled one set here.
    commands.onCommand = [once](const CommandRecorder::Command&) { once->Disable(); };

    click(off);
    EXPECT_TRUE(commands.commands().empty());
    click(once);
    ASSERT_EQ(commands.commands().size(), 1u);
    EXPECT_EQ(once->faceState(), PButtonState::Disabled);
    EXPECT_FALSE(once->showsDownFace());
    EXPECT_TRUE(once->showsDisabledFace());
    click(once);
    EXPECT_EQ(commands.commands().size(), 1u);

    once->Enable();
    EXPECT_EQ(once->faceState(), PButtonState::Up);
}

TEST_F(ButtonsTest, NotifyOnPressReportsPressAndRelease)
{
    auto* trigger = new PButton(frame, 330, "Trigger");
    layOut(trigger);
    trigger->setNotifyOnPress(true);
    CommandRecorder commands(frame);
    mouseDown(trigger);
    ASSERT_EQ(commands.commands().size(), 1u);
    // With notification on press one click makes two commands: value 1 for the press, then 0 for
    // the release.
    EXPECT_EQ(commands.commands()[0].value, 1);
    mouseUp(trigger);
    ASSERT_EQ(commands.commands().size(), 2u);
    EXPECT_EQ(commands.commands()[1].value, 0);
}

TEST_F(ButtonsTest, PullUpButtonPopsItsMenuAndSendsNoCommandOfItsOwn)
{
    auto* presets = new PPullUpButton(frame, 340, wxSize(150, 22), "");
    auto* bare = new PPullUpButton(frame, 341, "No menu");
    layOut(presets, bare);
    presets->setLabel("Preset 1");
    presets->menu = new wxMenu;
    presets->menu->Append(345, "First preset");
    CommandRecorder commands(frame);

    // The menu runs its own loop: once it is open, Escape closes it.
    bool menuShown = false;
    // The handler is bound before the click because the open menu holds up that call until it
    // closes.
    presets->Bind(wxEVT_MENU_OPEN, [&menuShown, presets](wxMenuEvent& event) {
        menuShown = true;
        // Escape is sent from a deferred call, since the menu is only opening here and must be
        // able to take keys first.
        presets->CallAfter([] {
            pump(50);
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        });
        event.Skip();
    });
    click(presets);
    pump(50);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(presets->faceState(), PButtonState::Up);

    mouseDown(bare);
    EXPECT_TRUE(bare->showsDownFace());
    mouseUp(bare);
    EXPECT_FALSE(bare->showsDownFace());
    EXPECT_TRUE(commands.commands().empty());
    EXPECT_EQ(presets->GetSize(), wxSize(150, 22));
}

// The colours inside a face's 5-pixel border: the most frequent one (the
// face colour) and the darkest one (the label's).
struct FaceColours {
    wxColour background;
    int darkest = 255 * 3;
};

FaceColours coloursOf(const wxBitmap& face)
{
    const wxImage image = face.ConvertToImage();
    std::map<unsigned long, int> counts;
    FaceColours found;
    // The face must be more than 10 pixels wide and high, or no pixel is counted and there is no
    // most frequent entry to read below.
    for (int y = 5; y < image.GetHeight() - 5; ++y)
        for (int x = 5; x < image.GetWidth() - 5; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            // Red, green and blue are packed into one key: 238, 239, 242 becomes 0xEEEFF2, taken
            // apart again for the background.
            ++counts[static_cast<unsigned long>(r << 16 | g << 8 | b)];
            found.darkest = std::min(found.darkest, r + g + b);
        }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    found.background = wxColour((most->first >> 16) & 255, (most->first >> 8) & 255, most->first & 255);
    return found;
}

TEST_F(ButtonsTest, EveryStateShowsItsOwnFaceAndADisabledLabelIsGreyed)
{
    auto* held = new PButton(frame, wxID_ANY, "Pressed");
    auto* latched = new PToggleButton(frame, wxID_ANY, "Mute", "Muted");
    auto* disabled = new PButton(frame, wxID_ANY, "Disabled");
    auto* disabledOn = new PToggleButton(frame, wxID_ANY, "Off", "On");
    layOut(held, latched, disabled, disabledOn);
    held->setFaceState(PButtonState::Down);
    latched->toggle();
    disabled->Disable();
    disabledOn->toggle();
    disabledOn->Disable();

    // Both reference faces come from one button, which keeps its up and down faces while disabled;
    // their labels have the normal ink that the greyed ones are compared with.
    const FaceColours up = coloursOf(disabled->upFace());
    const FaceColours down = coloursOf(disabled->downFace());
    ASSERT_NE(up.background, down.background) << "the skin gives one colour to both faces";
    struct Case {
        const char* name;
        PButton* button;
        const FaceColours& face;
        bool greyed;
    } cases[] = {
        {"held", held, down, false},
        {"latched", latched, down, false},
        {"disabled", disabled, up, true},
        {"disabled while latched", disabledOn, down, true},
    };
    for (const Case& c : cases) {
        const FaceColours shown = coloursOf(c.button->shownFace());
        EXPECT_EQ(shown.background, c.face.background) << c.name;
        if (c.greyed) {
            // The 60 is a difference of channel sums, about 20 for each of the three, so a slight
            // rounding difference does not pass as greying.
            EXPECT_GT(shown.darkest, c.face.darkest + 60) << c.name << ": the label is not greyed";
        } else {
            EXPECT_EQ(shown.darkest, c.face.darkest) << c.name;
        }
    }
}

TEST_F(ButtonsTest, ScreenshotOfTheButtonFamily)
{
    auto* play = new PButton(frame, wxID_ANY, "Play");
    auto* held = new PButton(frame, wxID_ANY, "Pressed");
    auto* latched = new PToggleButton(frame, wxID_ANY, "Mute", "Muted");
    auto* disabled = new PButton(frame, wxID_ANY, "Disabled");
    auto* pullUp = new PPullUpButton(frame, wxID_ANY, wxSize(120, 22), "");
    layOut(play, held, latched, disabled, pullUp);
    pullUp->setLabel("Presets");
    latched->toggle();
    disabled->Disable();
    held->setFaceState(PButtonState::Down);
    frame->SetBackgroundColour(wxColour(238, 239, 242));
    frame->Refresh();
    EXPECT_FALSE(screenshot(frame, "buttons").empty());
}

} // namespace
