/*
 * Drives a freeze module through its gate, its parameters, its save command and OSC, and checks
 * the frames it holds and the files it writes. Freezer owns the input buffers and the module reads
 * them through pointers, so a test changes them in place and then runs a block to see the effect.
 * A save takes its path from the file parameter, which must be set before the command; its outcome
 * shows on disk, in that parameter and in the events the context collects.
 */
#include "modules/spectral/SpectralFreeze.h"
#include "modules/spectral/SpectralRig.h"

#include "files/pvoc/PVOCFile.h"
#include "files/pvoc/PVOCHeader.h"
#include "model/context/InstanceEvent.h"
#include "model/context/OSCArgument.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace tarvik {
namespace spectral_freeze_test {

using test::FrameBench;
using test::ScratchFolder;
using test::SpectralRig;

// A freeze with B = N = 512, O = 2 (two frames a block) whose inputs the
// test sets: gate and trigger blocks, one magnitude and one frequency frame
// shared by both slots.
struct Freezer {
    // The module keeps raw pointers into these four vectors, so they may be refilled but never
    // resized while the bench is in use.
    Freezer() : gate(512, 0.0), trigger(512, 0.0), magnitude(256, 0.0f), frequency(256, 0.0f)
    {
        auto& m = bench.module;
        m.setSampleInputPointer(SpectralFreeze::Gate, gate.data());
        m.setSampleInputPointer(SpectralFreeze::Trigger, trigger.data());
        for (size_t i = 0; i < 2; ++i) {
            m.magnitudePorts().in(0)[i] = magnitude.data();
            m.frequencyPorts().in(0)[i] = frequency.data();
        }
    }
    // feed() gives every bin the same value, so bin 3 stands for the whole frame. Slot 1 is the
    // later of the block's two frames.
    float magnitudeOut(size_t slot = 1) const { return bench.module.magnitudePorts().out(0)[slot][3]; }
    float frequencyOut(size_t slot = 1) const { return bench.module.frequencyPorts().out(0)[slot][3]; }
    void feed(float m, float f)
    {
        std::fill(magnitude.begin(), magnitude.end(), m);
        std::fill(frequency.begin(), frequency.end(), f);
    }
    std::string fileParameter() const
    {
        std::string text;
        bench.module.getParameter(SpectralFreeze::ParamFile)->getValueString(text);
        return text;
    }
    FrameBench<SpectralFreeze> bench{512, 512, 2};
    std::vector<Sample> gate, trigger;
    std::vector<float> magnitude, frequency;
};

TEST(SpectralFreeze, HoldsWhileTheGateIsFullyOpen)
{
    Freezer f;
    f.feed(0.5f, 100.0f);
    f.bench.run();
    EXPECT_EQ(f.magnitudeOut(), 0.5f);  // gate closed: passes through
    // All 512 gate samples have to be 1 for the hold to begin.
    std::fill(f.gate.begin(), f.gate.end(), 1.0);
    f.bench.run();  // opens: captures 0.5 / 100
    f.feed(0.25f, 200.0f);
    f.bench.run();
    EXPECT_EQ(f.magnitudeOut(), 0.5f);
    EXPECT_EQ(f.frequencyOut(), 100.0f);
    // Magnitude and frequency are held separately: with this off, the magnitude stays at the
    // captured 0.5 while the frequency is the input's 200.
    SpectralRig::set(f.bench.module, SpectralFreeze::ParamFreezeFrequencies, 0);
    f.bench.run();
    EXPECT_EQ(f.magnitudeOut(), 0.5f);
    EXPECT_EQ(f.frequencyOut(), 200.0f);  // follows the input at once
    // One sample of the 512 just below 1 is enough to let go.
    f.gate[100] = 0.999;
    f.bench.run();
    EXPECT_EQ(f.magnitudeOut(), 0.25f);  // released
    f.gate[100] = 1.0;
    f.feed(0.125f, 300.0f);
    f.bench.run();  // opens again: a new capture
    // Silence at the input tells the three outcomes apart: 0 would mean passing through, 0.5 the
    // old capture, and 0.125 the new one.
    f.feed(0.0f, 0.0f);
    f.bench.run();
    EXPECT_EQ(f.magnitudeOut(), 0.125f);
    EXPECT_EQ(f.bench.allocations, 0u);
}

TEST(SpectralFreeze, SavesTheHeldFramesAsAnAnalysisFile)
{
    ScratchFolder folder;
    Freezer f;
    // The gate input stays at 0 in this test, so the forced gate alone makes the module capture.
    SpectralRig::set(f.bench.module, SpectralFreeze::ParamForceGate, 1);
    f.feed(0.5f, 1000.0f);
    f.bench.run();
    const std::string path = folder / "take.pv";
    f.bench.module.setParameterString(f.bench.module.getParameter(SpectralFreeze::ParamFile), path);
    f.bench.module.executeCommand(SpectralFreeze::kSaveCommand, "");

    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 56 header bytes are followed by two frames. Each has N / 2 + 1 = 257 pairs of floats,
    // 257 x 8 = 2056 bytes, so the data takes 4112 bytes and the file 4168.
    ASSERT_EQ(bytes.size(), 4168u);
    PVOCHeader h;
    std::memcpy(&h, bytes.data(), sizeof(h));
    EXPECT_EQ(h.magic, 517730);
    EXPECT_EQ(h.headerBytes, 56);
    EXPECT_EQ(h.dataFormat, 36);
    EXPECT_EQ(h.frameFormat, 7);
    EXPECT_EQ(h.frequencyFormat, 1);
    EXPECT_EQ(h.dataBytes, 4112);
    EXPECT_EQ(h.frameBytes, 512 * 4 + 8);
    // The hop between frames, N / O = 512 / 2.
    EXPECT_EQ(h.frameIncrement, 256);
    float pairs[4];
    std::memcpy(pairs, bytes.data() + 56, sizeof(pairs));
    // Magnitudes are stored multiplied by N, here 0.5 x 512 = 256, and loading divides them again,
    // which is why the frames read back below show 0.5.
    EXPECT_EQ(pairs[0], 256.0f);  // N x magnitude
    EXPECT_EQ(pairs[1], 1000.0f);
    // Skips the first frame's 256 pairs of 8 bytes to reach its last one. The module has just 256
    // bins, so this extra pair is written as silence at half the sample rate, 44100 / 2.
    std::memcpy(pairs, bytes.data() + 56 + 512 * 4, 2 * sizeof(float));
    EXPECT_EQ(pairs[0], 0.0f);
    EXPECT_EQ(pairs[1], 22050.0f);

    PVOCFile back(path);
    ASSERT_EQ(back.load(), PVOCFile::Loaded);
    ASSERT_EQ(back.frameCount, 2);
    for (int32_t frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(back.magnitudeFrame(frame)[255], 0.5f);
        EXPECT_EQ(back.frequencyFrame(frame)[255], 1000.0f);
    }

    // A successful save empties the file name and releases the save button; a failed one keeps the
    // name.
    EXPECT_EQ(f.fileParameter(), "");
    // Starts as true so that a getValue() that wrote nothing would fail the check.
    bool pressed = true;
    f.bench.module.getParameter(SpectralFreeze::ParamSave)->getValue(pressed);
    EXPECT_FALSE(pressed);
    bool loaded = false;
    for (const InstanceEvent& e : f.bench.context.events)
        loaded = loaded || (e.kind == InstanceEvent::LoadMedia && e.longText() == path);
    EXPECT_TRUE(loaded);
}

TEST(SpectralFreeze, AFailedSaveIsReportedAndKeepsTheName)
{
    ScratchFolder folder;
    Freezer f;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const std::string path = folder / "missing/take.pv";
    f.bench.module.setParameterString(f.bench.module.getParameter(SpectralFreeze::ParamFile), path);
    f.bench.module.executeCommand(SpectralFreeze::kSaveCommand, "");
    std::vector<uint32_t> kinds;
    for (const InstanceEvent& e : f.bench.context.events)
        kinds.push_back(e.kind);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), InstanceEvent::ErrorMessage), kinds.end());
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), InstanceEvent::LoadMedia), kinds.end());
    EXPECT_EQ(f.fileParameter(), path);
}

TEST(SpectralFreeze, NeverOverwriteSplitsAtTheFileNamesLastDot)
{
    // Dots in folder names do not count: "/a.b/take" has no extension of its own, so the suffix
    // goes at the end and .pv is added. In "take.x.pvx" the split is at the second dot, which
    // keeps .pvx.
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"/a/take.pv", "/a/take_S.pv"},
        {"/a/take", "/a/take_S.pv"},
        {"/a.b/take", "/a.b/take_S.pv"},
        {"/a.b/take.x.pvx", "/a.b/take.x_S.pvx"},
    };
    // Passing the suffix in keeps the results fixed, where a real save puts a time stamp in its
    // place.
    for (const Case& c : cases)
        EXPECT_EQ(SpectralFreeze::uniquePath(c.path, "S"), c.expected) << c.path;
}

// With "Never overwrite files" a save beside an existing file takes a
// time-stamped name; a path too long for the media load event is written
// but stays out of the pool.
TEST(SpectralFreeze, SavesBesideExistingFilesAndKeepsLongPathsOutOfThePool)
{
    ScratchFolder folder;
    Freezer f;
    auto save = [&](const std::string& path) {
        // Events of an earlier save are dropped first, so the path returned belongs to this save;
        // it stays empty when no load was asked for.
        f.bench.context.events.clear();
        f.bench.module.setParameterString(f.bench.module.getParameter(SpectralFreeze::ParamFile), path);
        f.bench.module.executeCommand(SpectralFreeze::kSaveCommand, "");
        std::string loaded;
        for (const InstanceEvent& e : f.bench.context.events)
            if (e.kind == InstanceEvent::LoadMedia)
                loaded = std::string(e.longText());
        return loaded;
    };
    SpectralRig::set(f.bench.module, SpectralFreeze::ParamNeverOverwrite, 1);
    const std::string take = folder.write("take.pv", "kept");
    const std::string stamped = save(take);
    const std::string prefix = folder / "take_";
    // This has to stop the test on a mismatch, since substr() below throws if the name is shorter
    // than the prefix.
    ASSERT_EQ(stamped.substr(0, prefix.size()), prefix);
    EXPECT_TRUE(std::regex_match(stamped.substr(prefix.size()),
                                 std::regex("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.pv")))
        << stamped;
    EXPECT_TRUE(std::filesystem::exists(stamped));
    std::ifstream kept(take);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "kept");

    std::string deep = folder / "";
    // Each step adds 101 characters, so the folder path alone has at least 520, while each single
    // folder name stays short enough to create.
    while (deep.size() < 520)
        deep += std::string(100, 'd') + "/";
    std::filesystem::create_directories(deep);
    test::LogCapture log;
    // Never overwrite is still on, but no take.pv exists here yet, so the file keeps its plain
    // name without a stamp.
    EXPECT_EQ(save(deep + "take.pv"), "");
    EXPECT_TRUE(log.contains("SpectralFreeze: filename is too long!!"));
    EXPECT_TRUE(std::filesystem::exists(deep + "take.pv"));
}

// A remote peer may only name a plain file in the user's PVOC folder.
TEST(SpectralFreeze, OSCNamesOnlyAPlainFileInThePVOCFolder)
{
    Freezer f;
    // Sends the name as a remote peer would and returns what the file parameter holds afterwards,
    // whether or not the name was taken.
    auto name = [&](const std::string& text) {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = text;
        f.bench.module.oscMessage("/Freeze/filename_set", {a});
        return f.fileParameter();
    };
    EXPECT_EQ(name("take.pv"), SpectralFreeze::pvocFolder() + "/take.pv");
    // A refused name leaves the parameter as it was, so the path accepted above is expected after
    // each of these.
    for (const char* bad : {"../take.pv", "/etc/take.pv", "a/b.pv", "..", ""})
        EXPECT_EQ(name(bad), SpectralFreeze::pvocFolder() + "/take.pv") << bad;
}

} // namespace spectral_freeze_test
} // namespace tarvik
