#include "modules/players/StreamerRig.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/players/AudioFileStreamerGUI.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace tarvik::test {
namespace audio_file_player_window_test {

using AudioFilePlayerWindowTest = GuiTest;
using P = AudioFileStreamer;

std::string label(wxWindow* w)
{
    return w->GetLabel().utf8_string();
}

// A 90-minute file: the time shows elapsed / total, the thumb dragged to
// the middle shows 45 minutes without seeking, its release seeks there; the
// transport is enabled on the idle tick after a file arrives; drops take
// the first path only, and only an audio file.
TEST_F(AudioFilePlayerWindowTest, TimeSliderTransportAndDrops)
{
    StreamerRig rig(2, 256);
    const std::string long16 = rig.file("ninety minutes.wav", {std::vector<float>(5400 * 1000, 0.01f)}, 1000);
    const std::string other = rig.file("other.wav", {std::vector<float>(4410, 0.1f)});
    const std::string notAudio = rig.files.folder / "notes.wav.txt";
    std::ofstream(notAudio) << "not audio";

    auto* panel = new AudioFileStreamerGUI(rig.player, frame);
    frame->SetClientSize(panel->GetBestSize());
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    EXPECT_EQ(label(panel->fileLabel()), "No file loaded");
    EXPECT_EQ(label(panel->timeLabel()), "00:00:00 / 00:00:00");
    panel->guiIdle(16);
    EXPECT_FALSE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());
    EXPECT_FALSE(panel->slider()->IsEnabled());

    // A drop of a text file changes nothing; of three audio files sets the first.
    AudioFileStreamerDropTarget target(*panel);
    wxArrayString names;
    names.Add(wxString::FromUTF8(notAudio));
    EXPECT_TRUE(target.OnDropFiles(0, 0, names));
    EXPECT_EQ(rig.player.getParameter(P::AudioFile)->getStringValue(), "");
    names.Clear();
    for (const std::string& path : {long16, other, other})
        names.Add(wxString::FromUTF8(path));
    EXPECT_TRUE(target.OnDropFiles(0, 0, names));
    EXPECT_EQ(rig.player.getParameter(P::AudioFile)->getStringValue(), long16);
    rig.bench.runModuleCommands();
    ASSERT_NE(rig.player.getReader(), nullptr);
    panel->parametersChanged({P::AudioFile});
    EXPECT_EQ(label(panel->fileLabel()), "File: ninety minutes.wav");
    panel->guiIdle(16);
    EXPECT_EQ(label(panel->timeLabel()), "00:00:00 / 01:30:00");
    panel->guiIdle(16);
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::Begin)->IsEnabled());
    EXPECT_FALSE(panel->button(AudioFileStreamerGUI::Stop)->IsEnabled());
    EXPECT_TRUE(panel->slider()->IsEnabled());

    // Dragging follows without seeking; the release seeks once.
    panel->slider()->SetValue(500);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, panel->slider()->GetId(), 500);
    panel->slider()->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(label(panel->timeLabel()), "00:45:00 / 01:30:00");
    EXPECT_EQ(rig.player.getPosition(), 0u);
    wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, panel->slider()->GetId(), 500);
    panel->slider()->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(rig.player.getPosition(), 2700000u);
    // The panel's own slider moves never seek.
    panel->showPosition(1000);
    EXPECT_EQ(rig.player.getPosition(), 2700000u);
    EXPECT_EQ(label(panel->timeLabel()), "00:00:01 / 01:30:00");
    screenshot(frame, "audio-file-player");

    // Play, loop and back to the start go through the parameters.
    click(panel->button(AudioFileStreamerGUI::PlayButton));
    ASSERT_TRUE(waitUntil([&] { return rig.player.isPlaying(); }));
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::Stop)->IsEnabled());
    EXPECT_EQ(panel->lastStatus(), "Playing");
    click(panel->loopBox());
    ASSERT_TRUE(waitUntil([&] { return rig.bench.parameter(P::LoopMode) == 1; }));
    click(panel->button(AudioFileStreamerGUI::Begin));
    ASSERT_TRUE(waitUntil([&] { return rig.player.getPosition() == 0; }));
    click(panel->button(AudioFileStreamerGUI::Stop));
    ASSERT_TRUE(waitUntil([&] { return !rig.player.isPlaying(); }));
    EXPECT_EQ(panel->lastStatus(), "Stopped");
}

// As in a new player window: the file comes from the panel itself (the
// open dialog or a drop), no parameter notice comes back to it, and the
// module opens the file later on its command queue.
TEST_F(AudioFilePlayerWindowTest, TheTransportWakesUpForAFileThePanelChoseItself)
{
    StreamerRig rig(2, 256);
    const std::string take = rig.file("take.wav", {std::vector<float>(4410, 0.1f)});
    auto* panel = new AudioFileStreamerGUI(rig.player, frame);
    frame->SetClientSize(panel->GetBestSize());
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    panel->guiIdle(16);
    ASSERT_FALSE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());
    ASSERT_TRUE(panel->dropFiles({take}));
    panel->guiIdle(16);  // not open yet
    rig.bench.runModuleCommands();
    ASSERT_NE(rig.player.getReader(), nullptr);
    panel->guiIdle(16);
    panel->guiIdle(16);
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::Begin)->IsEnabled());
    EXPECT_EQ(label(panel->fileLabel()), "File: take.wav");
}

// A file that plays to its end stops the player at frame 0: the next idle
// tick shows the start again and leaves the transport ready to play.
TEST_F(AudioFilePlayerWindowTest, TheEndOfTheFileShowsTheStartAgain)
{
    StreamerRig rig(1, 256);
    const std::string take = rig.file("two seconds.wav", {std::vector<float>(2000, 0.1f)}, 1000);
    auto* panel = new AudioFileStreamerGUI(rig.player, frame);
    ASSERT_TRUE(showInFrame(panel));
    ASSERT_TRUE(panel->dropFiles({take}));
    rig.bench.runModuleCommands();
    ASSERT_NE(rig.player.getReader(), nullptr);
    panel->guiIdle(16);
    panel->guiIdle(16);
    click(panel->button(AudioFileStreamerGUI::PlayButton));
    ASSERT_TRUE(waitUntil([&] { return rig.player.isPlaying(); }));

    // Past the first second the once-a-second refresh shows the position.
    while (rig.player.isPlaying() && rig.player.getPosition() < 1200)
        rig.render(1);
    ASSERT_TRUE(rig.player.isPlaying());
    panel->guiIdle(960);
    ASSERT_EQ(label(panel->timeLabel()), "00:00:01 / 00:00:02");
    ASSERT_GT(panel->slider()->GetValue(), 500);

    for (int block = 0; block < 2000 && rig.player.isPlaying(); ++block)
        rig.render(1);
    ASSERT_FALSE(rig.player.isPlaying());
    rig.bench.runModuleCommands();
    panel->parametersChanged({P::Play});
    panel->guiIdle(16);
    EXPECT_EQ(label(panel->timeLabel()), "00:00:00 / 00:00:02");
    EXPECT_EQ(panel->slider()->GetValue(), 0);
    EXPECT_TRUE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());
    EXPECT_FALSE(panel->button(AudioFileStreamerGUI::Stop)->IsEnabled());
    EXPECT_TRUE(panel->slider()->IsEnabled());
    screenshot(frame, "audio-file-player-ended");
}

// A new file that the player cannot open leaves it without any file: the
// next idle ticks take the transport away again, as for a window opened
// without a file.
TEST_F(AudioFilePlayerWindowTest, AFileThatFailsToOpenDisablesTheTransport)
{
    LogCapture quiet;
    StreamerRig rig(1, 256);
    const std::string take = rig.file("take.wav", {std::vector<float>(4410, 0.1f)});
    const std::string broken = rig.files.folder / "broken.wav";
    std::ofstream(broken) << "not audio at all";
    auto* panel = new AudioFileStreamerGUI(rig.player, frame);
    ASSERT_TRUE(showInFrame(panel));
    ASSERT_TRUE(panel->dropFiles({take}));
    rig.bench.runModuleCommands();
    panel->guiIdle(16);
    panel->guiIdle(16);
    ASSERT_TRUE(panel->button(AudioFileStreamerGUI::PlayButton)->IsEnabled());

    ASSERT_TRUE(panel->dropFiles({broken}));
    rig.bench.runModuleCommands();
    ASSERT_EQ(rig.player.getReader(), nullptr);
    panel->parametersChanged({P::AudioFile});
    panel->guiIdle(16);
    panel->guiIdle(16);
    EXPECT_EQ(label(panel->fileLabel()), "No file loaded");
    EXPECT_EQ(label(panel->timeLabel()), "00:00:00 / 00:00:00");
    for (const auto control : {AudioFileStreamerGUI::Begin, AudioFileStreamerGUI::PlayButton, AudioFileStreamerGUI::Stop})
        EXPECT_FALSE(panel->button(control)->IsEnabled()) << control;
    EXPECT_FALSE(panel->slider()->IsEnabled());
}

TEST(AudioFilePlayerOpenFilter, IsWholePairsWithOrWithoutPoolFormats)
{
    const std::string filter = playerOpenWildcard();
    EXPECT_EQ(filter.rfind("All Files|*.*", 0), 0u) << filter;
    EXPECT_NE(filter.back(), '|') << filter;
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|') % 2, 1) << filter;
}

TEST(AudioFilePlayerTimes, HoursMinutesSeconds)
{
    const struct {
        uint64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {5400, "01:30:00"}, {3599, "00:59:59"}, {100 * 3600 + 61, "100:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(playerTimeText(c.seconds), c.text);
}

} // namespace audio_file_player_window_test
} // namespace tarvik::test
