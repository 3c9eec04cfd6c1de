/*
 * Checks a port set by building it from a small fixed shape and comparing pointers and contents
 * with the layout the shape implies. The tests set the counts, build, then write into the lanes,
 * and copy through, clear or silence them. The same template is run with sample, MIDI and spectral
 * ports, so the through copy is checked for each kind of storage. Silence is a block or frame
 * shared by the unconnected inputs, so a pointer comparison is enough to recognise it.
 */
#include "model/module/PortSet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvik;

namespace {

// Blocks of 4 samples, 2 spectral frames of 3 bins.
struct Shape {
    std::vector<Sample> silentBlock = std::vector<Sample>(4, Sample(0));
    std::vector<float> silentFrame = std::vector<float>(3, 0.0f);
    // The returned shape holds raw pointers into the two vectors, so the Shape object has to
    // outlive the set's use of them.
    PortShape shape() { return {4, 2, 3, silentBlock.data(), silentFrame.data()}; }
    template <typename Ports>
    void build(PortSet<Ports>& set, uint32_t inputs, uint32_t outputs)
    {
        // Counts come first, because build cuts its lanes from the counts set at that moment.
        set.setCounts(inputs, outputs);
        set.build(shape());
    }
};

TEST(PortSetTest, BuildCutsOneZeroedBlockPerDirectionAndPointsInputsAtSilence)
{
    Shape s;
    PortSet<SamplePorts> set("sample");
    s.build(set, 2, 3);
    ASSERT_EQ(set.inputs().size(), 2u);
    ASSERT_EQ(set.outputs().size(), 3u);
    // With 2 inputs and 3 outputs, just outputs 0 and 1 have an input of the same index.
    EXPECT_EQ(set.numThrough(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.in(i), s.silentBlock.data());
        // The own buffers lie in one run, so input 1 starts 4 samples after input 0.
        EXPECT_EQ(set.own(i), set.own(0) + i * 4);
    }
    for (size_t o = 0; o < 3; ++o) {
        EXPECT_EQ(set.out(o), set.out(0) + o * 4);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(set.out(o)[k], Sample(0));
    }
    EXPECT_EQ(set.extra().inStep.size(), 2u);
    EXPECT_EQ(set.extra().outStep.size(), 3u);

    set.free();
    EXPECT_TRUE(set.inputs().empty());
    EXPECT_TRUE(set.outputs().empty());
    EXPECT_TRUE(set.extra().outStep.empty());
    EXPECT_EQ(set.numInputs(), 2u);  // counts outlive the buffers
}

TEST(PortSetTest, FramesAreCutPerConnectorAndFrame)
{
    Shape s;
    PortSet<SpectralPorts> set("magnitude");
    s.build(set, 1, 2);
    ASSERT_EQ(set.out(1).size(), 2u);
    // Each lane takes 2 frames of 3 bins, so lane 1, frame 1 starts at 6 + 3 = 9 floats.
    EXPECT_EQ(set.out(1)[1], set.out(0)[0] + 3 * 3);  // lane 1, frame 1
    EXPECT_EQ(set.in(0), std::vector<float*>(2, s.silentFrame.data()));
    EXPECT_EQ(set.extra().scratchFrames.size(), 2u);
}

// Bypass copies the through connectors and leaves the others empty, in
// every layout.
TEST(PortSetTest, CopyThroughCopiesOnlyThroughConnectors)
{
    Shape s;
    {
        PortSet<SamplePorts> set("sample");
        s.build(set, 1, 2);
        std::vector<Sample> input{1, 2, 3, 4};
        set.pointInput(0, input.data(), s.shape());
        // A leftover value in the unpaired output, which the copy has to overwrite with zero.
        set.out(1)[0] = Sample(9);
        set.copyThrough(s.shape());
        EXPECT_EQ(std::vector<Sample>(set.out(0), set.out(0) + 4), input);
        EXPECT_EQ(set.out(1)[0], Sample(0));
        set.pointInput(0, nullptr, s.shape());
        EXPECT_EQ(set.in(0), s.silentBlock.data());
    }
    {
        PortSet<MIDIPorts> set("midi");
        s.build(set, 2, 1);
        MIDIEvent e{};
        e.offset = 3;
        set.in(0).push_back(e);
        set.in(1).push_back(e);
        // A stale event: the size of 1 after the copy shows that the output is replaced and not
        // appended to.
        set.out(0).push_back(MIDIEvent{});
        set.copyThrough(s.shape());
        ASSERT_EQ(set.out(0).size(), 1u);
        EXPECT_EQ(set.out(0)[0].offset, 3);
    }
    {
        PortSet<SpectralPorts> set("frequency");
        s.build(set, 1, 1);
        std::vector<float> frame{1, 2, 3};
        // Frame 0 still points at silence, which is why output frame 0 reads 0 below.
        set.in(0)[1] = frame.data();
        set.copyThrough(s.shape());
        EXPECT_EQ(std::vector<float>(set.out(0)[1], set.out(0)[1] + 3), frame);
        EXPECT_EQ(set.out(0)[0][0], 0.0f);
    }
}

// A count raised after the build must not make clearing reach past the
// buffers built (the address sanitizer run catches an overrun).
TEST(PortSetTest, ClearZeroesTheLanesBuiltNotTheCountsAskedFor)
{
    Shape s;
    PortSet<SamplePorts> set("sample");
    s.build(set, 1, 1);
    set.out(0)[3] = Sample(5);
    set.setCounts(8, 8);
    set.clear(false, s.shape());
    set.clear(true, s.shape());
    EXPECT_EQ(set.out(0)[3], Sample(0));
}

TEST(PortSetTest, SilenceInputPointsAtSilenceAndZeroesTheOwnBuffer)
{
    Shape s;
    PortSet<SamplePorts> set("sample");
    s.build(set, 1, 0);
    set.own(0)[2] = Sample(7);
    // Points the input at its own buffer, so silencing has to move the pointer as well as zero the
    // samples.
    set.in(0) = set.own(0);
    set.silenceInput(0, s.shape());
    EXPECT_EQ(set.in(0), s.silentBlock.data());
    EXPECT_EQ(set.own(0)[2], Sample(0));
}

} // namespace
