/*
 * Runs VST 3 bundles installed on the machine through the same path as a user's plug-in: probe the
 * bundle, build a module from the class record, process audio, save the state. Tests skip
 * themselves when the bundle or folder they need is absent. `HOME` points to a scratch folder
 * throughout, so the user's own files play no part.
 */
#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst3/VST3Format.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tarvik::test {
namespace {

// Debian's zam-plugins: a stereo compressor built by others.
constexpr const char* kCompressor = "/usr/lib/vst3/ZamComp.vst3";

TEST(DebianVst3Plugin, AProbedCompressorLoadsProcessesAndKeepsItsState)
{
    if (!std::filesystem::exists(kCompressor))
        GTEST_SKIP() << kCompressor << " is not installed (zam-plugins)";
    // Declared before the bench, so the folder and the variable outlive the loaded plug-in, which
    // is destroyed first.
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    const VST3Format::ProbeOutcome probe = VST3Format::probeInProcess(kCompressor);
    ASSERT_TRUE(probe.ok) << probe.problem;
    ASSERT_FALSE(probe.records.empty());
    const VST3ClassRecord& r = probe.records[0];
    // The registry form of a class id: 32 hex digits, four dashes and two braces.
    EXPECT_EQ(r.classId.size(), 38u);

    ModuleBench bench(48000, 64);
    auto& m = bench.load(new NodletVST3(r.classId, r.name, r.vendor, kCompressor));
    ASSERT_TRUE(m.isEnabled());
    ASSERT_GE(m.getNumInputs(SignalSample), 1u);
    ASSERT_GE(m.getNumOutputs(SignalSample), 1u);
    // One second of a 440 Hz sine, more than the 200 * 64 = 12800 samples that are run.
    std::vector<Sample> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<Sample>(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / 48000.0));
    for (size_t pin = 0; pin < m.getNumInputs(SignalSample); ++pin)
        bench.setInput(pin, sine);
    bench.runBlocks(200);
    double energy = 0.0;
    for (Sample s : bench.output(0)) {
        // Checked per sample, because an infinite output would pass the energy test below.
        ASSERT_TRUE(std::isfinite(double(s)));
        energy += double(s) * double(s);
    }
    // A sine of amplitude 0.5 has a mean square of 0.125, so 64 samples at unity gain already sum
    // to about 8. The bound tells sound from silence and leaves room for compression.
    EXPECT_GT(energy, 1.0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    m.preSave();
    EXPECT_TRUE(m.hasProperty("VST3ComponentState"));
}

TEST(DebianVst3Plugin, AnEditWhileProcessingIsStoppedIsInTheSavedState)
{
    if (!std::filesystem::exists(kCompressor))
        GTEST_SKIP() << kCompressor << " is not installed (zam-plugins)";
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    const VST3Format::ProbeOutcome probe = VST3Format::probeInProcess(kCompressor);
    ASSERT_TRUE(probe.ok && !probe.records.empty()) << probe.problem;
    const VST3ClassRecord& r = probe.records[0];
    // The compressor's "Attack"; the first two are its hidden buffer size
    // and rate, which its state does not hold.
    constexpr int kAttack = 3;
    ModuleBench bench(48000, 64);
    auto& m = bench.load(new NodletVST3(r.classId, r.name, r.vendor, kCompressor));
    ASSERT_TRUE(m.isEnabled());
    // No block is processed from here on, so the edit cannot reach the saved state by way of
    // processing.
    m.stop();
    Parameter* p = m.getParameter(kAttack);
    ASSERT_NE(p, nullptr);
    double before = 0.0;
    p->getValue(before);
    // Stays at least 0.25 away from the current value: 0.4 becomes 0.75, 0.5 becomes 0.25. A lost
    // edit thus cannot slip through the 0.02 tolerance at the end.
    const double edited = before < 0.5 ? 0.75 : 0.25;
    PatchHost::setAndTell(m, kAttack, edited);
    m.preSave();

    ModuleBench again(48000, 64);
    auto& reopened = again.load(new NodletVST3(r.classId, r.name, r.vendor, kCompressor));
    // The properties are all that passes between the two modules, and they must be in place before
    // `postLoad`.
    for (const std::string& key : m.getPropertyKeys())
        reopened.setProperty(key, m.getProperty(key));
    reopened.postLoad();
    double value = 0.0;
    ASSERT_NE(reopened.getParameter(kAttack), nullptr);
    reopened.getParameter(kAttack)->getValue(value);
    EXPECT_NEAR(value, edited, 0.02);
}

TEST(DebianVst3Plugin, EveryInstalledBundleLoadsProcessesAndCloses)
{
    if (!std::filesystem::exists("/usr/lib/vst3"))
        GTEST_SKIP() << "no VST 3 bundles installed";
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    // Counted so that a folder without a single usable class fails instead of passing unnoticed.
    size_t loaded = 0;
    for (const auto& item : std::filesystem::directory_iterator("/usr/lib/vst3")) {
        const std::string path = item.path().string();
        if (item.path().extension() != ".vst3")
            continue;
        const VST3Format::ProbeOutcome probe = VST3Format::probeInProcess(path);
        ASSERT_TRUE(probe.ok) << path << ": " << probe.problem;
        for (const VST3ClassRecord& r : probe.records) {
            // A fresh bench for each class; it is destroyed at the end of the round, so closing is
            // exercised before the next load.
            ModuleBench bench(44100, 128);
            auto& m = bench.load(new NodletVST3(r.classId, r.name, r.vendor, path));
            ASSERT_TRUE(m.isEnabled()) << path;
            for (size_t pin = 0; pin < m.getNumInputs(SignalSample); ++pin)
                bench.setInputConstant(pin, 0.25);
            bench.runBlocks(8);
            for (size_t pin = 0; pin < m.getNumOutputs(SignalSample); ++pin)
                for (Sample s : bench.output(pin))
                    ASSERT_TRUE(std::isfinite(double(s))) << path;
            // The state is read back into the same running module, straight after it was saved.
            m.preSave();
            m.postLoad();
            ++loaded;
        }
    }
    EXPECT_GT(loaded, 0u);
}

} // namespace
} // namespace tarvik::test
