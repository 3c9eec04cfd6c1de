#include "modules/monitors/WaveViewer.h"

#include "files/provider/AudioDataProviderListener.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvik::wave_viewer_test {

using test::ModuleBench;

// Counts the view's notifications: kind 0 then kind 1 per change.
struct ViewProbe : AudioDataProviderListener {
    void dataProviderChanged(const AudioDataEvent& event) override { kinds.push_back(event.kind); }
    int changes() const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), 1)); }
    std::vector<int32_t> kinds;
};

std::vector<Sample> ramp(size_t n, double from = 1)
{
    std::vector<Sample> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = Sample(from + double(k));
    return v;
}

void setSize(ModuleBench& bench, double ms)
{
    bench.setParameter(WaveViewer::SizeMs, ms);
    bench.runIdle();  // the size takes effect on the next idle pass
}

TEST(WaveViewer, PinsAndIdentity)
{
    WaveViewer ring(4, false);
    EXPECT_EQ(ring.getTypeId(), "com.tarvik.WaveViewer_4");
    EXPECT_EQ(ring.getNumInputs(SignalSample), 4u);
    EXPECT_EQ(ring.getNumOutputs(SignalSample), 4u);
    EXPECT_EQ(ring.getFlags(), 108);
    ModuleBench bench;
    WaveViewer& basic = bench.load(new WaveViewer(2, true));
    EXPECT_EQ(basic.getTypeId(), "com.tarvik.BasicWaveViewer_2");
    EXPECT_EQ(basic.getConnectors(Nodlet::Inputs)[2].name, "Capture Gate");
    EXPECT_EQ(basic.getConnectors(Nodlet::Inputs)[3].name, "Clear Contents Trigger");
}

// 1000 ms at 44100 Hz hold 44100 frames; 66150 samples later the write
// position is 22050 and the buffer holds the last 44100 in ring order. A
// 512 block into a 10 ms ring (441 frames) leaves the position at 71 with
// frames 0..70 holding the block's last 71 samples. The signal passes.
TEST(WaveViewer, RingCaptureKeepsTheLatestStretch)
{
    ModuleBench bench(44100, 256);
    WaveViewer& w = bench.load(new WaveViewer(1, false));
    EXPECT_EQ(w.frames(), 44100u);
    bench.setInput(0, ramp(66304));
    bench.runBlocks(259);  // 66304 samples
    EXPECT_EQ(w.writePosition(), 66304u % 44100u);
    EXPECT_EQ(w.channelData(0)[0], Sample(44101));
    EXPECT_EQ(w.channelData(0)[22203], Sample(66304));
    EXPECT_EQ(w.channelData(0)[22204], Sample(22205));
    EXPECT_EQ(bench.output(0)[1000], Sample(1001));

    ModuleBench small(44100, 512);
    WaveViewer& s = small.load(new WaveViewer(2, false));
    setSize(small, 10);
    ASSERT_EQ(s.frames(), 441u);
    small.setInput(1, ramp(512));
    small.runBlocks(1);
    EXPECT_EQ(s.writePosition(), 71u);
    EXPECT_EQ(s.channelData(1)[0], Sample(442));
    EXPECT_EQ(s.channelData(1)[70], Sample(512));
    EXPECT_EQ(s.channelData(1)[71], Sample(72));
}

// Shrinking keeps the memory (the old samples come back when the size grows
// within it); growing past the allocation reallocates zeroed; a size out of
// range goes back to the size of the last allocation.
TEST(WaveViewer, ResizesOnTheIdlePassAndKeepsItsMemory)
{
    ModuleBench bench(48000, 64);
    WaveViewer& w = bench.load(new WaveViewer(1, false));
    bench.setInputConstant(0, 0.5);
    bench.runBlocks(10);
    bench.setParameter(WaveViewer::SizeMs, 5);
    EXPECT_EQ(w.frames(), 48000u) << "not before the idle pass";
    bench.runIdle();
    EXPECT_EQ(w.frames(), 240u);
    setSize(bench, 1000);
    EXPECT_EQ(w.frames(), 48000u);
    EXPECT_EQ(w.channelData(0)[600], Sample(0.5)) << "the old samples are back";
    setSize(bench, 2000);
    EXPECT_EQ(w.frames(), 96000u);
    EXPECT_EQ(w.channelData(0)[600], Sample(0)) << "a new allocation is zeroed";
    EXPECT_EQ(w.capacityMs(), 2000);
    const Sample* memory = w.channelData(0);
    setSize(bench, 100);
    Parameter* size = w.getParameter(WaveViewer::SizeMs);
    size->setValue(400000.0);
    w.parameterChanged(WaveViewer::SizeMs, size);
    double v = 0;
    size->getValue(v);
    EXPECT_EQ(v, 2000) << "back to the last allocation, not to 100, before the idle pass";
    bench.runIdle();
    EXPECT_EQ(w.frames(), 96000u) << "the buffer has the size the parameter shows";
    EXPECT_EQ(w.channelData(0), memory) << "within its memory";
}

// The basic viewer writes only while the gate is exactly 1, from frame 0
// each time it opens (twice in one block too), and wraps at the end; a
// clear trigger empties the buffer on a pass with nothing else to do. A
// block without writing keeps an unseen new-data mark.
TEST(WaveViewer, GateRestartsClearEmptiesAndMarksStay)
{
    ModuleBench bench(44100, 16);
    WaveViewer& w = bench.load(new WaveViewer(1, true));
    setSize(bench, 0.23);  // 10 frames
    ASSERT_EQ(w.frames(), 10u);
    ViewProbe probe;
    w.provider()->addListener(&probe);

    std::vector<Sample> gate(64, 0.0);
    for (size_t k : {2, 3, 4, 8, 9})
        gate[k] = 1.0;
    for (size_t k = 36; k < 50; ++k)
        gate[k] = 1.0;
    gate[52] = 0.999;
    bench.setInput(0, ramp(64, 100));
    bench.setInput(1, gate);
    std::vector<Sample> clear(64, 0.0);
    clear[60] = 1.0;
    bench.setInput(2, clear);

    bench.runBlocks(1);  // 0..15: opens at 2 and again at 8
    EXPECT_EQ(w.channelData(0)[0], Sample(108));
    EXPECT_EQ(w.channelData(0)[1], Sample(109));
    EXPECT_EQ(w.channelData(0)[2], Sample(104)) << "the first run's third sample stays";
    EXPECT_EQ(w.writePosition(), 2u);
    bench.runBlocks(1);  // 16..31: the gate stays shut
    bench.runIdle();
    EXPECT_EQ(probe.changes(), 1) << "the first block's mark was kept";
    bench.runBlocks(2);  // 32..63: writes from 36, wraps; 0.999 writes nothing; clear at 60
    EXPECT_EQ(w.channelData(0)[0], Sample(146));
    EXPECT_EQ(w.channelData(0)[3], Sample(149));
    EXPECT_EQ(w.writePosition(), 4u);
    bench.runIdle();  // the new data first
    EXPECT_EQ(w.channelData(0)[0], Sample(146));
    bench.runIdle();
    EXPECT_EQ(w.channelData(0)[0], Sample(0));
    EXPECT_EQ(probe.changes(), 3);
    w.provider()->removeListener(&probe);
}

TEST(WaveViewer, NewSettingsReallocateAndTellTheView)
{
    ModuleBench bench(44100, 64);
    WaveViewer& w = bench.load(new WaveViewer(1, false));
    setSize(bench, 20);
    ViewProbe probe;
    w.provider()->addListener(&probe);
    bench.changeSettings(96000, 64);
    EXPECT_EQ(w.frames(), 1920u);
    EXPECT_EQ(probe.kinds, (std::vector<int32_t>{0, 1}));
    bench.runBlocks(1);
    for (GuiIdleListener* l : bench.context().guiIdleListeners)
        l->OnIdle(60);
    EXPECT_EQ(probe.changes(), 2) << "the GUI tick tells the view every 50 ms";
    w.provider()->removeListener(&probe);
}

// A long size at a high rate with ten channels would ask for gigabytes: the
// buffer is shortened to its stated maximum, says so, and still captures.
TEST(WaveViewer, BufferFollowingTheSettingsStaysWithinItsMaximum)
{
    test::LogCapture log;
    ModuleBench bench(44100, 64);
    WaveViewer& w = bench.load(new WaveViewer(10, true));
    setSize(bench, WaveViewer::kMaxMs);
    bench.changeSettings(768000, 64);
    EXPECT_EQ(uint64_t(w.frames()) * 10, WaveViewer::kMaxBufferSamples - WaveViewer::kMaxBufferSamples % 10);
    EXPECT_TRUE(log.contains("do not fit, the buffer keeps"));
    bench.setInput(0, ramp(64));
    bench.setInputConstant(10, 1.0);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[63], Sample(64)) << "the inputs pass through";
    ASSERT_NE(w.channelData(0), nullptr);
}

} // namespace tarvik::wave_viewer_test
