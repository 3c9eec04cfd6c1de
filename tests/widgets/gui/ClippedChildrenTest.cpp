#include "widgets/harness/ClippedChildren.h"
#include "widgets/harness/GuiTest.h"

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using tarvik::test::clippedChildren;
using tarvik::test::GuiTest;

namespace {

class ClippedChildrenTest : public GuiTest {};

bool mentions(const std::vector<std::string>& found, const std::string& text)
{
    for (const std::string& line : found)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The check the screenshots run: what it reports and what it lets pass.
TEST_F(ClippedChildrenTest, ReportsCutControlsAndLetsScrolledAndFittingOnesPass)
{
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    auto* fits = new wxStaticText(panel, wxID_ANY, "Fits", wxPoint(5, 5));
    auto* choice = new wxChoice(panel, wxID_ANY, wxPoint(5, 40));
    choice->Append("Processing");
    choice->SetSelection(0);
    pump(20);
    EXPECT_TRUE(clippedChildren(frame).empty()) << clippedChildren(frame).front();

    // A label past the right edge, a choice lower than its text.
    fits->Move(280, 5);
    choice->SetSize(choice->GetBestSize().x, choice->GetBestSize().y - 8);
    pump(20);
    const std::vector<std::string> found = clippedChildren(frame);
    EXPECT_TRUE(mentions(found, "\"Fits\": (280,5")) << ::testing::PrintToString(found);
    EXPECT_TRUE(mentions(found, "smaller than its text needs")) << ::testing::PrintToString(found);

    // Rows in a scrolled area that fits on the display must be shown
    // whole: scrolling to them does not count.
    fits->Move(5, 5);
    choice->SetSize(choice->GetBestSize());
    auto* area = new wxScrolledWindow(panel, wxID_ANY, wxPoint(0, 80), wxSize(300, 100), wxVSCROLL);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 8; ++i)
        rows->Add(new wxStaticText(area, wxID_ANY, "Row " + std::to_string(i)), 0, wxALL, 5);
    area->SetSizer(rows);
    area->SetScrollRate(0, 10);
    area->FitInside();
    pump(20);
    EXPECT_TRUE(mentions(clippedChildren(frame), "\"Row 7\"")) << ::testing::PrintToString(clippedChildren(frame));

    // Rows taller than the display scroll.
    for (int i = 8; i < 120; ++i)
        rows->Add(new wxStaticText(area, wxID_ANY, "Row " + std::to_string(i)), 0, wxALL, 5);
    area->FitInside();
    area->Layout();
    pump(20);
    EXPECT_TRUE(clippedChildren(frame).empty()) << clippedChildren(frame).front();
}

} // namespace
