#include "widgets/harness/GuiTest.h"
#include "widgets/skin/Skin.h"

#include <wx/panel.h>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

class SkinWindowsTest : public GuiTest {};

TEST_F(SkinWindowsTest, FrameShowsAndIsScreenshot)
{
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(Skin::instance()->getColour(Skin::kWindowBackground));
    frame->Layout();
    EXPECT_FALSE(screenshot(frame, "frame").empty());
}

} // namespace
