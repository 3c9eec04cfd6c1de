#include "document/media/MediaPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "files/midi/MIDIFile.h"
#include "support/ParameterTestSupport.h"
#include "model/parameters/Parameter.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/recorders/MIDIFilePlayerGUI.h"

#include <wx/slider.h>

#include <cstdio>
#include <string>

namespace tarvik::test {
namespace midi_file_player_gui_test {

using MFP = MIDIFilePlayer;
using GUI = MIDIFilePlayerGUI;

// A format 0 file of one note and 4 quarter notes.
std::string writeMIDI(const std::string& path)
{
    const unsigned char smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k',
                                 0, 0, 0, 13, 0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(smf, 1, sizeof smf, out);
    std::fclose(out);
    return path;
}

class MIDIFilePlayerWindow : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        MediaPool::destroy();
    }
    GUI* open(MFP& player)
    {
        auto* panel = new GUI(player, frame);
        EXPECT_TRUE(showInFrame(panel));
        return panel;
    }
    MediaPool* pool = nullptr;
    ScratchFolder folder;
    LogCapture log;
};

// The window without a file, then with one chosen: the transport follows
// the file state on the idle tick, play and stop drive the module, and the
// speed field takes only speeds in range.
TEST_F(MIDIFilePlayerWindow, TransportAndSpeed)
{
    ModuleBench bench(48000, 256);
    MFP& player = bench.load(new MFP(1));
    GUI* panel = open(player);
    EXPECT_FALSE(panel->control(GUI::Play)->IsEnabled());
    EXPECT_EQ(static_cast<StaticText*>(panel->control(GUI::Info))->GetLabel(), "no info yet");

    pool->loadFile(writeMIDI(folder / "song.mid"));
    auto* choice = static_cast<Choice*>(panel->control(GUI::File));
    ASSERT_EQ(choice->GetCount(), 2u);
    choice->SetSelection(1);
    wxCommandEvent select(wxEVT_CHOICE, panel->idOf(GUI::File));
    select.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(select);
    ASSERT_TRUE(player.hasFile());
    panel->guiIdle(10);
    EXPECT_TRUE(panel->control(GUI::Play)->IsEnabled());
    EXPECT_FALSE(panel->control(GUI::Stop)->IsEnabled());
    EXPECT_NE(static_cast<StaticText*>(panel->control(GUI::Info))->GetLabel().Find("trks:1"), wxNOT_FOUND);

    click(panel->control(GUI::Play));
    ASSERT_TRUE(waitUntil([&] { return panel->lastStatus() == "Playing"; }));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(panel->control(GUI::Stop)->IsEnabled());
    click(panel->control(GUI::Stop));
    ASSERT_TRUE(waitUntil([&] { return panel->lastStatus() == "Stopped"; }));
    EXPECT_FALSE(player.isPlaying());

    auto* speedText = static_cast<TextBox*>(panel->control(GUI::SpeedText));
    auto* speedSlider = static_cast<wxSlider*>(panel->control(GUI::SpeedSlider));
    EXPECT_EQ(speedSlider->GetValue(), 7);
    for (const char* refused : {"40", "abc", "0"}) {
        speedText->ChangeValue(refused);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, panel->idOf(GUI::SpeedText));
        speedText->GetEventHandler()->ProcessEvent(enter);
        EXPECT_DOUBLE_EQ(bench.parameter(MFP::Speed), 1.0) << refused;
    }
    speedText->ChangeValue("0.5");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, panel->idOf(GUI::SpeedText));
    speedText->GetEventHandler()->ProcessEvent(enter);
    EXPECT_DOUBLE_EQ(bench.parameter(MFP::Speed), 0.5);
    EXPECT_EQ(speedSlider->GetValue(), 3);
    screenshot(frame, "midi-file-player");
}

// Dropped files enter the pool; the first new MIDI file in text order (by
// extension, in any case, and read as MIDI) becomes the player's file. A
// name that only contains ".mid", or a file already pooled, is not taken.
TEST_F(MIDIFilePlayerWindow, DropTakesNewMIDIFilesByExtensionAndKind)
{
    ModuleBench bench(48000, 256);
    MFP& player = bench.load(new MFP(1));
    GUI* panel = open(player);
    const std::string b = writeMIDI(folder / "b.MID");
    const std::string a = writeMIDI(folder / "a.midi");
    EXPECT_EQ(dragFiles({b, a}, panel), wxDragCopy);
    ASSERT_TRUE(waitUntil([&] { return player.hasFile(); }));
    EXPECT_EQ(player.file()->path, a);
    EXPECT_EQ(static_cast<Choice*>(panel->control(GUI::File))->GetStringSelection(), "a.midi");

    MediaPool::destroy();
    pool = MediaPool::instance();
    ModuleBench other(48000, 256);
    MFP& second = other.load(new MFP(1));
    GUI* fresh = new GUI(second, frame);
    // An audio file, though ".mid" is in its name: it enters the pool as
    // audio and is not taken for the player.
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    const std::string wave = folder / "take.mid.wav";
    {
        PxAudioFile file(wave);
        ASSERT_TRUE(file.openForWrite(48000, 16, 1, 0));
        const float samples[64] = {};
        ASSERT_TRUE(file.write(samples, 64));
        ASSERT_TRUE(file.closeHandle());
    }
    EXPECT_FALSE(fresh->dropFiles({wave}));
    EXPECT_EQ(pool->getRefCount(wave), 0);
    EXPECT_FALSE(second.hasFile());
    EXPECT_EQ(textOf(second.getParameter(MFP::FileChoice)), MFP::kNone);
    EXPECT_TRUE(fresh->dropFiles({b}));
    EXPECT_EQ(second.file()->path, b);
    // Dropped again: already pooled, nothing new is selected.
    EXPECT_FALSE(fresh->dropFiles({b}));
    fresh->Destroy();
}

} // namespace midi_file_player_gui_test
} // namespace tarvik::test
