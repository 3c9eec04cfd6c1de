#include "app/ConsoleLogger.h"
#include "app/MessageWindow.h"
#include "app/NodletApp.h"
#include "app/ProgramHooks.h"
#include "app/ProgramSeams.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/startup/ProgramStartup.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "document/media/MediaPool.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "files/HeaderBuilder.h"
#include "model/groups/NodletGroup.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/players/AudioFileStreamerGUI.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/statusbr.h>

#include <fstream>
#include <set>
#include <sstream>

namespace tarvik::test {
namespace {

std::string programLog()
{
    std::ifstream in(ConsoleLogger::pathFor(NodletApp::current()->appFolders[0]));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

NodletMainWindow* mainWindow()
{
    return dynamic_cast<NodletMainWindow*>(wxTheApp->GetTopWindow());
}

// Opens the palette as its tool-bar button does, when it is closed.
void showPalette(NodletMainWindow& window, NodletsTree& palette)
{
    if (palette.isOpen())
        return;
    wxCommandEvent toggle(wxEVT_MENU, 1011);
    window.GetEventHandler()->ProcessEvent(toggle);
    GuiTest::pump(200);
}

// Every seam the started program must have filled holds the program's own
// implementation, and start-up names each empty one in the log.
TEST_F(ProgramStartup, EverySeamHoldsTheProgramsOwn)
{
    const std::vector<ProgramSeams::Seam> seams = ProgramSeams::list(*NodletApp::current());
    std::set<std::string> names;
    const std::string log = programLog();
    for (const ProgramSeams::Seam& seam : seams) {
        EXPECT_TRUE(names.insert(seam.name).second) << seam.name << " is listed twice";
        const bool logged = log.find("program seam " + seam.name + " is empty") != std::string::npos;
        EXPECT_NE(seam.holds, nullptr) << seam.name << " is empty";
        EXPECT_TRUE(seam.holdsOwn()) << seam.name << " holds something other than the program's own";
        EXPECT_FALSE(logged) << seam.name;
    }
    // So does every interface the lower layers declare for the program, and
    // every member hook is set on the program's objects or named with the
    // reason it needs no setting.
    EXPECT_EQ(log.find("program interface "), std::string::npos) << log;
    EXPECT_EQ(log.find("program hook "), std::string::npos) << log;
    size_t checkedHooks = 0;
    for (const ProgramHooks::Hook& hook : ProgramHooks::list(*NodletApp::current())) {
        EXPECT_TRUE(hook.accounted()) << hook.name << " is not set in the running program";
        checkedHooks += hook.checked;
    }
    EXPECT_GE(checkedHooks, 5u) << "the main window's hooks are checked too";
    // The machine's services and the windows' seams are there too.
    for (const char* name : {"PMIDIBackend", "PHIDSystem", "KeyPoster", "NodletFunction formula library",
                             "GUIContainer window factory", "ProgressListener", "TextBox paste item", "UserQuestions",
                             "PluginFileChooser", "ProblemReporter status sink", "Clipboard"})
        EXPECT_TRUE(names.count(name)) << name;
}

// "GL.cableSteps" is applied at start-up, not only by the preferences.
TEST_F(ProgramStartup, CablesFollowTheStepsSetting)
{
    EXPECT_EQ(Cable::steps(), 1);
    EXPECT_FLOAT_EQ(Cable::stepSize(), 1.0f);
}

// The media pool's filters come from what libsndfile reads: the streamer's
// Open dialog offers those types and dropped files of them are taken.
TEST_F(ProgramStartup, MediaFiltersAreWhatLibsndfileReads)
{
    EXPECT_NE(programLog().find("Libsndfile supports these file types:"), std::string::npos);
    const std::string wildcard = playerOpenWildcard();
    EXPECT_EQ(wildcard.rfind("All Files|*.*|", 0), 0u) << wildcard;
    ScratchFolder folder;
    struct Case {
        const char* file;
        bool audio;
    };
    const Case cases[] = {{"take.voc", true}, {"take.rf64", true}, {"take.sd2", true},
                          {"take.wav", true}, {"take.aif", true},  {"notes.txt", false}};
    for (const Case& c : cases) {
        const std::string path = folder.write(c.file, "");
        EXPECT_EQ(isAudioFilePath(path), c.audio) << c.file;
        if (c.audio) {
            const std::string pattern = "|*" + path.substr(path.rfind('.'));
            bool offered = false;
            for (size_t at = wildcard.find(pattern); at != std::string::npos && !offered;
                 at = wildcard.find(pattern, at + 1)) {
                const size_t after = at + pattern.size();
                offered = after == wildcard.size() || wildcard[after] == '|';
            }
            EXPECT_TRUE(offered) << c.file << " in " << wildcard;
        }
    }
}

// A file removed while a reader held it is freed on the idle pass after
// the reader leaves, without waiting for the pool's next change.
TEST_F(ProgramStartup, TheMediaPoolFreesWhatAReaderHeldOnTheIdlePass)
{
    MediaPool* pool = MediaPool::existing();
    ASSERT_NE(pool, nullptr);
    ScratchFolder folder;
    const std::string held = folder.write("held.wav", makeWav(1, 44100, ramp(1, 64)));
    ASSERT_EQ(pool->loadFile(held), MediaPool::Loaded);
    {
        MediaPool::Reader reader(*pool);
        ASSERT_TRUE(pool->removeFile(held));
        EXPECT_GT(pool->retiredCount(), 0u);
        GuiTest::pump(100);
        EXPECT_GT(pool->retiredCount(), 0u) << "freed while a reader was inside";
    }
    EXPECT_TRUE(GuiTest::waitUntil([&] { return pool->retiredCount() == 0; }));
    if (NodletInstance* instance = NodletApp::instance())
        instance->setModifiedFlag(0);
}

// A .voc file dropped on an audio file player's window is taken and played
// (before, only nine fixed extensions were taken).
TEST_F(ProgramStartup, ADroppedVocFileIsTakenByThePlayer)
{
    NodletMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    ScratchFolder folder;
    const std::string voc = folder.write("take.voc", makeVoc());
    const std::string patch = folder.write(
        "player.nodlet",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
        "<NodletGroup id=\"UID_1\" displayName=\"Player test\">\n"
        "<Nodlet id=\"UID_40\" type=\"com.tarvik.AudioFileInput_2\" displayName=\"Player\">\n"
        "<Geometry x=\"300\" y=\"300\" w=\"100\" h=\"40\"/>\n"
        "<Gui state=\"normal\" hidden=\"false\" generic=\"false\"><Geometry x=\"600\" y=\"150\" w=\"0\" h=\"0\"/></Gui>\n"
        "</Nodlet>\n</NodletGroup>\n</BoardLayout>\n");
    window->openFile(patch);
    AudioFileStreamerGUI* player = nullptr;
    ASSERT_TRUE(GuiTest::waitUntil([&] {
        for (wxWindow* top : wxTopLevelWindows) {
            std::vector<wxWindow*> windows{top};
            while (!windows.empty() && !player) {
                wxWindow* at = windows.back();
                windows.pop_back();
                player = dynamic_cast<AudioFileStreamerGUI*>(at);
                for (wxWindow* child : at->GetChildren())
                    windows.push_back(child);
            }
        }
        return player && player->IsShownOnScreen();
    })) << "the player's window did not open";
    EXPECT_EQ(GuiTest::dragFiles({voc}, player), wxDragCopy);
    EXPECT_TRUE(GuiTest::waitUntil([&] { return player->fileLabel()->GetLabel() == "File: take.voc"; }))
        << player->fileLabel()->GetLabel();
    if (NodletInstance* instance = NodletApp::instance())
        instance->setModifiedFlag(0);
}

// While the palette's search field has the focus, Ctrl+V pastes text into
// it: the main window's Paste item gives up its shortcut, so the patch's
// Paste does not run.
TEST_F(ProgramStartup, CtrlVInThePaletteSearchFieldPastesText)
{
    NodletMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    wxMenuItem* paste = NodletApp::current()->pasteMenuItem;
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(TextBox::pasteMenuItem(), paste);
    NodletsTree* palette = window->palette();
    ASSERT_NE(palette, nullptr);
    showPalette(*window, *palette);
    auto* document = dynamic_cast<NodletDocument*>(NodletApp::instance()->getDocument());
    ASSERT_NE(document, nullptr);
    NodletGroup* root = document->getRoot();
    ASSERT_NE(root, nullptr);
    const size_t modules = root->getChildMap().size();

    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("Gain"));
    wxTheClipboard->Close();
    TextBox* field = palette->searcher()->searchField();
    window->Raise();
    field->SetFocus();
    // The field gives the shortcut up once the focus has really arrived.
    EXPECT_TRUE(GuiTest::waitUntil([&] { return paste->GetItemLabel() == "Paste"; })) << paste->GetItemLabel();
    GuiTest::key(field, 'V', wxMOD_CONTROL);
    EXPECT_TRUE(GuiTest::waitUntil([&] { return field->GetValue() == "Gain"; }, 1500)) << field->GetValue();
    EXPECT_EQ(root->getChildMap().size(), modules);

    // Away from the field the item has its shortcut again.
    window->canvas()->SetFocus();
    EXPECT_TRUE(GuiTest::waitUntil([&] { return paste->GetItemLabel() == "Paste\tCtrl+V"; }))
        << paste->GetItemLabel();
    field->Clear();
}

// With the whole default patch selected, the edit keys in the palette's
// search field act on its text: Ctrl+X cuts the text and no module, Ctrl+Z
// brings the text back and leaves the patch and its history alone.
TEST_F(ProgramStartup, EditKeysInThePaletteSearchFieldActOnItsText)
{
    NodletMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    NodletsTree* palette = window->palette();
    ASSERT_NE(palette, nullptr);
    showPalette(*window, *palette);
    NodletGroup* root = dynamic_cast<NodletDocument*>(NodletApp::instance()->getDocument())->getRoot();
    EditHistory* history = EditHistory::of(NodletApp::instance());
    ASSERT_NE(history, nullptr);
    // A module of its own, taken back at the end, beside what the patch holds.
    ASSERT_TRUE(window->canvas()->createNodletAt("com.tarvik.Gain", 300, 300, "test", true));
    const size_t modules = root->getChildMap().size();
    Scene* scene = window->canvas()->getScene();
    for (GLObject* child : scene->getChildren())
        if (auto* body = dynamic_cast<Body*>(child))
            body->setSelected(true);
    const int selected = scene->selectedBodyCount();
    ASSERT_GT(selected, 0);
    const size_t steps = history->size();

    TextBox* field = palette->searcher()->searchField();
    window->Raise();
    field->SetFocus();
    GuiTest::type(field, "abc");
    ASSERT_TRUE(GuiTest::waitUntil([&] { return field->GetValue() == "abc"; })) << field->GetValue();
    GuiTest::key(field, 'A', wxMOD_CONTROL);
    GuiTest::key(field, 'X', wxMOD_CONTROL);
    EXPECT_TRUE(GuiTest::waitUntil([&] { return field->GetValue().empty(); })) << field->GetValue();
    EXPECT_EQ(root->getChildMap().size(), modules);
    GuiTest::key(field, 'Z', wxMOD_CONTROL);
    EXPECT_TRUE(GuiTest::waitUntil([&] { return field->GetValue() == "abc"; })) << field->GetValue();
    GuiTest::key(field, 'C', wxMOD_CONTROL);
    GuiTest::key(field, 'Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(GuiTest::waitUntil([&] { return field->GetValue().empty(); })) << field->GetValue();
    EXPECT_EQ(root->getChildMap().size(), modules);
    EXPECT_EQ(history->size(), steps);
    EXPECT_EQ(scene->selectedBodyCount(), selected);
    GuiTest::screenshot(window, "search-field-edit-keys");
    field->Clear();
    scene->deselectAll();
    history->undo();
    EXPECT_EQ(root->getChildMap().size(), modules - 1);
    NodletApp::instance()->setModifiedFlag(0);
}

// Hovering a module, a pin or a cable on the program's canvas names it in
// the first field of the main window's status line; leaving clears it.
TEST_F(ProgramStartup, TheCanvasNamesWhatThePointerIsOverInTheStatusLine)
{
    NodletMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    ScratchFolder folder;
    const auto module = [](const char* uid, const char* name, int x) {
        return std::string("<Nodlet id=\"") + uid + "\" type=\"com.tarvik.FIRTable\" displayName=\"" + name +
               "\">\n<Geometry x=\"" + std::to_string(x) + "\" y=\"300\" w=\"100\" h=\"20\"/>\n</Nodlet>\n";
    };
    window->openFile(folder.write(
        "hover.nodlet", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
                        "<NodletGroup id=\"UID_1\" displayName=\"Hover test\">\n" +
                            module("UID_40", "Shaper", 100) + module("UID_41", "Smoother", 300) +
                            "<Link producerId=\"UID_40\" producerChannel=\"0\" listenerId=\"UID_41\" "
                            "listenerChannel=\"0\"/>\n</NodletGroup>\n</BoardLayout>\n"));
    Body* shaper = nullptr;
    Cable* cable = nullptr;
    ASSERT_TRUE(GuiTest::waitUntil([&] {
        Scene* scene = window->canvas() ? window->canvas()->getScene() : nullptr;
        for (GLObject* child : scene ? scene->getChildren() : std::vector<GLObject*>{}) {
            if (auto* body = dynamic_cast<Body*>(child); body && body->module->getName() == "Shaper")
                shaper = body;
            if (auto* c = dynamic_cast<Cable*>(child))
                cable = c;
        }
        return shaper && cable;
    })) << "the patch's bodies and cable are not on the canvas";
    const auto pin = [&](int32_t direction, int32_t index) -> GLObject* {
        for (GLObject* child : shaper->getChildren())
            if (auto* p = dynamic_cast<Connector*>(child); p && p->direction == direction && p->index == index)
                return p;
        return nullptr;
    };
    struct Case {
        GLObject* object;
        const char* text;
    };
    const Case cases[] = {
        {shaper, "Shaper ( FIR Table )"},
        {pin(0, 0), "Audio Input"},
        {pin(1, 1), "Latency in samples"},
        {cable, "Shaper - Audio Output to Smoother - Audio Input"},
    };
    wxStatusBar* status = window->GetStatusBar();
    ASSERT_NE(status, nullptr);
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.text;
        c.object->setHover(true);
        EXPECT_EQ(status->GetStatusText(0).utf8_string(), c.text);
        c.object->setHover(false);
        EXPECT_EQ(status->GetStatusText(0).utf8_string(), "");
    }
    NodletApp::instance()->setModifiedFlag(0);
}

// Help > About Skin tells the skin's name, author and description in an
// information message.
TEST_F(ProgramStartup, AboutSkinTellsTheSkinsNameAuthorAndDescription)
{
    NodletMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* help = bar->GetMenu(size_t(bar->FindMenu("Help")));
    ASSERT_NE(help, nullptr);
    wxMenuItem* item = help->FindItem(1014);
    ASSERT_NE(item, nullptr) << "the Help menu offers no About Skin";
    EXPECT_TRUE(item->IsEnabled());
    std::vector<UserMessages::Alert> shown;
    UserMessages& messages = NodletApp::current()->messages;
    messages.setPresenter([&](const UserMessages::Alert& alert) {
        shown.push_back(alert);
        return true;
    });
    wxCommandEvent about(wxEVT_MENU, 1014);
    window->GetEventHandler()->ProcessEvent(about);
    messages.setPresenter(&showMessageWindow);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, UserMessages::Information);
    EXPECT_EQ(shown[0].text, "About Skin\nDefault by Tarvik\n\nThe standard look of Nodlet: a dark canvas with light "
                             "windows.");
}

} // namespace
} // namespace tarvik::test
