#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewFrame.h"

#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"

#include <wx/uiaction.h>

#include <cstdlib>
#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

class Owner : public WaveViewParent {
public:
    void selectionChanged(WaveViewBase* view, int64_t first, int64_t last) override
    {
        from = view;
        selections.push_back({first, last});
    }
    void waveViewDestroyed(WaveViewBase* view) override
    {
        destroyed.push_back(view);
    }
    WaveViewBase* from = nullptr;
    std::vector<std::pair<int64_t, int64_t>> selections;
    std::vector<WaveViewBase*> destroyed;
};

using WaveViewTest = GuiTest;

// A stereo file made by sox opens in a wave view frame; Shift-drawn
// selections are reported in frames, keys zoom, and closing the frame tells
// the owner once.
TEST_F(WaveViewTest, WaveViewOfARealFileZoomsSelectsAndCloses)
{
    tarvik::test::ScratchFolder folder;
    const std::string path = folder.path() + "/tones.wav";
    const std::string command = "sox -n -r 48000 -c 2 -b 16 '" + path +
                                "' synth 1 sine 220 sine 330 tremolo 3 80 fade 0 1 0.3 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Debian's libsndfile reads it, as in the program.
    RUVO::Factory::destroy();
    struct FactoryGone {
        ~FactoryGone() { RUVO::Factory::destroy(); }
    } factoryGone;
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    PxAudioFile file(path);
    ASSERT_EQ(file.load(), PxAudioFile::Loaded);
    ASSERT_EQ(file.getNumFrames(), 48000u);

    Owner owner;
    auto* window = new WaveViewFrame(frame, &owner, wxPoint(40, 40), wxSize(820, 320), "tones.wav", true);
    WaveView* view = window->view;
    TLLayerWave& layer = view->waveLayer();
    layer.setDataProvider(&file);
    layer.selectionStart = 0.25;
    layer.selectionEnd = 0.4;
    window->Show();
    ASSERT_TRUE(waitUntil([&] { return view->IsShownOnScreen(); }));
    pump(200);
    EXPECT_EQ(layer.channelCount(), 2u);
    EXPECT_EQ(file.getUseCount(0), 1);

    // '-' three times: 256 samples per pixel, the whole second in view.
    for (int i = 0; i < 3; ++i)
        key(view, '-');
    ASSERT_TRUE(waitUntil([&] { return layer.samplesPerPixel == 256; }));
    pump(100);
    EXPECT_FALSE(layer.line(0).empty());

    // A Shift drag from x 105 to 305 would select frames 26880 to 78080 at 256
    // per pixel: the selection stops at the file's last frame.
    wxUIActionSimulator sim;
    mouseMove(view, wxPoint(105, 100));
    sim.KeyDown(WXK_SHIFT);
    pump(50);
    mouseDown(view, wxPoint(105, 100));
    mouseMove(view, wxPoint(200, 100));
    mouseMove(view, wxPoint(305, 100));
    mouseUp(view, wxPoint(305, 100));
    sim.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(waitUntil([&] { return !owner.selections.empty() && !layer.isDragging(); }));
    EXPECT_EQ(owner.from, static_cast<WaveViewBase*>(view));
    EXPECT_NEAR(owner.selections.back().first, 105 * 256, 256);
    EXPECT_EQ(owner.selections.back().second, 47999);
    pump(150);
    EXPECT_FALSE(screenshot(window, "wave-view").empty());

    window->Close();
    ASSERT_TRUE(waitUntil([&] { return !owner.destroyed.empty(); }));
    pump(50);
    ASSERT_EQ(owner.destroyed.size(), 1u);
    EXPECT_EQ(owner.destroyed[0], static_cast<WaveViewBase*>(view));
    EXPECT_EQ(file.getUseCount(0), 0);
}

} // namespace
