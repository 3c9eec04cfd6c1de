#include "document/media/MediaPool.h"
#include "files/HeaderBuilder.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/shaping/LookupTable.h"
#include "support/ModuleBench.h"
#include "support/RealMediaPool.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/parameter/ParameterPopup.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/graphs/GraphGUI2.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WheelNotch.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/statusbr.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// The table editors inside their module windows, with a media pool that
// loads real audio files.
class GraphEditorWindowsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(test::openRealMediaPool());
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        test::closeRealMediaPool();
    }

    template <class Panel>
    Panel* open(Nodlet& module)
    {
        module.showGUI(ModuleWindow::handleOf(frame));
        window = dynamic_cast<ModuleWindow*>(module.getWindow());
        auto* panel = window ? dynamic_cast<Panel*>(window->getPanel()) : nullptr;
        if (panel)
            waitUntil([&] { return panel->IsShownOnScreen(); });
        return panel;
    }

    // Presses the button and answers the file dialog it opens with the
    // file; true when the dialog came up and took it. The toolkit's native
    // file dialog is no top-level window of its own, so the modal hook
    // catches it as it opens.
    static bool selectFile(PButton* button, const std::string& path)
    {
        struct Catch : wxModalDialogHook {
            int Enter(wxDialog* dialog) override
            {
                if (!files)
                    files = dynamic_cast<wxFileDialog*>(dialog);
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
            wxFileDialog* files = nullptr;
        } hook;
        hook.Register();
        bool answered = false;
        wxTimer watcher;
        watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!hook.files || !hook.files->IsModal())
                return;
            watcher.Stop();
            const wxString wanted = wxString::FromUTF8(path);
            hook.files->SetPath(wanted);
            wxArrayString chosen;
            answered = waitUntil([&] {
                hook.files->GetPaths(chosen);
                return chosen.size() == 1 && chosen[0] == wanted;
            });
            hook.files->EndModal(answered ? wxID_OK : wxID_CANCEL);
        });
        watcher.Start(20);
        click(button);
        const bool done = waitUntil([&] { return answered; });
        hook.Unregister();
        return done;
    }

    // The labels of the tool bar's buttons, in their order on the bar.
    static std::vector<std::pair<int, std::string>> barButtons(PToolBar* bar)
    {
        std::vector<std::pair<int, std::string>> out;
        for (wxSizerItem* item : bar->GetSizer()->GetChildren())
            if (auto* button = dynamic_cast<PButton*>(item->GetWindow()))
                out.emplace_back(button->GetId(), button->GetLabel().utf8_string());
        return out;
    }

    std::string wav(const std::string& name) { return folder.write(name, test::makeWav(1, 44100, test::ramp(1, 64))); }

    test::ScratchFolder folder;
    ModuleWindow* window = nullptr;
};

double valueOf(Nodlet& module, int id)
{
    double v = 0;
    module.getParameter(id)->getValue(v);
    return v;
}

// "Select file(s)" sits after the audio-file choice and loads the chosen
// file into the pool, whose notice brings it to the choice; the clipboard
// buttons stand on the module window's bar, "From Clipboard" first, and
// copy the table both ways.
TEST_F(GraphEditorWindowsTest, LookupTableEditorLoadsFilesAndCopiesThroughTheToolBar)
{
    test::ModuleBench bench(48000, 64);
    auto& table = bench.load(new LookupTable(512));
    auto* panel = open<GraphGUI>(table);
    ASSERT_NE(panel, nullptr);
    const int c = panel->firstControlId();

    auto* select = dynamic_cast<PButton*>(panel->FindWindow(c + 3));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetLabel(), "Select file(s)");
    ASSERT_EQ(panel->audioFileChoice()->GetId(), c + 2);
    EXPECT_LT(panel->audioFileChoice()->GetRect().GetRight(), select->GetRect().GetLeft());
    const std::string fresh = wav("fresh.wav");
    ASSERT_TRUE(selectFile(select, fresh));
    EXPECT_NE(MediaPool::instance()->findFileByName("fresh.wav"), nullptr);
    // Only the pool's notice has run (no window tick): the name is there.
    EXPECT_NE(panel->audioFileChoice()->FindString("fresh.wav", true), wxNOT_FOUND);
    EXPECT_EQ(panel->audioFileChoice()->GetCount(), 2u);

    // Neither clipboard button is in the panel; both are on the bar.
    EXPECT_EQ(panel->FindWindow(c + 4), nullptr);
    EXPECT_EQ(panel->FindWindow(c + 5), nullptr);
    PToolBar* bar = window->getToolsBar();
    std::vector<std::pair<int, std::string>> buttons = barButtons(bar);
    ASSERT_GE(buttons.size(), 3u);
    buttons.erase(buttons.begin(), buttons.end() - 2);
    EXPECT_EQ(buttons, (std::vector<std::pair<int, std::string>>{{c + 5, "From Clipboard"}, {c + 4, "To Clipboard"}}));

    // "To Clipboard" puts the table's text there.
    for (int i = 0; i < 512; ++i)
        table.setParameterDouble(table.getParameter(i), i == 1 ? 0.5 : 0.0);
    click(bar->FindWindow(c + 4));
    std::string copied;
    ASSERT_TRUE(waitUntil([&] {
        wxTextDataObject data;
        if (wxTheClipboard->Open()) {
            if (wxTheClipboard->GetData(data))
                copied = data.GetText().utf8_string();
            wxTheClipboard->Close();
        }
        return !copied.empty();
    }));
    EXPECT_EQ(copied, panel->tableText());
    EXPECT_EQ(copied.substr(0, 13), "0.0;0.500000;");

    // "From Clipboard" sets the points the text names by position.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("0.25;;-0.5;"));
    wxTheClipboard->Close();
    click(bar->FindWindow(c + 5));
    ASSERT_TRUE(waitUntil([&] { return valueOf(table, 0) == 0.25; }));
    EXPECT_DOUBLE_EQ(valueOf(table, 1), 0.5);
    EXPECT_DOUBLE_EQ(valueOf(table, 2), -0.5);

    // A point changed elsewhere shows in the status line with the redraw.
    panel->parametersChanged({2, 7});
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0).Left(8), "Point 7:");
    pump(200);
    EXPECT_FALSE(screenshot(window, "lookup-table-editor-window").empty());
}

// The FIR-table editor: "Select file(s)" where the grid had a gap, the
// length as the program's slider (parameter menu, wheel) and the fade box
// as the program's check box.
TEST_F(GraphEditorWindowsTest, FirTableEditorBuildsItsControlsAsTheProgramsOwn)
{
    test::ModuleBench bench(48000, 64);
    auto& fir = bench.load(new FIRTable());
    auto* panel = open<GraphGUI2>(fir);
    ASSERT_NE(panel, nullptr);
    const int c = panel->lengthBox()->GetId() - 4;
    auto* files = dynamic_cast<Choice*>(panel->FindWindow(c + 1));
    ASSERT_NE(files, nullptr);

    auto* select = dynamic_cast<PButton*>(panel->FindWindow(c + 2));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetLabel(), "Select file(s)");
    const std::string fresh = wav("impulse.wav");
    ASSERT_TRUE(selectFile(select, fresh));
    EXPECT_NE(files->FindString("impulse.wav", true), wxNOT_FOUND);

    // The slider answers the length parameter: its menu, and the wheel
    // steps it by 5 positions and sets the length.
    auto* slider = dynamic_cast<Slider*>(panel->FindWindow(c + 3));
    ASSERT_NE(slider, nullptr);
    Parameter* length = fir.getParameter(FIRTable::kLengthId);
    ASSERT_EQ(slider->listener, static_cast<ControlListener*>(panel));
    EXPECT_EQ(slider->listener->getControlParameter(c + 3), length);
    EXPECT_FALSE(ParameterPopup::items(slider, slider->listener, ParameterPopup::Ids::Slider).empty());
    length->setValue(1);
    panel->parametersChanged({FIRTable::kLengthId});
    ASSERT_EQ(slider->GetValue(), 0);
    test::wheelNotchUp(slider);
    EXPECT_EQ(slider->GetValue(), 5);
    int points = 0;
    length->getValue(points);
    EXPECT_GT(points, 1);
    EXPECT_NEAR(length->getNormalizedValue(), 5 / 255.0, 1.0 / 4095);
    std::string shown;
    length->getValueText(shown);
    EXPECT_EQ(panel->lengthBox()->GetValue().utf8_string(), shown);

    // The fade box: the program's check box, no label, a click sets the
    // parameter; its listener stands for no parameter.
    auto* fade = dynamic_cast<CheckBox*>(panel->FindWindow(c + 5));
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->GetLabel().empty());
    EXPECT_EQ(fade->listener, static_cast<ControlListener*>(panel));
    EXPECT_EQ(fade->listener->getControlParameter(c + 5), nullptr);
    bool wasOn = false;
    fir.getParameter(FIRTable::kFadeId)->getValue(wasOn);
    click(fade);
    ASSERT_TRUE(waitUntil([&] {
        bool on = wasOn;
        fir.getParameter(FIRTable::kFadeId)->getValue(on);
        return on != wasOn;
    }));
    EXPECT_EQ(fade->GetValue(), !wasOn);
    pump(200);
    EXPECT_FALSE(screenshot(window, "fir-table-editor-window").empty());
}

// A file chosen in the editor sets the length to its frames: the slider's
// thumb and the box follow at once, as they follow a length set by hand.
TEST_F(GraphEditorWindowsTest, FirTableLengthSliderFollowsTheLengthAFileSets)
{
    test::ModuleBench bench(48000, 64);
    auto& fir = bench.load(new FIRTable());
    auto* panel = open<GraphGUI2>(fir);
    ASSERT_NE(panel, nullptr);
    const int c = panel->lengthBox()->GetId() - 4;
    auto* files = dynamic_cast<Choice*>(panel->FindWindow(c + 1));
    auto* select = dynamic_cast<PButton*>(panel->FindWindow(c + 2));
    Slider* slider = panel->lengthSlider();
    ASSERT_TRUE(files && select);
    Parameter* length = fir.getParameter(FIRTable::kLengthId);
    ASSERT_EQ(slider->GetValue(), 255);

    auto choose = [&](const wxString& name) {
        ASSERT_TRUE(files->SetStringSelection(name));
        wxCommandEvent chosen(wxEVT_CHOICE, files->GetId());
        chosen.SetEventObject(files);
        chosen.SetInt(files->GetSelection());
        chosen.SetString(name);
        files->GetEventHandler()->ProcessEvent(chosen);
        pump(50);
        // The program's GUI tick hands the window's changes to the panel.
        window->OnIdle(16);
    };
    // Chosen from the list once "Select file(s)" brought it there, and
    // again after another file and another length.
    ASSERT_TRUE(selectFile(select, wav("short.wav")));
    ASSERT_TRUE(selectFile(select, folder.write("long.wav", test::makeWav(1, 44100, test::ramp(1, 8000)))));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            choose("long.wav");
            ASSERT_EQ(slider->GetValue(), 255);
        }
        choose("short.wav");
        int points = 0;
        length->getValue(points);
        ASSERT_EQ(points, 64);
        EXPECT_EQ(slider->GetValue(), slider->positionOf(length->getNormalizedValue()));
        EXPECT_LT(slider->GetValue(), 255);
        EXPECT_EQ(panel->lengthBox()->GetValue(), "64");
    }
}

} // namespace
} // namespace tarvik
