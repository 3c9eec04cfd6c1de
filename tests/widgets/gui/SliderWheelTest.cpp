/*
 * Turns the mouse wheel over a horizontal and a vertical slider and checks both the value that
 * results and the command event sent for it. The fixture builds the two sliders in one panel,
 * whose handler stores the commands of both in a single list. wheel() makes the event by hand and
 * gives it to the slider's handler, so no pointer has to be over the control. A test sets a start
 * value, turns the wheel, then reads the slider and the list.
 */
#include "widgets/controls/Slider.h"
#include "widgets/harness/GuiTest.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <vector>

using tarvik::test::GuiTest;

namespace {

class SliderWheelTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto* panel = new wxPanel(frame);
        horizontal = new Slider(panel, 601, 0);
        horizontal->SetMinSize(wxSize(200, -1));
        vertical = new Slider(panel, 602, 0, wxSL_VERTICAL | wxSL_BOTH, true);
        vertical->SetMinSize(wxSize(-1, 160));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(horizontal, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
        row->Add(vertical, 0, wxALL, 8);
        panel->SetSizer(row);
        ASSERT_TRUE(showInFrame(panel));
        // Command events travel up from a control to its parent, so one handler on the panel hears
        // both sliders; id and object tell them apart.
        panel->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
            sent.push_back({event.GetId(), event.GetEventObject(), event.GetInt()});
        });
    }
    // Sends one wheel event to the slider as the toolkit does; true when the
    // slider kept it from the native handling.
    static bool wheel(Slider* slider, int rotation, bool shift, wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(slider);
        event.SetId(slider->GetId());
        event.m_wheelRotation = rotation;
        // With a delta of 120, a rotation of 120 is one notch, 60 half a notch and -360 three
        // notches the other way.
        event.m_wheelDelta = 120;
        event.m_wheelAxis = axis;
        event.SetShiftDown(shift);
        const bool handled = slider->GetEventHandler()->ProcessEvent(event);
        pump();
        return handled;
    }

    struct Sent {
        int id;
        wxObject* object;
        int position;
    };
    Slider* horizontal = nullptr;
    Slider* vertical = nullptr;
    std::vector<Sent> sent;
};

TEST_F(SliderWheelTest, WheelUpRaisesTheValueInBothOrientationsAndAlwaysSendsTheEvent)
{
    // A notch moves the value by 5, or by 1 with Shift, and the ends hold it: 252 + 5 stops at 255
    // and 2 - 5 at 0.
    struct Case {
        bool isVertical;
        int start, rotation;
        bool shift;
        int expected;
    } cases[] = {
        {false, 100, 120, false, 105}, {false, 100, -120, false, 95},
        {true, 100, 120, false, 95},   // the top end is the maximum value
        {true, 100, -120, false, 105}, {false, 100, 120, true, 101},  {true, 100, -120, true, 101},
        {false, 100, 60, false, 100}, // a trackpad's small rotation: unchanged, but sent
        {false, 254, 120, true, 255},  {false, 252, 120, false, 255}, {true, 2, 120, false, 0},
        {true, 252, -360, false, 255},
    };
    for (const Case& c : cases) {
        Slider* slider = c.isVertical ? vertical : horizontal;
        slider->SetValue(c.start);
        // Emptied after SetValue(), so the count below covers this one turn and nothing from the
        // case before.
        sent.clear();
        EXPECT_TRUE(wheel(slider, c.rotation, c.shift));
        EXPECT_EQ(slider->GetValue(), c.expected)
            << (c.isVertical ? "vertical " : "horizontal ") << c.start << " " << c.rotation << " shift " << c.shift;
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, slider->GetId());
        EXPECT_EQ(sent[0].object, slider);
        EXPECT_EQ(sent[0].position, c.expected);
    }
    horizontal->SetValue(128);
    vertical->SetValue(64);
    pump(30);
    EXPECT_FALSE(screenshot(frame, "slider-wheel").empty());
}

TEST_F(SliderWheelTest, HorizontalAxisDoesNothing)
{
    horizontal->SetValue(100);
    wheel(horizontal, 120, false, wxMOUSE_WHEEL_HORIZONTAL);
    EXPECT_EQ(horizontal->GetValue(), 100);
    EXPECT_TRUE(sent.empty());
}

} // namespace
