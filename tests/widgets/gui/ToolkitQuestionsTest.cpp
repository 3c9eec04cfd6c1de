/*
 * Puts the core's yes/no and file questions, and a plug-in's file requests, through the toolkit's
 * dialogs and checks both the dialog shown and the answer handed back. ModalAnswers replies in the
 * user's place and records each dialog's kind, texts, style and parent. One test closes a really
 * shown message dialog instead, and the last one starts from a plug-in library that asks its host
 * from its editor. That path needs the chooser installed before the request and withdrawn before
 * the fixture, which owns it, is gone.
 */
#include "document/UserQuestions.h"
#include "hosts/plugins/TestPluginControl.h"
#include "hosts/vst2/NodletVST.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/CloseRequests.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/ModalAnswers.h"
#include "widgets/plugins/vst2/VSTGui2.h"
#include "widgets/questions/ToolkitFileChooser.h"
#include "widgets/questions/ToolkitQuestions.h"

#include <dlfcn.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace tarvik::test {
namespace {

// The toolkit's dialogs behind the core's questions, answered through the
// modal-dialog hook as a user answers them.
class ToolkitQuestionsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        sample = folder.write("found.wav", "RIFF");
        // Both of one type: the dialog shows the first type's files.
        other = folder.write("other.wav", "RIFF");
    }
    // Members are constructed before SetUp runs, so the parent window is passed as a function that
    // reads frame when a question is asked, not as the pointer's value at construction.
    ToolkitQuestions questions{[this] { return static_cast<wxWindow*>(frame); }};
    ToolkitFileChooser chooser{[this] { return static_cast<wxWindow*>(frame); }};
    ScratchFolder folder;
    std::string sample, other;
};

TEST_F(ToolkitQuestionsTest, TheYesNoQuestionIsAMessageDialogOnTheWindow)
{
    for (const auto& [answer, yes] : {std::pair{wxID_YES, true}, std::pair{wxID_NO, false}}) {
        // A fresh recorder in each pass starts with an empty list, so exactly one entry means
        // exactly one dialog for this question.
        ModalAnswers dialogs;
        dialogs.answer(answer);
        EXPECT_EQ(questions.askYesNo("Cannot find some Mediapool files. Browse for them?", "Tarvik Nodlet"), yes);
        ASSERT_EQ(dialogs.seen.size(), 1u);
        const ModalAnswers::Seen& s = dialogs.seen[0];
        EXPECT_EQ(s.kind, ModalAnswers::Message);
        EXPECT_EQ(s.message, "Cannot find some Mediapool files. Browse for them?");
        EXPECT_EQ(s.caption, "Tarvik Nodlet");
        // Comparing against the full mask requires the Yes, No and question icon bits together and
        // ignores other style bits.
        EXPECT_EQ(s.style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
        EXPECT_TRUE(s.icon) << "the question shows no icon";
        EXPECT_EQ(s.parent, frame);
    }
}

// Shown for real and closed by the window manager, or by Escape: the
// question is answered No, as only the Yes button says Yes.
TEST_F(ToolkitQuestionsTest, ClosingTheYesNoQuestionAnswersNo)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        bool seen = false;
        // askYesNo blocks until the dialog ends, so everything done to the dialog has to be
        // prepared here beforehand and runs inside its modal loop.
        onNextDialog([&](wxDialog* dialog) {
            seen = true;
            ASSERT_TRUE(waitUntil([&] { return dialog->IsShownOnScreen(); }));
            pump(50);
            if (byEscape) {
                // A dialog handles Escape in its char hook event, so that event is sent straight
                // to it and the result does not hang on which control has the focus.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(escape);
            } else {
                askToClose(dialog);
            }
            // A dialog that stays open would keep askYesNo from returning. After a bounded wait it
            // is ended from here, so the run goes on.
            waitUntil([&] { return !dialog->IsModal(); }, 2000);
            if (dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
        });
        EXPECT_FALSE(questions.askYesNo("Cannot find some Mediapool files. Browse for them?", "Tarvik Nodlet"));
        // Without this, a question that answered No without showing a dialog would pass too.
        EXPECT_TRUE(seen);
    }
}

TEST_F(ToolkitQuestionsTest, TheLocateDialogOpensOneExistingFile)
{
    ModalAnswers dialogs;
    dialogs.answer(wxID_OK, {sample});
    std::string chosen;
    ASSERT_TRUE(questions.chooseFile("Locate media file: found.wav", folder.path(), "found.wav", chosen));
    EXPECT_EQ(chosen, sample);
    ASSERT_EQ(dialogs.seen.size(), 1u);
    const ModalAnswers::Seen& s = dialogs.seen[0];
    EXPECT_EQ(s.kind, ModalAnswers::File);
    EXPECT_EQ(s.name, "filedlg");
    EXPECT_EQ(s.message, "Locate media file: found.wav");
    EXPECT_EQ(s.file, "found.wav");
    EXPECT_EQ(s.wildcard, "");
    // The mask includes the save and multiple bits, so the comparison also proves that they are
    // not set.
    EXPECT_EQ(s.style & (wxFD_OPEN | wxFD_SAVE | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(s.parent, frame);

    dialogs.answer(wxID_CANCEL);
    // The earlier path is removed first, so an empty string afterwards shows that a cancelled
    // dialog wrote nothing into it.
    chosen.clear();
    EXPECT_FALSE(questions.chooseFile("Locate file found.wav", std::string(), "found.wav", chosen));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ToolkitQuestionsTest, APluginsRequestShowsTheDialogOfItsKind)
{
    // This file is not created: a save request has to accept a path that does not exist yet.
    const std::string saved = folder.path() + "/new.wav";
    // The folder chosen sits in the scratch folder, so the chooser lists a
    // folder of a few entries, not the whole of the temporary folder.
    const std::string samples = folder.path() + "/samples";
    std::filesystem::create_directory(samples);
    // One row per request kind: the answer given, which is also the list of paths expected back,
    // and the dialog, window name and style bits the kind has to lead to.
    struct Case {
        PluginFileChooser::Kind kind;
        std::vector<std::string> answer;
        ModalAnswers::Kind dialog;
        const char* name;
        long style;
    };
    const Case cases[] = {
        {PluginFileChooser::OpenFile, {sample}, ModalAnswers::File, "filedlg", wxFD_OPEN},
        {PluginFileChooser::SaveFile, {saved}, ModalAnswers::File, "filedlg", wxFD_SAVE},
        {PluginFileChooser::OpenFiles, {sample, other}, ModalAnswers::File, "filedlg", wxFD_OPEN | wxFD_MULTIPLE},
        {PluginFileChooser::ChooseFolder, {samples}, ModalAnswers::Folder, "wxDirCtrl", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" kind ") + std::to_string(c.kind));
        PluginFileChooser::Request request;
        request.kind = c.kind;
        request.title = "Load a sample";
        request.initialFolder = folder.path();
        request.types = {{"Wave", "wav"}, {"AIFF", "aif"}};
        ModalAnswers dialogs;
        dialogs.answer(wxID_OK, c.answer);
        std::vector<std::string> paths;
        ASSERT_TRUE(chooser.choose(request, paths));
        EXPECT_EQ(paths, c.answer);
        ASSERT_EQ(dialogs.seen.size(), 1u);
        const ModalAnswers::Seen& s = dialogs.seen[0];
        EXPECT_EQ(s.kind, c.dialog);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.message, "Load a sample");
        EXPECT_EQ(s.parent, frame);
        if (c.dialog == ModalAnswers::File) {
            // Each type turns into a description and a pattern, joined by bars: Wave with wav
            // gives "Wave (*.wav)|*.wav", and the AIFF pair follows after another bar.
            EXPECT_EQ(s.wildcard, "Wave (*.wav)|*.wav|AIFF (*.aif)|*.aif");
            EXPECT_EQ(s.folder, folder.path());
            EXPECT_EQ(s.file, "");
            EXPECT_EQ(s.style & (wxFD_OPEN | wxFD_SAVE | wxFD_MULTIPLE), c.style);
        } else {
            EXPECT_EQ(s.folder, "") << "a folder request starts nowhere in particular";
        }

        dialogs.answer(wxID_CANCEL);
        // The list still holds the accepted paths from above, so finding it empty shows that a
        // cancelled request clears it.
        EXPECT_FALSE(chooser.choose(request, paths));
        EXPECT_TRUE(paths.empty());
    }
}

// Gives access to the control block inside the test plug-in's library. Loading a library that is
// already loaded yields the same image, so a module loaded from this path shares the block. The
// handle is not closed, which keeps the returned reference valid.
TestPluginControl& fileRequestingPlugin()
{
    void* handle = dlopen(NODLET_TEST_VST, RTLD_NOW | RTLD_LOCAL);
    // An ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(handle, nullptr) << dlerror();
    return *reinterpret_cast<ControlProc>(dlsym(handle, "nodletTestPluginControl"))();
}

// The test plug-in's own "load" button: its editor asks the host while the
// window is open, and gets what the user chose in the dialog.
TEST_F(ToolkitQuestionsTest, APluginsEditorGetsTheFileChosenInTheDialog)
{
    TestPluginControl& control = fileRequestingPlugin();
    // The block keeps its values for as long as the library is loaded, so it is reset before use.
    // The editor flag is set before the module is created, because the effect must have an editor
    // by the time the window is opened.
    control.reset();
    control.flags |= vst2::effFlagsHasEditor;
    // The installed pointer is shared by the whole process while the chooser belongs to this
    // fixture, so it is taken out again at the end of the test.
    PluginFileChooser::install(&chooser);
    ModuleBench bench;
    auto& module = bench.load(new NodletVST("4242", "TestGain", "Test Vendor", NODLET_TEST_VST));
    module.showGUI(reinterpret_cast<WindowHandle*>(frame));
    auto* window = dynamic_cast<VSTGui2*>(module.pluginWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));

    const std::string chosen[2][2] = {{sample, ""}, {sample, other}};
    for (const int32_t command : {int32_t(vst2::kVstFileLoad), int32_t(vst2::kVstMultipleFilesLoad)}) {
        const auto& answer = chosen[command == vst2::kVstFileLoad ? 0 : 1];
        ModalAnswers dialogs;
        dialogs.answer(wxID_OK, command == vst2::kVstFileLoad ? std::vector<std::string>{answer[0]}
                                                               : std::vector<std::string>{answer[0], answer[1]});
        // The request is left in the block for the editor's next idle call. OnIdle runs that call,
        // the dialog is answered within it, and the results are ready when OnIdle returns.
        control.fileRequest = command;
        std::strcpy(control.fileRequestFolder, folder.path().c_str());
        module.OnIdle(1000.0 / 60.0);
        // The request reads -1 once the editor has taken it up, which tells a refused request from
        // one that was never made.
        EXPECT_EQ(control.fileRequest, -1) << "the editor asked";
        EXPECT_EQ(control.fileAnswer, 1);
        // The count has to be right before the paths are read, since the second entry is looked at
        // only for the multiple request.
        ASSERT_EQ(control.chosenCount, command == vst2::kVstFileLoad ? 1 : 2);
        EXPECT_STREQ(control.chosenPaths[0], answer[0].c_str());
        if (command == vst2::kVstMultipleFilesLoad) {
            EXPECT_STREQ(control.chosenPaths[1], answer[1].c_str());
        }
        ASSERT_EQ(dialogs.seen.size(), 1u);
        EXPECT_EQ(dialogs.seen[0].wildcard, "Wave (*.wav)|*.wav|AIFF (*.aif)|*.aif");
        EXPECT_EQ(dialogs.seen[0].folder, folder.path());
    }
    ModalAnswers dialogs;
    dialogs.answer(wxID_CANCEL);
    control.fileRequest = vst2::kVstDirectorySelect;
    module.OnIdle(1000.0 / 60.0);
    // The passes before left 1 here, so 0 comes from this cancelled folder request.
    EXPECT_EQ(control.fileAnswer, 0) << "cancelled";
    PluginFileChooser::install(nullptr);
}

} // namespace
} // namespace tarvik::test
