/*
 * Probes the test bundle in a child program, once for each fault, and checks that the scan
 * outlives the fault and logs its reason. The fault's name travels in an environment variable,
 * which the child inherits. The factory scans in its constructor, so the variable, the folders and
 * the prober must all be set before it is made.
 */
#include "hosts/common/ProbeRunner.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// Neither pointer may be null: the code reads the first character to see whether the text is
// empty.
struct FaultCase {
    const char* fault;     // NODLET_TEST_VST3_FAULT in the probe program; "" none
    const char* reason;    // in the scan summary; "" when it ran
};

// GoogleTest finds this by its argument type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FaultCase& k, std::ostream* os)
{
    *os << (*k.fault ? k.fault : "none");
}

class VST3ProbeTest : public ::testing::TestWithParam<FaultCase> {};

// The test bundle probed in the probe program as the scan does it, with the
// fault the case names: the bundle is offered only when its classes ran,
// else the scan summary says why.
TEST_P(VST3ProbeTest, ABundleIsOfferedOnlyWhenItsClassesWereCreatedAndRan)
{
    const FaultCase& c = GetParam();
    ScratchFolder scratch;
    ShownTexts shown;
    UserMessenger::install(&shown);
    LogCapture log;
    const std::string name = "Probed";
    const std::string code = scratch.path() + "/vst3/" + name + ".vst3/Contents/" + PBundleCode::architecture() + "-linux";
    fs::create_directories(code);
    fs::copy_file(testLibrary(), code + "/" + name + ".so");
    ScopedEnv fault("NODLET_TEST_VST3_FAULT", c.fault);

    VST3Format::Config config;
    config.applicationFolder = scratch.path() + "/app";
    fs::create_directories(config.applicationFolder);
    config.searchFolders = {scratch.path() + "/vst3"};
    ProbeRunner::Limits limits;
    // The hang-state case lasts until this runs out, so a longer limit slows that test by as much.
    limits.timeout = std::chrono::milliseconds(2000);
    const ProbeRunner runner(NODLET_PROBE_PROGRAM, limits);
    // The prober holds runner by reference, so runner must live as long as a scan can probe; the
    // factory is declared after it and goes first.
    config.prober = [&runner](const std::string& path) { return VST3Format::probeInChild(runner, path); };
    VST3Factory factory(config);
    std::vector<FactoryEntry> offered;
    factory.list(offered);
    // Taken out before the checks, since the branch without a fault returns early and shown, a
    // local, must not stay installed after the test.
    UserMessenger::install(nullptr);

    if (!*c.reason) {
        EXPECT_EQ(offered.size(), 2u);
        EXPECT_EQ(shown.shown, std::vector<std::string>{"2 VST3 plugin(s) found"});
        EXPECT_TRUE(log.contains("Test Effect created and ran one block"));
        return;
    }
    EXPECT_TRUE(offered.empty()) << c.fault;
    // Looked up in the log because the text shown to the user is cut when it grows long, which
    // could lose the path checked below.
    EXPECT_TRUE(log.contains("0 VST3 plugin(s) found\n\nThese VST3 problems were encountered"));
    EXPECT_TRUE(log.contains(std::string(c.reason))) << c.fault;
    EXPECT_TRUE(log.contains(" in: " + scratch.path() + "/vst3/" + name + ".vst3")) << c.fault;
}

// The limit of 1024 channels holds for a single bus and for all buses of a side together:
// wide-side is refused for its sum of 2048, and its message names no bus. A count below zero, as
// -1 here, is refused with the same words as one that is too large.
INSTANTIATE_TEST_SUITE_P(
    Faults, VST3ProbeTest,
    ::testing::Values(FaultCase{"", ""}, FaultCase{"crash-create", "crashed"},
                      FaultCase{"hang-state", "did not answer"},
                      FaultCase{"parameters", "Test Effect reports 2147483647 parameters (at most 16384): not offered"},
                      FaultCase{"buses", "Test Effect reports 100000 audio output buses (at most 64): not offered"},
                      FaultCase{"channels",
                                "Test Effect reports 100000 channels on audio output bus 0 (at most 1024): not offered"},
                      FaultCase{"negative-channels",
                                "Test Effect reports -1 channels on audio output bus 0 (at most 1024): not offered"},
                      FaultCase{"wide-side",
                                "Test Effect reports 2048 channels on audio output buses (at most 1024): not offered"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        // Test names may hold only letters, digits and underscores and must not be empty, so
        // crash-create becomes crash_create and the case without a fault is called none.
        std::string n = *info.param.fault ? info.param.fault : "none";
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

} // namespace
} // namespace tarvik::test
