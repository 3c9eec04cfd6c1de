/*
 * Runs real plug-in binaries through NodletVST and judges them by the audio that comes back. The
 * equaliser tests load one fixed library, and the fixture skips all the tests here when that
 * library is absent. One test links modules into a PatchHost patch and renders offline; the others
 * feed a ModuleBench block by block, setting inputs and parameters between runs. Outputs are
 * compared as loudness over a window of samples, or sample by sample where two modules must agree
 * exactly.
 */
#include "hosts/vst2/NodletVST.h"
#include "hosts/common/VSTDLLCache.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace tarvik::test {
namespace {

// Debian's dpf-plugins-vst: a stereo three-band equaliser.
constexpr const char* kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";

double rms(const std::vector<Sample>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(to - from));
}

// Samples that differ, so that a failure prints a count and not two signals.
size_t differing(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    // A difference in length counts as that many differing samples; the larger size goes first
    // because the subtraction is unsigned. Lengths 5 and 3 start the count at 2, then the 3 shared
    // positions are compared.
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

// The rate is fixed in the formula, so the tone is 440 Hz only on a bench made for 44100.
std::vector<Sample> sineAt44100(size_t frames)
{
    std::vector<Sample> sine(frames);
    for (size_t t = 0; t < sine.size(); ++t)
        sine[t] = Sample(0.5 * std::sin(2 * M_PI * 440.0 * double(t) / 44100.0));
    return sine;
}

class DebianPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kEqualiser))
            GTEST_SKIP() << kEqualiser << " is not installed (dpf-plugins-vst)";
    }
};

TEST_F(DebianPluginTest, RendersASineOfflineInAPatch)
{
    constexpr int kRate = 48000;
    PatchHost host(kRate, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto* made = new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser);
    auto& eq = host.add(made);
    // Stays unlinked: it is here so that the same library is opened twice and the use count below
    // can reach 2.
    auto& other = host.add(new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser));
    auto& sink = host.add(new CaptureSink(1, 4 * kRate));
    ASSERT_NE(eq.getEffect(), nullptr) << "the plug-in did not load";
    ASSERT_NE(other.getEffect(), nullptr);
    EXPECT_EQ(VSTDLLCache::instance()->useCount(kEqualiser), 2) << "two modules, one loaded copy";
    ASSERT_GE(eq.getNumInputs(SignalSample), 1u);
    ASSERT_GE(eq.getNumPlugParameters(), 4);
    ASSERT_TRUE(host.link(tone, 0, eq, 0));
    ASSERT_TRUE(host.link(eq, 0, sink, 0));

    ASSERT_TRUE(host.renderOffline(kRate / 2));
    const std::vector<Sample> first = sink.recorded();
    // Guards the window read below, which ends at sample 24000.
    ASSERT_GE(first.size(), size_t(kRate / 2));
    for (Sample s : first)
        ASSERT_TRUE(std::isfinite(double(s)));
    // Measures samples 12000 to 24000, leaving the first quarter second out of the loudness.
    const double loud = rms(first, kRate / 4, kRate / 2);
    EXPECT_GT(loud, 0.05);

}

TEST_F(DebianPluginTest, TakesParameterChangesAndAllocatesNothingWhileProcessing)
{
    ModuleBench bench(44100, 64);
    auto& eq = bench.load(new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser));
    ASSERT_NE(eq.getEffect(), nullptr);
    // Long enough for both runs of 200 blocks: the input is set once and the second run carries on
    // at frame 12800.
    const std::vector<Sample> sine = sineAt44100(64 * 400);
    bench.setInput(0, sine);
    bench.setInput(1, sine);
    bench.runBlocks(200);
    const double loud = rms(bench.output(0), 64 * 100, 64 * 200);
    EXPECT_GT(loud, 0.05);
    // Every band and the master at their lowest setting.
    for (int id = 0; id < 4; ++id)
        bench.setParameter(id, 0.0);
    bench.runBlocks(200);
    // The parameters changed after block 200, so the window starts at block 300 and gives the
    // plug-in 100 blocks to settle. A quarter of the loudness is a drop of about 12 dB.
    const double quiet = rms(bench.output(0), 64 * 300, 64 * 400);
    EXPECT_LT(quiet, loud / 4) << "the plug-in took the parameter changes";
    EXPECT_NEAR(eq.getParameterValue(0), 0.0, 1e-6);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST_F(DebianPluginTest, APatchSavedAfterAParameterChangeReloadsWithTheSameBytesAndOutput)
{
    const char* const stateKeys[] = {"VSTChunkCompressed", "VSTChunk", "VSTChunkSum", "VSTChunkSize", "curProg"};
    const std::vector<Sample> sine = sineAt44100(64 * 300);
    ModuleBench original(44100, 64);
    auto& saved = original.load(new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser));
    ASSERT_NE(saved.getEffect(), nullptr);
    const int32_t count = saved.getNumPlugParameters();
    original.setInput(0, sine);
    original.setInput(1, sine);
    original.runBlocks(100);
    original.setParameter(0, 0.2345678); // the low band, finer than the text of a value
    original.setParameter(3, 0.3141593); // the master
    original.runBlocks(100);
    // Comes after the changed values have been through 100 blocks and before the properties are
    // read, so the stored state is taken with both changes in place.
    saved.prepareSave();
    std::map<std::string, std::string> stored;
    for (const char* key : stateKeys)
        if (saved.hasProperty(key))
            stored[key] = saved.getProperty(key);
    // The loop above passes over a missing key in silence, so the presence of the chunk is checked
    // on its own.
    ASSERT_TRUE(stored.count("VSTChunk"));

    // As a patch load does: the parameters' texts and the properties before
    // the module opens, then the load's last step.
    auto reload = [&](ModuleBench& bench) -> NodletVST& {
        auto* module = new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser);
        for (int32_t i = 0; i < count; ++i) {
            std::string text;
            // These texts are coarser than the values set above, so they alone could not satisfy
            // the exact comparison of parameters further down.
            saved.getParameter(i)->getValueText(text);
            module->setParameterValue(i, text);
        }
        for (const auto& [key, value] : stored)
            module->setProperty(key, value);
        auto& loaded = bench.load(module);
        loaded.finishLoad();
        bench.setInput(0, sine);
        bench.setInput(1, sine);
        return loaded;
    };
    ModuleBench first(44100, 64), second(44100, 64);
    NodletVST& loaded = reload(first);
    reload(second);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(loaded.getParameterValue(i), saved.getParameterValue(i)) << "parameter " << i;
    // No block has run on this module yet, so what is compared is the reloaded state itself,
    // before any processing.
    loaded.prepareSave();
    for (const auto& [key, value] : stored)
        EXPECT_EQ(loaded.getProperty(key), value) << key;

    // This plug-in computes its low crossover differently when it is made
    // and when a value is set, even its own: a reopening sets only what the
    // plug-in does not hold, so it sounds as a fresh module given by hand
    // just the two values the saved one was given.
    ModuleBench byHand(44100, 64);
    byHand.load(new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser));
    byHand.setInput(0, sine);
    byHand.setInput(1, sine);
    for (int32_t i : {0, 3})
        byHand.setParameter(i, double(saved.getParameterValue(i)));
    // All three play the same input from their first block. The saved module is left out because
    // it has already played 200 blocks.
    for (ModuleBench* bench : {&first, &second, &byHand})
        bench->runBlocks(300);
    for (size_t pin = 0; pin < 2; ++pin) {
        EXPECT_EQ(differing(first.output(pin), second.output(pin)), 0u) << "two reloads, output " << pin;
        EXPECT_EQ(differing(first.output(pin), byHand.output(pin)), 0u) << "reload and hand-set module, output " << pin;
    }
    // Silent outputs would also be equal, so the comparison above means something only if there is
    // sound.
    EXPECT_GT(rms(first.output(0), 64 * 100, 64 * 300), 0.05);
}

TEST_F(DebianPluginTest, EveryInstalledPluginLoadsAndRendersFiniteAudio)
{
    size_t loaded = 0;
    for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst"}) {
        std::error_code ec;
        // With the error code passed in, a folder that does not exist gives an empty walk and no
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".so")
                continue;
            ModuleBench bench(44100, 128);
            auto& module = bench.load(new NodletVST("0", entry.path().stem().string(), "", entry.path().string()));
            // A library that yields no effect is passed over without failing; the count at the end
            // makes sure that at least one did load.
            if (!module.getEffect())
                continue;
            ++loaded;
            for (size_t i = 0; i < module.getNumInputs(SignalSample); ++i) {
                std::vector<Sample> sine(128 * 8);
                for (size_t t = 0; t < sine.size(); ++t)
                    sine[t] = Sample(0.5 * std::sin(2 * M_PI * 440.0 * double(t) / 44100.0));
                bench.setInput(i, sine);
            }
            bench.runBlocks(8);
            // Asks for finite samples and nothing more, since an installed plug-in may rightly
            // stay silent with this input.
            for (size_t o = 0; o < module.getNumOutputs(SignalSample); ++o)
                for (Sample s : bench.output(o))
                    ASSERT_TRUE(std::isfinite(double(s))) << entry.path();
        }
    }
    EXPECT_GT(loaded, 0u);
}

} // namespace
} // namespace tarvik::test
