/*
 * Builds the about box over the harness's main frame and checks its labels, its place on the
 * display and its link. Each test constructs the dialog first, inspects its child windows, then
 * hands runModal a callback that measures, clicks and ends the box. What the box says of the skin
 * comes from the shared Skin singleton, so a skin must be loaded before the dialog is constructed.
 * The fixture puts the skin and the resource folders back after each test.
 */
#include "app/StartupTexts.h"
#include "app/about/AboutDialog.h"
#include "platform/launcher/PLauncher.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/ResourceFolders.h"
#include "widgets/controls/text/wxHyperLink.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/skin/Skin.h"

#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tarvik {
namespace {

using test::ScratchFolder;

// The texts of the box's labels (the link excluded), in order.
std::vector<std::string> labelsOf(wxWindow* window)
{
    // Depth first: a label comes before the labels nested in it, and the tests index into this
    // order (1 is the skin line).
    std::vector<std::string> out;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && !dynamic_cast<wxHyperLink*>(child))
            out.push_back(std::string(label->GetLabel().utf8_str()));
        for (const std::string& text : labelsOf(child))
            out.push_back(text);
    }
    return out;
}

class AboutDialogTest : public test::GuiTest {
protected:
    void TearDown() override
    {
        // The folders go back first, so that the rescan no longer looks in the scratch folder;
        // loading the default skin then keeps "Linked" from staying current in the next test.
        ResourceFolders::reset();
        Skin::instance()->rescan();
        Skin::instance()->load("default");
        GuiTest::TearDown();
    }
    // Loads a user skin with the given extra key lines.
    void useSkin(const std::string& lines)
    {
        // The extra lines are appended as they are, so each needs its own newline. A second call
        // overwrites the same skin file, and the rescan below comes before the load so that the
        // new content is found.
        scratch_.write("user/Skins/Linked/skin", "name=Linked Skin\nauthor=Ann Skinner\n" + lines);
        ResourceFolders::setApplicationFolders({scratch_ / "user", "", ""});
        Skin::instance()->rescan();
        ASSERT_TRUE(Skin::instance()->load("Linked"));
    }

    // Holds the user skins and the opener script; as a member it outlives TearDown.
    ScratchFolder scratch_;
};

TEST_F(AboutDialogTest, ShowsVersionSkinAndMemoryAndClosesWithOK)
{
    frame->SetSize(300, 200, 800, 600);
    // Capturing starts before the box is built, because the free memory is looked for in the log,
    // not in a label.
    test::LogCapture log;
    AboutDialog dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), "About Tarvik Nodlet");
    const std::vector<std::string> labels = labelsOf(&dialog);
    ASSERT_EQ(labels.size(), 3u);
    const std::string first = labels[0].substr(0, labels[0].find('\n'));
    EXPECT_EQ(first, std::string("Tarvik Nodlet 0.9766 (standalone)") +
                         (StartupTexts::is64Bit() ? " [64-bit processing version]" : ""));
    EXPECT_EQ(labels[1], "Skin: " + Skin::instance()->name() + " by " + Skin::instance()->author());
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(labels[2].rfind("Current Memory footprint: \n", 0), 0u);
    EXPECT_NE(labels[2].find(" total Mbytes of physical memory.\n"), std::string::npos);
    EXPECT_TRUE(log.contains("free Mbytes of physical memory."));
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(dialog.FindWindow("HyperLink"), nullptr);
    auto* icon = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow("staticBitmap"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetBitmap().GetWidth(), 128);

    // 5100 is both the button's id and the result the modal loop returns once it is clicked.
    wxWindow* ok = dialog.FindWindow(5100);
    ASSERT_NE(ok, nullptr);
    const int result = runModal(dialog, [&] {
        // Centred over the main window.
        const wxPoint centre = dialog.GetScreenRect().GetPosition() + dialog.GetSize() / 2;
        // A frame placed exactly at (300, 200) with 800 by 600 has its centre at (700, 500), so
        // the box's centre may lie from 670 to 730 across and 470 to 530 down.
        const wxPoint parent = frame->GetScreenRect().GetPosition() + frame->GetSize() / 2;
        EXPECT_LE(std::abs(centre.x - parent.x), 30);
        EXPECT_LE(std::abs(centre.y - parent.y), 30);
        EXPECT_FALSE(screenshot(&dialog, StartupTexts::is64Bit() ? "about-box-64" : "about-box-32").empty());
        click(ok);
    });
    EXPECT_EQ(result, 5100);
}

// At any display scale (the suite runs again at 2) the box and its OK
// button lie on the display's work area; what does not fit scrolls.
TEST_F(AboutDialogTest, FitsTheWorkAreaWithItsOKButtonOnIt)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    frame->SetSize(area);
    AboutDialog dialog(frame);
    EXPECT_LE(dialog.GetMinSize().x, area.width);
    EXPECT_LE(dialog.GetMinSize().y, area.height);
    wxWindow* ok = dialog.FindWindow(5100);
    ASSERT_NE(ok, nullptr);
    runModal(dialog, [&] {
        EXPECT_TRUE(area.Contains(dialog.GetScreenRect())) << dialog.GetScreenRect().height << " " << area.height;
        EXPECT_TRUE(area.Contains(ok->GetScreenRect()));
        // The whole-number scale in the name keeps the runs' pictures apart, as in
        // about-box-fits-scale-2.
        EXPECT_FALSE(screenshot(&dialog, std::string("about-box-fits-scale-") +
                                             std::to_string(int(dialog.GetContentScaleFactor())))
                         .empty());
        click(ok);
    });
}

TEST_F(AboutDialogTest, TheSkinAuthorsWebAddressIsALinkThatOpensIt)
{
    namespace fs = std::filesystem;
    const fs::path script = scratch_ / "opener";
    // Writes one argument per line to a temporary file and then renames it, so once "args" exists
    // its content is complete.
    scratch_.write("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\" && "
                             "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n");
    fs::permissions(script, fs::perms::owner_all);
    // The opener is a setting outside the fixture, which TearDown does not restore, so the test
    // keeps the old one.
    const std::string previous = PUrlOpener();
    PSetUrlOpener(script.string());

    useSkin("author.url=https://skins.example.org/linked\n");
    AboutDialog dialog(frame);
    auto* link = dynamic_cast<wxHyperLink*>(dialog.FindWindow("HyperLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLabel(), "https://skins.example.org/linked");
    runModal(dialog, [&] {
        EXPECT_FALSE(screenshot(&dialog, "about-box-link").empty());
        click(link);
        waitUntil([&] { return fs::exists(scratch_ / "args"); });
        EXPECT_TRUE(link->visited);
        // Following the link leaves the box up, so it is ended here with the OK button's result.
        dialog.EndModal(5100);
    });
    // Comparing the whole file also shows that the address was the only argument.
    EXPECT_EQ(test::readFile(scratch_ / "args"), "https://skins.example.org/linked\n");
    PSetUrlOpener(previous);

    // Any other kind of address gives the plain skin line.
    for (const char* url : {"file:///etc/passwd", "mailto:ann@example.org", "--version"}) {
        useSkin(std::string("author.url=") + url + "\n");
        AboutDialog other(frame);
        EXPECT_EQ(other.FindWindow("HyperLink"), nullptr) << url;
        EXPECT_EQ(labelsOf(&other)[1], "Skin: Linked Skin by Ann Skinner");
    }
}

} // namespace
} // namespace tarvik
