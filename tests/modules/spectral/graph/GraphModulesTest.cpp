#include "modules/spectral/SpectralRig.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include "document/media/MediaPool.h"
#include "files/pvoc/PVOCFile.h"
#include "files/pvoc/PVOCWriter.h"
#include "model/context/DSPInfo.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace graph_modules_test {

// One frame per block (block 512, FFT 1024, overlap 2 at 44.1 kHz) with the
// module's frame inputs fed from owned frames.
template <class T>
struct FedBench : FrameBench<T> {
    FedBench() : FrameBench<T>(512, 1024, 2)
    {
        const size_t bins = this->bins();
        for (size_t c = 0; c < this->module.magnitudePorts().inputs().size(); ++c) {
            magnitude.emplace_back(bins, 0.0f);
            this->module.magnitudePorts().in(c)[0] = magnitude.back().data();
        }
        if (!this->module.frequencyPorts().inputs().empty()) {
            frequency.assign(bins, 0.0f);
            this->module.frequencyPorts().in(0)[0] = frequency.data();
        }
    }
    const float* magnitudeOut(size_t c = 0) { return this->module.magnitudePorts().out(c)[0]; }
    const float* frequencyOut() { return this->module.frequencyPorts().out(0)[0]; }
    std::vector<std::vector<float>> magnitude;
    std::vector<float> frequency;
};

// Line length, frames per value and the bins' names follow the settings;
// the two forms differ only in rounding the length.
TEST(BinDelay, LineLengthAndBinNames)
{
    FedBench<SpectralBinDelay> rounded;
    EXPECT_EQ(rounded.module.lineLength(), 512u);
    FrameBench<SpectralBinDelay> wrong(512, 1024, 2);
    SpectralBinDelay unrounded(false);
    unrounded.setContext(&wrong.context);
    unrounded.init(&wrong.context, wrong.dsp.get());
    EXPECT_EQ(unrounded.lineLength(), 431u);
    EXPECT_EQ(unrounded.getInstanceName(), "Bin Delay (wrong)");
    EXPECT_EQ(rounded.module.getInstanceName(), "Bin Delay");
    EXPECT_EQ(rounded.module.getParameter(1)->getName(), "Delay for  43.0664 Hz");
    EXPECT_EQ(rounded.module.getParameter(512)->getName(), "unused");
    struct Case {
        float value;
        int32_t frames;
    };
    for (const Case c : {Case{1000, 102}, Case{0, 0}, Case{5000, 512}, Case{-5, 0}}) {
        rounded.module.setBinValue(7, c.value);
        EXPECT_EQ(rounded.module.delayFrames(7), c.frames) << c.value;
    }
}

// An impulse frame in two bins with their own delays comes out of each bin
// alone, that many frames later; frequency and magnitude move together and
// a delay of 5000 (the whole line) is no delay.
TEST(BinDelay, EachBinReappearsAfterItsDelay)
{
    FedBench<SpectralBinDelay> bench;
    bench.module.setBinValue(3, 1000.0f);  // 102 frames
    Parameter* p = bench.module.getParameter(9);
    bench.module.setParameterFloat(p, 50.0f);  // 5 frames, through the parameter
    bench.module.fireParameterUpdate(p, true);
    bench.module.setBinValue(11, 5000.0f);
    std::vector<int> seen3, seen9, seen11;
    for (int frame = 0; frame < 200; ++frame) {
        for (int b : {3, 9, 11}) {
            bench.magnitude[0][b] = frame == 0 ? 1.0f : 0.0f;
            bench.frequency[b] = frame == 0 ? 100.0f * b : 0.0f;
        }
        bench.run();
        const float* m = bench.magnitudeOut();
        const float* f = bench.frequencyOut();
        for (auto [b, seen] : {std::pair{3, &seen3}, std::pair{9, &seen9}, std::pair{11, &seen11}})
            if (m[b] == 1.0f) {
                seen->push_back(frame);
                EXPECT_EQ(f[b], 100.0f * b);
            }
        for (int b = 0; b < 512; ++b) {
            if (b != 3 && b != 9 && b != 11) {
                ASSERT_EQ(m[b], 0.0f);
            }
        }
    }
    EXPECT_EQ(seen3, std::vector<int>{102});
    EXPECT_EQ(seen9, std::vector<int>{5});
    EXPECT_EQ(seen11, std::vector<int>{0});
    EXPECT_EQ(bench.allocations, 0u);
}

// At 768 kHz with the largest block, FFT and overlap five seconds of frames
// take 2 GB: the lines are refused with a log line and every frame out is
// silent.
TEST(BinDelay, LinesPastTheMemoryLimitLeaveItSilent)
{
    LogCapture log;
    FrameBench<SpectralBinDelay> bench(65536, 131072, 128, 768000);
    EXPECT_EQ(bench.module.lineLength(), 4096u);
    EXPECT_TRUE(log.contains("two bin delay lines of 2147483648 bytes refused"));
    const size_t bins = bench.bins();
    std::vector<float> in(bins, 1.0f);
    auto& ports = bench.module.magnitudePorts();
    for (size_t f = 0; f < ports.in(0).size(); ++f) {
        ports.in(0)[f] = in.data();
        bench.module.frequencyPorts().in(0)[f] = in.data();
        std::fill_n(ports.out(0)[f], bins, 1.0f);
        std::fill_n(bench.module.frequencyPorts().out(0)[f], bins, 1.0f);
    }
    bench.run();
    for (size_t f = 0; f < ports.out(0).size(); ++f)
        for (size_t j = 0; j < bins; ++j) {
            ASSERT_EQ(ports.out(0)[f][j], 0.0f) << f << ' ' << j;
            ASSERT_EQ(bench.module.frequencyPorts().out(0)[f][j], 0.0f) << f << ' ' << j;
        }

}

// Gains scale each bin; the peak curve keeps the unscaled input; clearing
// resets only the peaks, pending until the next block.
TEST(MagnitudeEQ, GainTimesInputAndPeakHold)
{
    FedBench<SpectralGraphEditor> bench;
    EXPECT_EQ(bench.module.getInstanceName(), "Magnitude EQ");
    for (int b = 0; b < 512; ++b)
        bench.module.setBinValue(b, 0.5f);
    bench.magnitude[0][4] = 0.8f;
    bench.run();
    bench.magnitude[0][4] = 0.2f;
    bench.run();
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[4], 0.1f);
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[5], 0.0f);
    EXPECT_FLOAT_EQ(bench.module.getBinValue(8192 + 4), 0.8f);
    bench.module.clearGraphs();
    EXPECT_TRUE(bench.module.isClearPending());
    EXPECT_FLOAT_EQ(bench.module.getBinValue(8192 + 4), 0.0f);
    EXPECT_FLOAT_EQ(bench.module.getBinValue(4), 0.5f);
    bench.run();
    EXPECT_FALSE(bench.module.isClearPending());
    EXPECT_FLOAT_EQ(bench.module.getBinValue(8192 + 4), 0.2f);
    EXPECT_EQ(bench.allocations, 0u);
}

// Passes each channel, keeps its first maximum; held, repeats the curves
// whatever the inputs do and ignores clearing.
TEST(GraphAnalyzer, PeakHoldAndFreeze)
{
    FedBench<SpectralGraphAnalyzer> bench;
    bench.magnitude[0][2] = 0.9f;
    bench.run();
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[2], 0.9f);
    bench.magnitude[0][2] = 0.3f;
    bench.run();
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[2], 0.3f);
    EXPECT_FLOAT_EQ(bench.module.getBinValue(2), 0.9f);
    bench.module.setHold(true);
    bench.module.clearGraphs();
    EXPECT_FALSE(bench.module.isClearPending());
    bench.magnitude[0][2] = 0.0f;
    bench.magnitude[0][6] = 1.0f;
    bench.run(3);
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[2], 0.9f);
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[6], 0.0f);
    bench.module.setHold(false);
    bench.module.clearGraphs();
    EXPECT_FLOAT_EQ(bench.module.getBinValue(2), 0.0f);
    bench.run();
    EXPECT_FLOAT_EQ(bench.module.getBinValue(6), 1.0f);
    EXPECT_EQ(bench.allocations, 0u);
}

// Four channels each keep their own curve at c x 8192 + b.
TEST(GraphAnalyzer, ChannelsKeepTheirOwnCurves)
{
    FrameBench<SpectralGraphAnalyzer> bench(512, 1024, 2);
    struct FourChannels : SpectralGraphAnalyzer {
        FourChannels() : SpectralGraphAnalyzer(4) {}
        using SpectralGraphAnalyzer::magnitudePorts;
    } four;
    four.setContext(&bench.context);
    four.init(&bench.context, bench.dsp.get());
    std::vector<std::vector<float>> in(4, std::vector<float>(512, 0.0f));
    for (size_t c = 0; c < 4; ++c) {
        in[c][10 + c] = 0.25f * static_cast<float>(c + 1);
        four.magnitudePorts().in(c)[0] = in[c].data();
    }
    four.process();
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(four.getBinValue(c * 8192 + 10 + c), 0.25f * (c + 1)) << c;
        EXPECT_FLOAT_EQ(four.getBinValue(c * 8192 + 10), c == 0 ? 0.25f : 0.0f) << c;
    }
}

// The graph source plays its curve in every frame, with each sounding bin's
// frequency; a PVOC file of the pool gives curve and frequencies of its
// first frame, bins beyond the file's becoming 0.
class GraphSource : public ::testing::Test {
protected:
    GraphSource()
    {
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    ~GraphSource() override { MediaPool::destroy(); }
    ScratchFolder folder;
    MediaPool* pool = nullptr;
};

TEST_F(GraphSource, PlaysTheCurveAndTakesAFileFrame)
{
    FedBench<SpectralGraph> bench;
    bench.module.setBinValue(3, 0.5f);
    bench.run();
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[3], 0.5f);
    EXPECT_FLOAT_EQ(bench.frequencyOut()[3], 3 * 44100.0f / 1024);
    EXPECT_FLOAT_EQ(bench.frequencyOut()[4], 0.0f);

    // A file analysed with FFT size 256: 128 bins.
    std::vector<float> magnitudes(128), frequencies(128);
    for (int k = 0; k < 128; ++k) {
        magnitudes[k] = 0.001f * static_cast<float>(k + 1);
        frequencies[k] = 1000.0f + static_cast<float>(k);
    }
    const float* m[] = {magnitudes.data()};
    const float* f[] = {frequencies.data()};
    const std::string path = folder / "curve.pv";
    ASSERT_TRUE(writePVOCAnalysis(path, 44100.0f, 256, 128, m, f, 1));
    ASSERT_EQ(pool->loadFile(path), MediaPool::Loaded);
    Parameter* choice = bench.module.getParameter(SpectralGraph::ParamPVOCFile);
    const std::vector<std::string> choices = choice->getChoices();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0], "        None");
    bench.module.setParameterString(choice, choices[1]);
    bench.module.fireParameterUpdate(choice, true);
    bench.run();
    const PVOCFile* file = dynamic_cast<const PVOCFile*>(pool->findFileByName(choices[1]));
    ASSERT_NE(file, nullptr);
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[5], file->magnitudeFrame(0)[5]);
    EXPECT_FLOAT_EQ(bench.frequencyOut()[5], file->frequencyFrame(0)[5]);
    EXPECT_FLOAT_EQ(bench.magnitudeOut()[200], 0.0f);
    EXPECT_EQ(bench.allocations, 0u);
    const float loaded = bench.magnitudeOut()[5];

    // Removing the chosen file sets the choice back and keeps the curve.
    ASSERT_TRUE(pool->removeFile(path));
    EXPECT_EQ(choice->getStringValue(), "        None");
    EXPECT_FLOAT_EQ(bench.module.getBinValue(5), loaded);
}

} // namespace graph_modules_test
} // namespace tarvik::test
