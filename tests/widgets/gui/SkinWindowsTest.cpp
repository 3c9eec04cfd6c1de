/*
 * Checks how windows take colours, image paths and textures from the skin and resource folders,
 * and how placement and focus behave on a real display. Skin and ResourceFolders hold state for
 * the whole process, so tests that redirect folders rely on TearDown to undo it. A changed folder
 * takes effect on the skins through a rescan followed by a load.
 */
#include "support/ScratchFolder.h"
#include "widgets/ContainedPanel.h"
#include "widgets/ResourceFolders.h"
#include "widgets/WindowHelpers.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/skin/Skin.h"

#include "model/context/UserMessenger.h"

#include <GL/gl.h>
#include <wx/glcanvas.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <filesystem>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ScratchFolder;

namespace {

// Collects message texts in the order they arrive and shows nothing. Alerts are dropped, so an
// empty list says nothing about them.
class RecordedMessages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        messages.push_back(text);
        return true;
    }
    void showAlert(const std::string&, const std::string&, Kind) override {}
    std::vector<std::string> messages;
};

class SkinWindowsTest : public GuiTest {
protected:
    void TearDown() override
    {
        // The folders go back first, so that the rescan looks in the usual places and the default
        // skin is loaded from there. The base class is torn down last.
        ResourceFolders::reset();
        Skin::instance()->rescan();
        Skin::instance()->load("default");
        GuiTest::TearDown();
    }
};

TEST_F(SkinWindowsTest, WindowsTakeTheSkinBackgroundOnlyWhenTheSkinSetsOne)
{
    auto* skinned = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100));
    // Remembered before any skin colour is applied, as the colour the second panel must keep.
    const wxColour toolkit = skinned->GetBackgroundColour();
    applySkinBackground(skinned);
    EXPECT_EQ(skinned->GetBackgroundColour(), Skin::instance()->getColour(Skin::kWindowBackground));
    EXPECT_NE(skinned->GetBackgroundColour(), *wxWHITE);

    ScratchFolder scratch;
    // This skin has a name and no background, which is the case where applySkinBackground must
    // leave the panel alone.
    scratch.write("user/Skins/Plain/skin", "name=Plain\n");
    ResourceFolders::setApplicationFolders({scratch / "user", "", ""});
    Skin::instance()->rescan();
    ASSERT_TRUE(Skin::instance()->load("Plain"));
    auto* plain = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100), wxTAB_TRAVERSAL, "plain");
    applySkinBackground(plain);
    EXPECT_EQ(plain->GetBackgroundColour(), toolkit);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(skinned, 0, wxALL, 10);
    column->Add(plain, 0, wxALL, 10);
    frame->SetSizer(column);
    frame->Layout();
    EXPECT_FALSE(screenshot(frame, "skin-backgrounds").empty());
}

TEST_F(SkinWindowsTest, ImagePathsComeFromTheResourcesImagesFolder)
{
    ScratchFolder scratch;
    // Six bytes are enough here, because only the path is looked up and the image is not decoded.
    scratch.write("resources/images/VCRPlay.gif", "GIF89a");
    ResourceFolders::setResourcesFolder(scratch / "resources");
    std::string path;
    getImagePath("VCRPlay.gif", path);
    EXPECT_EQ(path, scratch / "resources/images/VCRPlay.gif");
    std::string unchanged = "before";
    getImagePath("Missing.gif", unchanged);
    // This path does lead to the existing file, so it is turned down for stepping out of the
    // folder, not for being missing. In both cases the caller's string stays as it was.
    getImagePath("../images/VCRPlay.gif", unchanged);
    EXPECT_EQ(unchanged, "before");
}

TEST_F(SkinWindowsTest, TexturesAreMadeFromTheSkinImagesInAnOpenGLContext)
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    auto* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(200, 150));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(canvas, 1, wxEXPAND);
    frame->SetSizer(column);
    frame->Layout();
    // An OpenGL context can be made current only on a canvas that is already shown.
    ASSERT_TRUE(waitUntil([canvas] { return canvas->IsShownOnScreen(); }));
    pump(50);
    wxGLContext context(canvas);
    ASSERT_TRUE(context.IsOK());
    ASSERT_TRUE(canvas->SetCurrent(context));

    RecordedMessages messages;
    // Installed before the images load so that complaints are caught. The recorder is a local
    // object and has to be uninstalled before the test returns.
    UserMessenger::install(&messages);
    Skin::instance()->loadImages();
    const unsigned mute = Skin::muteTexture();
    ASSERT_NE(mute, 0u);
    EXPECT_TRUE(glIsTexture(mute));
    glBindTexture(GL_TEXTURE_2D, mute);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 64);
    // The mask colour of the image is transparent, the stripes opaque.
    std::vector<unsigned char> pixels(64 * 64 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int transparent = 0;
    // Starting at 3 in steps of 4 visits the alpha byte of each RGBA pixel. The count must lie
    // above 2048 and below 4096, so neither a fully opaque nor a fully transparent texture passes.
    for (size_t i = 3; i < pixels.size(); i += 4)
        transparent += pixels[i] == 0 ? 1 : 0;
    EXPECT_GT(transparent, 64 * 64 / 2);
    EXPECT_LT(transparent, 64 * 64);
    EXPECT_TRUE(messages.messages.empty());

    ScratchFolder scratch;
    // The height of 64 is a power of 2 and the width of 100 is not, so one wrong side is enough
    // for refusal.
    wxImage odd(100, 64);
    ASSERT_TRUE(odd.SaveFile(wxString(scratch / "odd.png"), wxBITMAP_TYPE_PNG));
    unsigned texture = 0;
    EXPECT_FALSE(Skin::instance()->loadTexture(scratch / "odd.png", texture));
    EXPECT_FALSE(Skin::instance()->loadTexture(scratch / "none.png", texture));
    UserMessenger::install(nullptr);
    // The list was empty before these two loads, so it must hold exactly one message for each, in
    // call order.
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Image size not a power of 2: " + (scratch / "odd.png"),
                                                            "Unable to load: " + (scratch / "none.png")}));
}

} // namespace

namespace {

// Supplies the size and position overrides with fixed zeros, leaving setGeometry as the part under
// test.
class PlacedWindow : public tarvik::NodletGUI {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
};

class FocusPanel : public tarvik::ContainedPanel {
public:
    using ContainedPanel::ContainedPanel;
};

TEST_F(SkinWindowsTest, PlacementAsksTheRealDisplayAndPanelsFocusTheirControl)
{
    PlacedWindow window;
    EXPECT_TRUE(window.setGeometry({100, 100, 300, 200}));
    // Only x differs from the accepted rectangle, and 5000 puts it off the display. The next call
    // changes only y, to 19.5, and is refused as well.
    EXPECT_FALSE(window.setGeometry({5000, 100, 300, 200}));
    EXPECT_FALSE(window.setGeometry({100, 19.5f, 300, 200}));

    auto* panel = new FocusPanel(frame);
    auto* field = new wxTextCtrl(panel, wxID_ANY, "x");
    auto* other = new wxTextCtrl(frame, wxID_ANY, "y", wxPoint(0, 100));
    other->SetFocus();
    // Without a focusWindow the panel must not take the focus, so it stays on the field outside
    // the panel. Once focusWindow is set, the same call moves it there.
    panel->setFocus();
    EXPECT_TRUE(waitUntil([other] { return wxWindow::FindFocus() == other; }));
    panel->focusWindow = field;
    panel->setFocus();
    EXPECT_TRUE(waitUntil([field] { return wxWindow::FindFocus() == field; }));
}

} // namespace
