// A patch opened in the running main window and saved with nothing changed
// is the patch it opened: a save of the saved patch is the same bytes, the
// patch is never marked modified by opening or saving, positions follow
// the canvas's scale, the frame keeps its own size, and everything the
// selection forms carry survives Select All, Copy and Paste into a new
// patch.
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "model/groups/NodletGroup.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tarvik {
namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The patch of the source tree that holds every element of the format,
// its media folder set to folder.
std::string everyElementPatch(const std::string& folder)
{
    const char* source = std::getenv("NODLET_SOURCE_DIR");
    std::string text = readText(std::string(source ? source : ".") + "/tests/app/roundtrip/every-element.nodlet");
    for (size_t at = text.find("@MEDIA@"); at != std::string::npos; at = text.find("@MEDIA@", at))
        text.replace(at, 7, folder);
    return text;
}

// How many start tags of each element name a document holds.
std::map<std::string, int> elementCounts(const std::string& text)
{
    std::map<std::string, int> counts;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const size_t end = text.find_first_of(" />", at + 1);
        if (end != std::string::npos && text[at + 1] != '/' && text[at + 1] != '?')
            ++counts[text.substr(at + 1, end - at - 1)];
    }
    return counts;
}

std::string module(const char* uid, float x, float y)
{
    std::ostringstream line;
    line << "<Nodlet id=\"" << uid << "\" type=\"com.tarvik.Gain\" displayName=\"Gain\" processingMode=\"process\">"
         << "<Geometry x=\"" << x << "\" y=\"" << y << "\" w=\"120\" h=\"60\"/>"
         << "<Gui state=\"normal\" hidden=\"true\" generic=\"true\"><Geometry x=\"400\" y=\"300\" w=\"320\" h=\"200\"/>"
         << "</Gui></Nodlet>\n";
    return line.str();
}

class PatchRoundTripTest : public test::RunningMainWindowTest {
protected:
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool modified() const { return instance->getModifiedFlag() == 1; }
};

TEST_F(PatchRoundTripTest, EveryElementOpenedAndSavedTwiceIsTheSameBytesAndNeverModified)
{
    test::LogCapture quiet;
    const std::string opened = write("opened.nodlet", everyElementPatch(folder.path()));
    ASSERT_TRUE(window->openPatch(opened));
    pump(200);
    EXPECT_FALSE(modified()) << "after opening";
    ASSERT_TRUE(window->savePatch(folder / "first.nodlet", false));
    pump(200);
    EXPECT_FALSE(modified()) << "after saving";
    ASSERT_TRUE(window->openPatch(folder / "first.nodlet"));
    pump(200);
    EXPECT_FALSE(modified()) << "after opening the save";
    ASSERT_TRUE(window->savePatch(folder / "second.nodlet", false));
    pump(200);
    EXPECT_FALSE(modified()) << "after saving again";
    const std::string first = readText(folder / "first.nodlet");
    EXPECT_EQ(first, readText(folder / "second.nodlet"));
    // What the first save kept of what the patch said.
    for (const char* kept : {"scaleFactor=\"1\"", ">0.25;0.5;0.75;1</CustomData>",
                             "<CustomData name=\"CustomBodyColour\">not a colour</CustomData>",
                             ">0.250000</Parameter>", "<VirtualParameter id=\"0\" source=\"UID_150\"",
                             "<SyncLink source=\"UID_13\" destination=\"UID_14\"/>",
                             "<ParameterLink producerId=\"UID_10\" producerParamId=\"1\" listenerId=\"UID_12\""})
        EXPECT_NE(first.find(kept), std::string::npos) << kept;
}

TEST_F(PatchRoundTripTest, CopyAllPastedIntoANewPatchCarriesWhatTheSelectionFormsCarry)
{
    test::LogCapture quiet;
    ASSERT_TRUE(window->openPatch(write("opened.nodlet", everyElementPatch(folder.path()))));
    pump(200);
    ASSERT_TRUE(window->savePatch(folder / "whole.nodlet", false));
    // As a user clicks into the canvas: the module window that opened with
    // the patch holds the focus.
    window->canvas()->SetFocus();
    pump(20);
    send(MenuIds::SelectAll);
    send(MenuIds::Copy);
    pump(50);
    EXPECT_FALSE(modified()) << "a copy changes nothing the file holds";
    window->newDocument();
    pump(50);
    send(MenuIds::Paste);
    pump(200);
    ASSERT_TRUE(window->savePatch(folder / "pasted.nodlet", false));
    const std::string text = readText(folder / "pasted.nodlet");
    std::map<std::string, int> whole = elementCounts(readText(folder / "whole.nodlet"));
    std::map<std::string, int> pasted = elementCounts(text);
    // Modules, groups and adapters with all they hold, cables, parameter
    // links and sync links; the root group is the new patch's.
    for (const char* element : {"Nodlet", "NodletGroup", "PolyphonyAdapter", "DSPAdapter", "Geometry", "Channel",
                                "Gui", "Presets", "Parameter", "Link", "VirtualParameter", "ParameterLink",
                                "SyncLink"})
        EXPECT_EQ(pasted[element], whole[element]) << element;
    for (const char* data : {">0.25;0.5;0.75;1</CustomData>", ">not a colour</CustomData>"})
        EXPECT_NE(text.find(data), std::string::npos) << data;
}

TEST_F(PatchRoundTripTest, PositionsSavedAtScaleTwoAreHalvedOnACanvasOfScaleOne)
{
    test::LogCapture quiet;
    ASSERT_EQ(document->canvasScale, 1.0);
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"2\">\n"
                             "<NodletGroup id=\"UID_1\" displayName=\"Scaled\" processingMode=\"process\">\n" +
                             module("UID_10", 200, 100) + "</NodletGroup>\n</BoardLayout>\n";
    ASSERT_TRUE(window->openPatch(write("scaled.nodlet", text)));
    Nodlet* gain = document->getRoot()->getNodlet("UID_10");
    ASSERT_NE(gain, nullptr);
    const NodletRect body = gain->getGeometry(0);
    EXPECT_EQ(body.x, 100.0f);
    EXPECT_EQ(body.y, 50.0f);
    EXPECT_EQ(body.w, 120.0f);
    EXPECT_EQ(body.h, 60.0f);
    EXPECT_EQ(gain->getGUIGeometry().x, 400.0f) << "window places are never scaled";
    ASSERT_TRUE(window->savePatch(folder / "saved.nodlet", false));
    const std::string saved = readText(folder / "saved.nodlet");
    EXPECT_NE(saved.find("scaleFactor=\"1\""), std::string::npos);
    EXPECT_NE(saved.find("<Geometry x=\"100\" y=\"50\" w=\"120\" h=\"60\"/>"), std::string::npos);
}

// The patch is opened before the main window is made, as the program opens
// the file of its command line, with a saved frame wider than the one the
// window remembers.
class PatchOpenedBeforeTheWindowTest : public PatchRoundTripTest {
protected:
    void installTools() override
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"1\">\n"
                                 "<NodletGroup id=\"UID_1\" displayName=\"Wide\" processingMode=\"process\">\n"
                                 "<Geometry x=\"60\" y=\"80\" w=\"1400\" h=\"700\"/>\n" +
                                 module("UID_10", 200, 100) + "</NodletGroup>\n</BoardLayout>\n";
        test::LogCapture quiet;
        document->canvasScale = 1.0;
        wide = write("wide.nodlet", text);
        ASSERT_TRUE(document->openDocument(wide, nullptr));
        writeConfigIntValue("TopFrame.x", 50);
        writeConfigIntValue("TopFrame.y", 60);
        writeConfigIntValue("TopFrame.w", 900);
        writeConfigIntValue("TopFrame.h", 600);
    }
    std::string wide;
};

TEST_F(PatchOpenedBeforeTheWindowTest, TheFrameKeepsTheSizeItRemembersAndSavesIt)
{
    test::LogCapture quiet;
    pump(100);
    EXPECT_EQ(window->GetSize(), wxSize(900, 600));
    ASSERT_TRUE(window->savePatch(folder / "saved.nodlet", false));
    EXPECT_NE(readText(folder / "saved.nodlet").find("w=\"900\" h=\"600\"/>"), std::string::npos);
    EXPECT_FALSE(modified());
}

// As start-up hands the window the patch it opened: the frame takes the
// patch's rectangle and a save stores it as it was; a rectangle above y 20
// or off every display leaves the frame where it is.
TEST_F(PatchOpenedBeforeTheWindowTest, TheFrameTakesThePatchsRectangleAndASaveKeepsIt)
{
    test::LogCapture quiet;
    window->openedAtStart(wide);
    pump(100);
    EXPECT_EQ(window->GetRect(), wxRect(60, 80, 1400, 700));
    EXPECT_EQ(window->fileHistory().GetHistoryFile(0), wxString::FromUTF8(wide));
    ASSERT_TRUE(window->savePatch(folder / "saved.nodlet", false));
    const std::string saved = readText(folder / "saved.nodlet");
    EXPECT_NE(saved.find("<Geometry x=\"60\" y=\"80\" w=\"1400\" h=\"700\"/>"), std::string::npos) << saved;
    for (const char* refused : {"x=\"300\" y=\"10\" w=\"700\" h=\"500\"", "x=\"30000\" y=\"300\" w=\"700\" h=\"500\""}) {
        std::string text = saved;
        text.replace(text.find("x=\"60\" y=\"80\" w=\"1400\" h=\"700\""), 30, refused);
        ASSERT_TRUE(window->openPatch(write("refused.nodlet", text)));
        pump(50);
        EXPECT_EQ(window->GetRect(), wxRect(60, 80, 1400, 700)) << refused;
    }
    // New opens the default patch, whose rectangle the window takes as well.
    std::string baseDir;
    readConfigStringValue("Application.baseDir", baseDir);
    writeConfigStringValue("Application.baseDir", folder.path());
    const std::string defaultPatch = folder / "layouts/default.nodlet";
    std::filesystem::create_directories(folder / "layouts");
    std::string text = saved;
    text.replace(text.find("x=\"60\" y=\"80\" w=\"1400\" h=\"700\""), 30, "x=\"70\" y=\"90\" w=\"1000\" h=\"650\"");
    std::ofstream(defaultPatch, std::ios::binary) << text;
    window->newDocument();
    pump(50);
    EXPECT_EQ(window->GetRect(), wxRect(70, 90, 1000, 650)) << document->getDefaultLayoutPath(true);
    writeConfigStringValue("Application.baseDir", baseDir);
}

} // namespace
} // namespace tarvik
