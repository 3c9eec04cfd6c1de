#include "modules/spectral/SpectralRig.h"
#include "support/LogCapture.h"

#include "model/context/DSPInfo.h"
#include "model/presets/Preset.h"
#include "modules/spectral/graph/GraphText.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace graph_curves_test {

using graphtext::StoredLayout;

// Stored values 1, 2, 3, ... (bin i holds i + 1).
std::vector<float> ramp(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(i + 1);
    return v;
}

std::vector<double> resampled(const std::vector<float>& stored, double storedRate, int64_t storedSize, double rate,
                              uint32_t size)
{
    std::vector<double> out(size / 2, -1.0);
    graphtext::resample(stored.data(), stored.size(), StoredLayout{storedRate, storedSize}, rate, size, out);
    return out;
}

// The stored curve lands on the current bins as each change of settings
// asks: stretched with midpoints, averaged, moved by the rate ratio with
// gaps filled, or taken bin for bin.
TEST(GraphCurves, StoredCurveIsResampledOntoTheCurrentBins)
{
    const std::vector<float> v = ramp(512);
    {
        SCOPED_TRACE("1024 -> 2048 at one rate: bin i on 2i and the midpoint on 2i + 1, the last flat");
        const std::vector<double> out = resampled(v, 44100, 1024, 44100, 2048);
        for (size_t i = 0; i < 512; ++i) {
            EXPECT_DOUBLE_EQ(out[2 * i], v[i]);
            EXPECT_DOUBLE_EQ(out[2 * i + 1], i + 1 < 512 ? (v[i] + v[i + 1]) / 2 : v[i]);
        }
    }
    {
        SCOPED_TRACE("1024 -> 512: each bin the mean of two");
        const std::vector<double> out = resampled(v, 44100, 1024, 44100, 512);
        for (size_t i = 0; i < 256; ++i)
            EXPECT_DOUBLE_EQ(out[i], (v[2 * i] + v[2 * i + 1]) / 2);
    }
    {
        SCOPED_TRACE("saved at 44100, read at 88200: bin i on i / 2, later bins win, no gaps");
        const std::vector<double> out = resampled(v, 44100, 1024, 88200, 1024);
        for (size_t t = 0; t < 256; ++t)
            EXPECT_DOUBLE_EQ(out[t], v[2 * t + 1]);
        EXPECT_DOUBLE_EQ(out[256], -1.0);  // nothing reaches the upper half
    }
    {
        SCOPED_TRACE("saved at 44100, read at 22050: bin i on 2i, odd bins between");
        const std::vector<double> out = resampled(v, 44100, 1024, 22050, 1024);
        for (size_t i = 0; 2 * i < 512; ++i)
            EXPECT_DOUBLE_EQ(out[2 * i], v[i]);
        for (size_t i = 0; 2 * i + 2 < 512; ++i)
            EXPECT_DOUBLE_EQ(out[2 * i + 1], (v[i] + v[i + 1]) / 2);
    }
    {
        SCOPED_TRACE("same settings: bin for bin");
        const std::vector<double> out = resampled(v, 44100, 1024, 44100, 1024);
        for (size_t i = 0; i < 512; ++i)
            EXPECT_DOUBLE_EQ(out[i], v[i]);
    }
}

// Text that claims more bins than it holds, or sizes and rates that
// describe no curve, never make the reader leave its values or divide by
// zero: what is there is used, the rest of the curve is left alone.
TEST(GraphCurves, ShortOrBadStoredTextIsBounded)
{
    const std::vector<float> few = ramp(10);
    for (const auto& [rate, size] : std::vector<std::pair<double, int64_t>>{
             {44100, 1024}, {44100, 4096}, {44100, 256}, {88200, 1024}, {22050, 4096}, {11025, 256}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, FFT size " << size);
        const std::vector<double> out = resampled(few, rate, size, 44100, 1024);
        size_t touched = 0;
        for (double x : out)
            touched += x != -1.0;
        EXPECT_LE(touched, 10u * (1024 / 256));
    }
    test::LogCapture log;
    StoredLayout layout;
    const std::string rate = "44100";
    for (const std::string size : {"0", "-1024", "abc", "99999999999999999999", "1073741824"}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(graphtext::readLayout(&rate, &size, 44100, 1024, layout));
    }
    const std::string zero = "0", size = "1024";
    EXPECT_FALSE(graphtext::readLayout(&zero, &size, 44100, 1024, layout));
    EXPECT_EQ(log.errors().size(), 6u);
    EXPECT_TRUE(graphtext::readLayout(nullptr, nullptr, 48000, 2048, layout));
    EXPECT_EQ(layout.rate, 48000);
    EXPECT_EQ(layout.fftSize, 2048);
}

// "valuesForBin" pieces: each value read from its start; a piece that is not
// wholly a number logs once and counts as what was read of it.
TEST(GraphCurves, ValueTextIsReadPieceByPiece)
{
    test::LogCapture log;
    EXPECT_EQ(graphtext::parseValues("0.5x,0.25,", ',', "SpectralUsingGraph::internalLoad1", false),
              (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"SpectralUsingGraph::internalLoad1"});
    EXPECT_EQ(graphtext::parseValues("1.0,2.0", ',', "x", false), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(graphtext::parseValues("", ',', "x", false).empty());
}

// A magnitude equalizer with its settings at hand.
struct Equalizer {
    explicit Equalizer(int32_t fftSize = 1024, int32_t rate = 44100)
        : dsp(std::make_unique<DSPInfo>(rate, std::min(fftSize, 256), fftSize, 2, 0, 0)), context(dsp.get())
    {
        module.setContext(&context);
        module.init(&context, dsp.get());
    }
    void setBin(int bin, float value) { module.setBinValue(bin, value); }
    std::unique_ptr<DSPInfo> dsp;
    ClockedContext context;
    SpectralGraphEditor module;
};

// The stored text holds the gain curve only, one "%f"-like text and a comma
// per bin, with the settings it was made for.
TEST(GraphCurves, StoredTextHoldsEveryBinOfTheSavedGraphs)
{
    Equalizer eq(32);
    eq.module.preSave();
    std::string zeros;
    for (int i = 0; i < 16; ++i)
        zeros += "0.0,";
    EXPECT_EQ(eq.module.getProperty("valuesForBin"), zeros);
    EXPECT_EQ(eq.module.getProperty("SampleRate"), "44100");
    EXPECT_EQ(eq.module.getProperty("FFTSize"), "32");
    eq.setBin(1, 0.25f);
    eq.setBin(2, 1.0f);
    eq.module.preSave();
    EXPECT_EQ(eq.module.getProperty("valuesForBin").substr(0, 18), "0.0,0.250000,1.0,0");
}

// Saving and loading into another module, a change of FFT size and a preset
// recall all bring the same curve back (resampled where the bins changed).
TEST(GraphCurves, CurvesSurviveReloadSettingsChangeAndPresets)
{
    Equalizer saved;
    for (int b = 0; b < 512; ++b)
        saved.setBin(b, static_cast<float>(b % 7) / 8.0f);
    saved.module.preSave();

    Equalizer loaded;
    for (const char* key : {"valuesForBin", "SampleRate", "FFTSize"})
        loaded.module.setProperty(key, saved.module.getProperty(key));
    loaded.module.postLoad();
    for (int b = 0; b < 512; ++b) {
        ASSERT_FLOAT_EQ(loaded.module.getBinValue(b), saved.module.getBinValue(b)) << b;
        float p = 0;
        loaded.module.getParameter(b)->getValue(p);
        ASSERT_FLOAT_EQ(p, saved.module.getBinValue(b)) << b;
    }

    // The equalizer keeps its gain curve through a change of FFT size.
    auto bigger = std::make_unique<DSPInfo>(44100, 256, 2048, 2, 0, 0);
    loaded.module.preDSPInfoChanged();
    loaded.module.resetDSPInfo(bigger.get());
    ASSERT_EQ(loaded.module.numBins(), 1024);
    for (int b = 0; b < 512; ++b)
        ASSERT_FLOAT_EQ(loaded.module.getBinValue(2 * b), saved.module.getBinValue(b)) << b;
    EXPECT_EQ(loaded.module.getParameter(1000)->getName(), "Mag for  21533.2 Hz");

    // Preset: stored, changed, recalled.
    Equalizer presets;
    presets.setBin(3, 0.75f);
    presets.module.addPreset(false, true);
    presets.setBin(3, 0.125f);
    presets.module.addPreset(false, true);
    presets.module.recallPreset(0);
    EXPECT_FLOAT_EQ(presets.module.getBinValue(3), 0.75f);
    presets.module.recallPreset(1);
    EXPECT_FLOAT_EQ(presets.module.getBinValue(3), 0.125f);
    // Presets saved at one FFT size and read at another are resampled too.
    presets.module.savePresetExtras();
    Preset& first = *presets.module.getPresets()[0];
    EXPECT_EQ(first.getProperties()["FFTSize"], "1024");
    first.getProperties()["FFTSize"] = "512";  // as if stored with 256 bins
    presets.module.loadPresetExtras();
    EXPECT_DOUBLE_EQ(first.findValue(6)->realValue, 0.75);
    EXPECT_DOUBLE_EQ(first.findValue(7)->realValue, 0.375);  // midpoint towards bin 4
}

// A stored text with a bad size is rejected with a log line and the curve
// stays as it was.
TEST(GraphCurves, BadStoredSizeLeavesTheCurve)
{
    test::LogCapture log;
    Equalizer eq;
    eq.setBin(0, 0.5f);
    eq.module.setProperty("valuesForBin", "1.0,1.0,");
    for (const char* size : {"0", "-2"}) {
        eq.module.setProperty("FFTSize", size);
        eq.module.postLoad();
        EXPECT_FLOAT_EQ(eq.module.getBinValue(0), 0.5f);
        EXPECT_FLOAT_EQ(eq.module.getBinValue(1), 0.0f);
    }
    EXPECT_EQ(log.errors().size(), 2u);
    // Two values claimed as 512 bins: only those two are taken.
    eq.module.setProperty("FFTSize", "1024");
    eq.module.postLoad();
    EXPECT_FLOAT_EQ(eq.module.getBinValue(1), 1.0f);
    EXPECT_FLOAT_EQ(eq.module.getBinValue(2), 0.0f);
    // Values outside the bins' range, or beyond a float, never reach a curve.
    eq.module.setProperty("valuesForBin", "-3,1e300,2.5,0.5,");
    eq.module.postLoad();
    EXPECT_EQ(eq.module.getBinValue(0), 0.0f);
    EXPECT_EQ(eq.module.getBinValue(1), 0.0f);
    EXPECT_EQ(eq.module.getBinValue(2), 1.0f);
    EXPECT_EQ(eq.module.getBinValue(3), 0.5f);
}

// Bin values: clamped below, read back by index, nothing outside the bins.
TEST(GraphCurves, BinValuesByIndex)
{
    Equalizer eq;
    eq.setBin(5, -0.3f);
    float p = 1;
    eq.module.getParameter(5)->getValue(p);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(eq.module.getBinValue(5), 0.0f);
    eq.setBin(5, 0.5f);
    for (int index : {-1, 512, 8191, 8192 * 2, 1 << 30})
        EXPECT_EQ(eq.module.getBinValue(index), 0.0f) << index;
    eq.module.clearGraphs();
    EXPECT_TRUE(eq.module.isClearPending());
    EXPECT_FLOAT_EQ(eq.module.getBinValue(5), 0.5f);  // the gain curve stays
}

// Channel c's bin b is parameter c x 8192 + b for the curves, the stored
// text and the reload alike.
TEST(GraphCurves, AnalyzerChannelsUseOneNumbering)
{
    auto dsp = std::make_unique<DSPInfo>(44100, 256, 1024, 2, 0, 0);
    ClockedContext context(dsp.get());
    SpectralGraphAnalyzer saved(2);
    saved.setContext(&context);
    saved.init(&context, dsp.get());
    EXPECT_EQ(saved.getParameter(8192 + 3)->getName(), "Mag for  129.199 Hz");
    EXPECT_EQ(saved.getParameter(512)->getName(), "unused");
    Parameter* p = saved.getParameter(8192 + 3);
    saved.setParameterFloat(p, 0.5f);
    saved.fireParameterUpdate(p, true);
    EXPECT_FLOAT_EQ(saved.getBinValue(8192 + 3), 0.5f);
    EXPECT_FLOAT_EQ(saved.getBinValue(512 + 3), 0.0f);
    saved.preSave();

    SpectralGraphAnalyzer loaded(2);
    loaded.setContext(&context);
    loaded.init(&context, dsp.get());
    for (const char* key : {"valuesForBin", "SampleRate", "FFTSize"})
        loaded.setProperty(key, saved.getProperty(key));
    loaded.postLoad();
    EXPECT_FLOAT_EQ(loaded.getBinValue(8192 + 3), 0.5f);
    EXPECT_FLOAT_EQ(loaded.getBinValue(3), 0.0f);
}

} // namespace graph_curves_test
} // namespace tarvik::test
