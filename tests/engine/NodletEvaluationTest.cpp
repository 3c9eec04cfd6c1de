/*
 * Builds small graphs of a counting gain-and-offset module and checks how blocks and single steps
 * are evaluated through their cables. The fixture owns the modules and the shared settings; a test
 * wires modules together, then pulls an output or gathers inputs for a stamp, which runs the
 * producers upstream first. A stamp names one block, so a test that wants new output must ask with
 * a new stamp. The fade tests use a larger block and follow mode requests from one block start to
 * the next, and the last tests add threads to check waiting, silence and sharing between readers.
 */
#include "model/context/DSPInfo.h"
#include "engine/NodletRunState.h"
#include "engine/workers/ThreadEdge.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

// out[k] = in[k] * gain + offset on every sample channel (missing inputs
// read as 0); MIDI inputs are copied through; the block count is kept.
class Probe : public Nodlet {
public:
    Probe(uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn = 0, uint32_t midiOut = 0)
    {
        declare("com.tarvik.Probe", "Probe");
        setChannels(SignalSample, sampleIn, sampleOut);
        setChannels(SignalMIDI, midiIn, midiOut);
    }
    // The block is counted before the hook runs, so a block whose hook throws is counted too. The
    // hook comes before the outputs are computed, which lets it set offset for the very block
    // being processed.
    void process() override
    {
        ++blocks;
        if (onProcess)
            onProcess();
        for (uint32_t o = 0; o < getNumOutputs(SignalSample); ++o) {
            const Sample* in = o < samplePorts().inputs().size() ? samplePorts().in(o) : nullptr;
            for (uint32_t k = 0; k < dsp().bufferSize; ++k)
                samplePorts().out(o)[k] = (in ? in[k] : 0) * gain + offset;
        }
        // Bounded by the inputs as well as the outputs: a Probe without MIDI inputs keeps the
        // events its hook has just put in its outputs.
        for (uint32_t o = 0; o < getNumOutputs(SignalMIDI) && o < midiPorts().inputs().size(); ++o)
            midiPorts().out(o) = midiPorts().in(o);
    }
    // Counts in steps rather than blocks and calls no hook, so a test can tell which of the two
    // ways of running was used.
    void processSample() override
    {
        ++steps;
        std::vector<Sample>& in = getStepInputs();
        std::vector<Sample>& out = getStepOutputs();
        for (uint32_t o = 0; o < out.size(); ++o)
            out[o] = (o < in.size() ? in[o] : 0) * gain + offset;
    }
    // Sets the parameter and then reports the change through parameterChanged. Tests turn fades
    // off this way when a mode must act within a single block.
    void setFades(bool on)
    {
        Parameter* p = getParameter(ParamUseFades);
        setParameterBool(p, on);
        parameterChanged(ParamUseFades, p);
    }
    NodletRunState& state() { return NodletRunState::of(*this); }
    // Plants a position directly in the run state. That state belongs to the processing thread, so
    // call this between pulls, on the thread that pulls.
    void setFadePositionForTest(uint32_t p) { state().fadePosition = p; }
    int32_t fromModeForTest() { return state().fromMode; }
    uint32_t fadePositionForTest() { return state().fadePosition; }
    bool isBusy() { return state().busy.load() != 0; }
    uint64_t lastStampForTest() { return state().lastStamp.load(); }

    Sample gain = 1;
    Sample offset = 0;
    int blocks = 0;
    int steps = 0;
    std::function<void()> onProcess;
};

// Fixture with 44100 Hz settings and blocks of 64 samples unless a derived fixture asks for
// another size. The settings are shared by pointer, so a test that changes dsp changes them for
// its modules too.
class Evaluation : public ::testing::Test {
protected:
    explicit Evaluation(int32_t block = 64) : dsp(44100, block, 512, 2, 0, 0), context(&dsp) {}

    // The fixture takes ownership; the returned pointer stays good until the test ends.
    Probe* add(Probe* p)
    {
        p->init(&context, &dsp);
        modules.emplace_back(p);
        return p;
    }
    // What a group does when it links two modules.
    static void connect(Nodlet& producer, int out, Nodlet& listener, int in)
    {
        // Pin numbers count across signal types, sample pins first. With one sample output and one
        // MIDI output, out = 1 is the MIDI output, while on a module with only MIDI pins it is pin
        // 0.
        listener.addInputConnection(&producer, Link{producer.getUID(), out, listener.getUID(), in});
        listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
        producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
    }
    static const PinInfo& output(Nodlet& n, int i) { return n.getConnectors(Nodlet::Outputs)[i]; }
    // Evaluates the module for the stamp if that has not been done yet and returns the buffer
    // handed out, not a copy: a later pull may change what the pointer shows.
    Sample* pull(Nodlet& n, uint64_t stamp, int out = 0)
    {
        Sample* s = nullptr;
        n.getSampleOutput(output(n, out), stamp, s);
        return s;
    }

    test::LogCapture quiet;
    DSPInfo dsp;
    test::FakeNodletContext context;
    // Declared last so that the modules are destroyed first, while the context and settings they
    // were initialised with still exist.
    std::vector<std::unique_ptr<Probe>> modules;
};

TEST_F(Evaluation, CablesAreSummedOrPassedByPointerOncePerStamp)
{
    Probe* a = add(new Probe(0, 1));
    Probe* b = add(new Probe(0, 1));
    Probe* sink = add(new Probe(3, 3));
    a->offset = 1.5;
    b->offset = 2.0;
    connect(*a, 0, *sink, 0);
    connect(*b, 0, *sink, 0);
    connect(*a, 0, *sink, 1);

    pull(*sink, 64);
    // Two cables need a sum, 1.5 + 2.0 = 3.5, which is written to the sink's own input buffer.
    EXPECT_EQ(sink->getSampleInput(0), sink->getSampleInputBuffer(0));
    for (uint32_t k = 0; k < dsp.bufferSize; ++k)
        ASSERT_EQ(sink->getSampleInput(0)[k], 3.5) << k;
    // A single cable needs no sum, so the input is the producer's output buffer itself. A pin with
    // no cable reads the shared silent block.
    EXPECT_EQ(sink->getSampleInput(1), a->getSampleOutputBuffer(0));
    EXPECT_EQ(sink->getSampleInput(2), dsp.silentBlock);

    // Read again for the same stamp: nothing runs twice; the next stamp sums anew.
    pull(*sink, 64);
    pull(*a, 64);
    EXPECT_EQ(a->blocks, 1);
    EXPECT_EQ(sink->blocks, 1);
    // The new offset shows only from the next stamp on: 1.5 + 4 = 5.5.
    b->offset = 4;
    pull(*sink, 128);
    EXPECT_EQ(sink->getSampleInput(0)[0], 5.5);
    EXPECT_EQ(a->blocks, 2);
}

TEST_F(Evaluation, GatheringSkipsDisabledProducersAndHonoursMuteAndBypass)
{
    Probe* a = add(new Probe(0, 1));
    Probe* b = add(new Probe(0, 1));
    Probe* sink = add(new Probe(2, 1));
    a->offset = 1.5;
    b->offset = 2.0;
    connect(*a, 0, *sink, 0);
    connect(*b, 0, *sink, 0);
    connect(*a, 0, *sink, 1);

    sink->gatherInputs(64, true);
    EXPECT_EQ(sink->getSampleInput(0)[10], 3.5);
    EXPECT_EQ(sink->getSampleInput(1), a->getSampleOutputBuffer(0));
    sink->gatherInputs(64, true);
    EXPECT_EQ(a->blocks, 1);

    // Disabling stops a from being evaluated, so its count stays at 1 while b goes on to 2. Its
    // output buffer keeps the last block, 1.5, which the bypass check below still reads.
    a->setEnabled(false);
    sink->gatherInputs(128, true);
    EXPECT_EQ(a->blocks, 1);
    EXPECT_EQ(b->blocks, 2);

    // Mute clears the outputs, bypass passes the inputs through (at once
    // without fades).
    b->setFades(false);
    sink->setFades(false);
    b->setProcessingMode(Nodlet::ModeMute, false);
    EXPECT_EQ(pull(*b, 192)[0], 0);
    sink->setProcessingMode(Nodlet::ModeBypass, false);
    EXPECT_EQ(pull(*sink, 256)[5], 1.5);  // a's last block, b muted
}

TEST_F(Evaluation, MIDIFromSeveralCablesIsMergedInTimeThenCableOrder)
{
    Probe* one = add(new Probe(0, 0, 0, 1));
    Probe* two = add(new Probe(0, 0, 0, 1));
    Probe* sink = add(new Probe(0, 0, 1, 1));
    connect(*one, 0, *sink, 0);
    connect(*two, 0, *sink, 0);
    auto note = [](int32_t offset, uint8_t key) {
        MIDIEvent e;
        e.status = 0x90;
        e.data1 = key;
        e.data2 = 100;
        e.offset = offset;
        return e;
    };
    // The hooks give key 1 at offset 5 on the first cable, and key 2 at offsets 3 and 5 on the
    // second. Merged, that is 3 (key 2), 5 (key 1), 5 (key 2): at equal offsets the cable
    // connected first comes first.
    one->onProcess = [&] { one->getMIDIOutputEvents(0) = {note(5, 1)}; };
    two->onProcess = [&] { two->getMIDIOutputEvents(0) = {note(3, 2), note(5, 2)}; };
    sink->gatherInputs(64, true);
    const auto& in = sink->getMIDIInputEvents(0);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0].offset, 3);
    EXPECT_EQ(in[0].data1, 2);
    EXPECT_EQ(in[1].offset, 5);
    EXPECT_EQ(in[1].data1, 1);
    EXPECT_EQ(in[2].data1, 2);

    // The next block starts from empty inputs.
    two->onProcess = nullptr;
    // The second producer now writes nothing, and Probe does not clear its outputs itself. One
    // event in total therefore also shows that the producer's events from the block before were
    // dropped.
    sink->gatherInputs(128, true);
    EXPECT_EQ(sink->getMIDIInputEvents(0).size(), 1u);
}

TEST_F(Evaluation, CycleReadsThePreviousBlock)
{
    Probe* a = add(new Probe(1, 1));
    Probe* b = add(new Probe(1, 1));
    a->offset = 1;
    b->offset = 10;
    connect(*a, 0, *b, 0);
    connect(*b, 0, *a, 0);
    // Pulled at A: B reads A's outputs as they stand (the previous block).
    EXPECT_EQ(pull(*a, 0)[0], 11);   // b = 0 + 10, a = 10 + 1
    EXPECT_EQ(pull(*a, 64)[0], 22);  // b = 11 + 10
    // b = 22 + 10 = 32, then a = 32 + 1 = 33.
    EXPECT_EQ(pull(*a, 128)[0], 33);
    // The cycle leads back to a while a is being evaluated, yet each pull runs each of the two
    // modules just once.
    EXPECT_EQ(a->blocks, 3);
    EXPECT_EQ(b->blocks, 3);
}

TEST_F(Evaluation, DisabledProducerHandsOutItsFirstOutput)
{
    Probe* a = add(new Probe(0, 2));
    a->setEnabled(false);
    // Output 1 is asked for, but the buffer of output 0 comes back and nothing is processed.
    Sample* s = pull(*a, 64, 1);
    EXPECT_EQ(s, a->getSampleOutputBuffer(0));
    EXPECT_EQ(a->blocks, 0);
}

class Fades : public Evaluation {
protected:
    Fades() : Evaluation(256) {}   // 264 fade samples: two blocks
};

// While fading out the module still processes, and its output 2 is scaled by 1 -
// fadeTable[position]. The first block covers positions 0 to 255 and the second goes on from 256.
TEST_F(Fades, ProcessToMuteFadesOutOverTwoBlocksThenStops)
{
    ASSERT_EQ(dsp.fadeLength, 264u);
    Probe* p = add(new Probe(0, 1));
    p->offset = 2;
    pull(*p, 0);
    p->setProcessingMode(Nodlet::ModeMute, false);

    Sample* out = pull(*p, 256);
    for (uint32_t k = 0; k < 256; ++k)
        ASSERT_DOUBLE_EQ(out[k], static_cast<Sample>(2 * (1 - dsp.fadeTable[k]))) << k;
    out = pull(*p, 512);
    for (uint32_t k = 0; k < 7; ++k)
        ASSERT_DOUBLE_EQ(out[k], static_cast<Sample>(2 * (1 - dsp.fadeTable[256 + k]))) << k;
    // 256 + 7 = 263 is the last of the 264 fade positions, and from there on the output is exactly
    // 0.
    for (uint32_t k = 7; k < 256; ++k)
        ASSERT_EQ(out[k], 0) << k;
    // One block before the request and two during the fade.
    EXPECT_EQ(p->blocks, 3);
    out = pull(*p, 768);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(p->blocks, 3);   // muted: process no longer runs

    // Back to process: the output fades in from 0.
    p->setProcessingMode(Nodlet::ModeProcess, false);
    out = pull(*p, 1024);
    EXPECT_EQ(out[0], 0);
    EXPECT_DOUBLE_EQ(out[100], static_cast<Sample>(2 * dsp.fadeTable[100]));
    // This block holds the last 8 fade positions, so its final sample is back at the full value.
    out = pull(*p, 1280);
    EXPECT_EQ(out[255], 2);
    out = pull(*p, 1536);
    EXPECT_EQ(out[0], 2);
}

TEST_F(Fades, ModeRequestRestartsTheFadeAndLoadingSettlesIt)
{
    Probe* p = add(new Probe(0, 1));
    pull(*p, 0);
    // A marker value: if the fade went on from here instead of restarting, the position after one
    // block could not be 256.
    p->setFadePositionForTest(77);
    p->setProcessingMode(Nodlet::ModeMute, false);
    // The fade state is the processing thread's: the request is taken at
    // the next block start, not by the thread that made it.
    EXPECT_EQ(p->fadePositionForTest(), 77u);
    pull(*p, 256);
    EXPECT_EQ(p->fromModeForTest(), Nodlet::ModeProcess);
    EXPECT_EQ(p->fadePositionForTest(), 256u);   // restarted at 0, one block on
    p->setProcessingMode(Nodlet::ModeBypass, false);
    p->finishLoad();
    pull(*p, 512);
    EXPECT_EQ(p->fromModeForTest(), Nodlet::ModeBypass);   // settled: no fade
    EXPECT_EQ(p->fadePositionForTest(), 0u);
}

// What was asked between two blocks, told apart by the request count alone:
// a settle (loading) among the requests applies the mode at once, requests
// alone fade from the mode applied last, and a settle is taken once. A fade
// ended by requests back to the mode it was fading to leaves no position
// behind (a settle then has none to clear).
TEST_F(Fades, SettlesAndRequestsBetweenTwoBlocksAreToldApartByTheirCount)
{
    // The last two columns are the state expected after the block that takes the requests.
    // Position 256 means a fade began at 0 and ran for one block of 256; 0 means the mode was
    // applied without a fade, so from is already the new mode.
    const struct {
        const char* name;
        bool settleFirst, request, settleAfter;
        int32_t from;
        uint32_t position;
    } cases[] = {
        {"request", false, true, false, Nodlet::ModeProcess, 256},
        {"request then settle", false, true, true, Nodlet::ModeMute, 0},
        {"settle then request", true, true, false, Nodlet::ModeMute, 0},
        {"settle alone", true, false, false, Nodlet::ModeProcess, 0},
    };
    uint64_t stamp = 0;
    for (const auto& c : cases) {
        Probe* p = add(new Probe(0, 1));
        // The first block applies the initial mode, so the requests that follow start from a known
        // state. The stamp runs on through the cases and is not reused.
        pull(*p, stamp += 256);
        if (c.settleFirst)
            p->finishLoad();
        if (c.request)
            p->setProcessingMode(Nodlet::ModeMute, false);
        if (c.settleAfter)
            p->finishLoad();
        pull(*p, stamp += 256);
        EXPECT_EQ(p->fromModeForTest(), c.from) << c.name;
        EXPECT_EQ(p->fadePositionForTest(), c.position) << c.name;
        // Taken: the next request fades from what the block applied.
        p->setProcessingMode(Nodlet::ModeBypass, false);
        pull(*p, stamp += 256);
        // In the three cases with a request, Mute was the mode applied, even where its fade had
        // only reached 256 of 264. With a settle alone the module is still in Process, so the next
        // fade starts from there.
        EXPECT_EQ(p->fromModeForTest(), c.request ? Nodlet::ModeMute : Nodlet::ModeProcess) << c.name;
        EXPECT_EQ(p->fadePositionForTest(), 256u) << c.name;
        // Asked for another mode and back before the block: the fade ends
        // on the mode it was fading to, at no position.
        p->setProcessingMode(Nodlet::ModeProcess, false);
        p->setProcessingMode(Nodlet::ModeBypass, false);
        // Two requests arrived, but the last names the mode the running fade was heading for. That
        // fade, at position 256, is ended rather than restarted.
        pull(*p, stamp += 256);
        EXPECT_EQ(p->fromModeForTest(), Nodlet::ModeBypass) << c.name;
        EXPECT_EQ(p->fadePositionForTest(), 0u) << c.name;
    }
}

TEST_F(Fades, ProcessAndBypassCrossfadeBlockByBlock)
{
    Probe* src = add(new Probe(0, 1));
    Probe* p = add(new Probe(1, 2));
    src->offset = 1;
    p->offset = 5;   // processed: 1 + 5 = 6 on output 0, 0 + 5 on output 1
    connect(*src, 0, *p, 0);
    pull(*p, 0);

    p->setProcessingMode(Nodlet::ModeBypass, false);
    pull(*p, 256);
    // Taken once and read again after later pulls, which relies on the output buffers staying
    // where they are.
    const Sample* o0 = p->getSampleOutputBuffer(0);
    const Sample* o1 = p->getSampleOutputBuffer(1);
    const double g = dsp.fadeTable[200];
    EXPECT_DOUBLE_EQ(o0[200], static_cast<Sample>(6 * (1 - g) + 1 * g));
    EXPECT_DOUBLE_EQ(o1[200], static_cast<Sample>(5 * (1 - g)));   // no input to cross to
    // This block starts at fade position 256, so by sample 100 the 264-sample fade is over.
    pull(*p, 512);
    EXPECT_EQ(o0[100], 1);   // past the fade: the input only
    EXPECT_EQ(o1[100], 0);
    pull(*p, 768);
    EXPECT_EQ(o0[0], 1);
    EXPECT_EQ(o1[0], 0);
    EXPECT_EQ(p->fromModeForTest(), Nodlet::ModeBypass);

    // A change in the middle of a fade starts a new one from the last block's mode.
    p->setProcessingMode(Nodlet::ModeProcess, false);
    pull(*p, 1024);
    p->setProcessingMode(Nodlet::ModeBypass, false);
    pull(*p, 1280);
    // The earlier fade had reached only 256 of 264, but the new one starts from the full processed
    // level 6 and not from the mix reached so far.
    EXPECT_DOUBLE_EQ(o0[10], static_cast<Sample>(6 * (1 - dsp.fadeTable[10]) + dsp.fadeTable[10]));
}

// Another thread asks for modes while blocks run: the request reaches the
// block start without a data race (the thread sanitizer run checks it), and
// whatever the order, the output is one of the modes or a fade between them.
TEST_F(Fades, ModesAskedForOnAnotherThreadAreTakenAtTheBlockStart)
{
    Probe* src = add(new Probe(0, 1));
    Probe* p = add(new Probe(1, 1));
    src->offset = 1;
    p->offset = 5;
    connect(*src, 0, *p, 0);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int round = 0; !done.load(); ++round) {
            p->setProcessingMode(round % 3, false);
            // Now and then a settle is mixed in, so the block start meets both kinds of request.
            if (round % 7 == 0)
                p->finishLoad();
            (void)p->getProcessingMode();
        }
    });
    for (uint64_t stamp = 0; stamp < 256 * 300; stamp += 256) {
        const Sample* out = pull(*p, stamp);
        // Mute gives 0, bypass gives 1 and processing gives 1 + 5 = 6. A fade mixes two of these,
        // so it stays between 0 and 6 whatever the timing.
        for (uint32_t k = 0; k < 256; ++k)
            ASSERT_TRUE(out[k] >= 0 && out[k] <= 6) << stamp << " " << k;
    }
    // Must come before the join, since the other thread loops until it sees the flag.
    done = true;
    gui.join();
    // Settled on the last request: the next blocks give that mode's output.
    p->setProcessingMode(Nodlet::ModeBypass, false);
    // The first block takes the request and may start a fade of 264 samples, which ends early in
    // the second. The third is therefore past it and holds the input alone.
    pull(*p, 256 * 300);
    pull(*p, 256 * 301);
    EXPECT_EQ(pull(*p, 256 * 302)[0], 1);
}

TEST_F(Fades, WithoutFadesAModeChangeActsAtOnceAndUnknownModesRunNothing)
{
    Probe* src = add(new Probe(0, 1, 0, 1));
    Probe* p = add(new Probe(1, 2, 1, 2));
    src->offset = 1;
    p->offset = 5;
    connect(*src, 0, *p, 0);
    connect(*src, 1, *p, 1);
    p->setFades(false);
    src->onProcess = [&] {
        MIDIEvent e;
        e.status = 0x90;
        e.data2 = 64;
        src->getMIDIOutputEvents(0) = {e};
    };

    // Requested before the first pull, so the module has not processed at all yet. Bypass pairs
    // pins by number: output 0 gets the input of its type, and output 1, having no such input, is
    // silent or empty.
    p->setProcessingMode(Nodlet::ModeBypass, false);
    pull(*p, 0);
    EXPECT_EQ(p->getSampleOutputBuffer(0)[3], 1);
    EXPECT_EQ(p->getSampleOutputBuffer(1)[3], 0);
    EXPECT_EQ(p->getMIDIOutputEvents(0).size(), 1u);
    EXPECT_TRUE(p->getMIDIOutputEvents(1).empty());
    p->setProcessingMode(Nodlet::ModeMute, false);
    pull(*p, 256);
    EXPECT_EQ(p->getSampleOutputBuffer(0)[3], 0);
    EXPECT_TRUE(p->getMIDIOutputEvents(0).empty());
    p->setProcessingMode(Nodlet::ModeProcess, false);
    pull(*p, 512);
    EXPECT_EQ(p->getSampleOutputBuffer(0)[3], 6);

    // No mode has this number. Nothing runs and nothing is cleared, so the 6 from the block before
    // is still there; the count of 1 is the single Process block at stamp 512.
    p->setProcessingMode(7, false);
    pull(*p, 768);
    EXPECT_EQ(p->getSampleOutputBuffer(0)[3], 6);
    EXPECT_EQ(p->blocks, 1);
}

// Velocities scale by the fade weight and are truncated to whole numbers. In MIDI a note-on with
// velocity 0 counts as a note-off, so a fade-in keeps at least 1: at position 0, 100 * 0 = 0
// becomes 1.
TEST_F(Fades, FadedNoteOnsKeepVelocityOnFadeIn)
{
    Probe* p = add(new Probe(0, 0, 0, 1));
    auto noteOn = [](uint8_t velocity) {
        MIDIEvent e;
        e.status = 0x91;
        e.data2 = velocity;
        return e;
    };
    struct Case { uint32_t position; bool fadeIn; uint8_t velocity; } cases[] = {
        {0, true, 100},    // w = 0: would be a note-off
        {1, true, 3},
        {100, true, 100},
        {100, false, 100},
        {0, false, 100},
    };
    for (const auto& c : cases) {
        p->getMIDIOutputEvents(0) = {noteOn(c.velocity), MIDIEvent{0x80, 1, 90}};
        // Set again for each case, so that no case depends on where the one before left the
        // position.
        p->setFadePositionForTest(c.position);
        p->fadeOutputs(kAllSignalTypes, c.fadeIn);
        const double w = dsp.fadeTable[c.position];
        int expected = static_cast<int>(c.velocity * (c.fadeIn ? w : 1 - w));
        if (c.fadeIn && expected == 0)
            expected = 1;
        EXPECT_EQ(p->getMIDIOutputEvents(0)[0].data2, expected) << c.position << " " << c.fadeIn;
        EXPECT_EQ(p->getMIDIOutputEvents(0)[1].data2, 90);   // only note-ons scale
    }
}

TEST_F(Evaluation, ExceptionReleasesClaimsAndEndsOnlyTheBlock)
{
    Probe* src = add(new Probe(0, 1));
    Probe* mid = add(new Probe(1, 1));
    Probe* sink = add(new Probe(1, 1));
    connect(*src, 0, *mid, 0);
    connect(*mid, 0, *sink, 0);
    src->offset = 3;
    bool fail = true;
    // Captures fail by reference, so clearing it further down lets the same graph recover.
    mid->onProcess = [&] {
        if (fail)
            throw std::runtime_error("bad block");
    };

    std::atomic<bool> crashed{false};
    context.events.clear();
    for (uint64_t stamp : {64u, 128u}) {
        // The throw happens in mid, nested in sink's evaluation, and both must drop their busy
        // claim on the way out, or a later block could not claim them. The failed stamp is not
        // recorded as done.
        EXPECT_FALSE(ThreadEdge::run(crashed, &context, [&] { pull(*sink, stamp); }));
        EXPECT_FALSE(mid->isBusy());
        EXPECT_FALSE(sink->isBusy());
        EXPECT_NE(sink->lastStampForTest(), stamp);
    }
    EXPECT_TRUE(crashed.load());
    // Two blocks failed, but the crash is reported only for the first: the flag was already set at
    // the second.
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{InstanceEvent::Crash}));   // once

    fail = false;
    // The crashed flag is still set here and does not stop later blocks from running.
    EXPECT_TRUE(ThreadEdge::run(crashed, &context, [&] { pull(*sink, 192); }));
    EXPECT_EQ(sink->getSampleOutputBuffer(0)[0], 3);
}

TEST_F(Evaluation, MetersFollowTheBlocksWhileMonitoring)
{
    Probe* src = add(new Probe(0, 1));
    Probe* p = add(new Probe(1, 1));
    connect(*src, 0, *p, 0);
    p->setMonitoring(true);
    p->gain = -2;
    src->offset = 0.75;
    pull(*p, 64);
    // References, so the same names show the values after the second pull as well. Output: 0.75 *
    // -2 = -1.5, which keeps its sign in extreme and counts as clipped because its size is above
    // 1.
    const PinMeter& in = p->getSampleInputMeter(0);
    const PinMeter& out = p->getSampleOutputMeter(0);
    EXPECT_FLOAT_EQ(in.level, 0.75f);
    EXPECT_EQ(in.clipped, 0);
    EXPECT_FLOAT_EQ(out.extreme, -1.5f);
    EXPECT_EQ(out.clipped, 1);
    EXPECT_EQ(out.updated, 1);

    src->offset = 0;
    pull(*p, 128);
    // The level halves ten times a second. At 44100 / 64, about 689 blocks a second, one block
    // multiplies it by about 0.99, so 0.75 falls to about 0.7425. The hold and maximum levels do
    // not fall yet, while extreme is that of the latest block.
    const double decay = std::pow(0.5, 10.0 / (44100.0 / 64));
    EXPECT_FLOAT_EQ(in.level, static_cast<float>(0.75 * decay));
    EXPECT_FLOAT_EQ(in.holdLevel, 0.75f);
    EXPECT_FLOAT_EQ(in.maxLevel, 0.75f);
    EXPECT_EQ(in.extreme, 0.0f);
}

TEST_F(Evaluation, StepByStepDelaysCyclesByOneSampleAndSumsCables)
{
    Probe* a = add(new Probe(1, 1));
    Probe* b = add(new Probe(1, 1));
    Probe* c = add(new Probe(0, 1));
    Probe* sum = add(new Probe(1, 1));
    a->offset = 1;
    b->offset = 10;
    c->offset = 100;
    connect(*a, 0, *b, 0);
    connect(*b, 0, *a, 0);
    connect(*a, 0, *sum, 0);
    connect(*c, 0, *sum, 0);

    std::vector<MIDIEvent> midi;
#ifdef NODLET_DISCRETE
    std::vector<DiscreteEvent> discrete;
// The argument list differs with the build: with discrete events there is one more vector to pass.
// The macro lets the calls below read the same in both builds.
#define STEP_EVENTS midi, discrete
#else
#define STEP_EVENTS midi
#endif
    // Starts at a value no check expects, so a call that leaves it unwritten is noticed.
    Sample value = -1;
    const Sample expectA[] = {11, 22, 33};
    for (uint64_t k = 0; k < 3; ++k) {
        // First step: b = 0 + 10, a = 10 + 1 = 11, and with c the sum is 111. The cycle delays by
        // one step here, where a block pull delays it by a whole block.
        sum->evaluateSample(output(*sum, 0), 1000 + k, value, STEP_EVENTS);
        EXPECT_EQ(value, expectA[k] + 100) << k;
    }
    EXPECT_EQ(a->steps, 3);
    EXPECT_EQ(a->blocks, 0);

    c->setEnabled(false);
    sum->evaluateSample(output(*sum, 0), 1003, value, STEP_EVENTS);
    EXPECT_EQ(value, 44);   // a disabled producer reads as 0
    c->evaluateSample(output(*c, 0), 1003, value, STEP_EVENTS);
    EXPECT_EQ(value, 0);

    sum->setProcessingMode(Nodlet::ModeBypass, false);
    sum->evaluateSample(output(*sum, 0), 1004, value, STEP_EVENTS);
    EXPECT_EQ(value, 55);
    // Mute takes hold within this one step: stepping applies a mode without fading.
    sum->setProcessingMode(Nodlet::ModeMute, false);
    sum->evaluateSample(output(*sum, 0), 1005, value, STEP_EVENTS);
    EXPECT_EQ(value, 0);
#undef STEP_EVENTS
}

TEST_F(Evaluation, CombinedPullGathersSampleAndMIDI)
{
    Probe* a = add(new Probe(0, 1, 0, 1));
    Probe* b = add(new Probe(0, 1));
    Probe* pin = add(new Probe(1, 0, 1, 0));
    a->offset = 1;
    b->offset = 2;
    a->onProcess = [&] {
        MIDIEvent e;
        e.status = 0xB0;
        e.offset = 9;
        a->getMIDIOutputEvents(0) = {e};
    };
    connect(*a, 0, *pin, 0);
    connect(*b, 0, *pin, 0);
    connect(*a, 1, *pin, 1);
    // One call evaluates the producers for both signal types: the samples add up to 1 + 2 = 3 and
    // the event arrives with its offset kept.
    pin->gatherInputsCombined(64);
    EXPECT_EQ(pin->getSampleInput(0)[5], 3);
    ASSERT_EQ(pin->getMIDIInputEvents(0).size(), 1u);
    EXPECT_EQ(pin->getMIDIInputEvents(0)[0].offset, 9);

    a->setEnabled(false);
    Sample* s = nullptr;
    std::vector<MIDIEvent> midi;
    // The pin asked for is a MIDI output, yet the disabled module still hands out its first sample
    // buffer, and no events.
    a->evaluate(output(*a, 1), 128, s, midi, nullptr, nullptr);
    EXPECT_EQ(s, a->getSampleOutputBuffer(0));
    EXPECT_TRUE(midi.empty());
}

TEST_F(Evaluation, WorkerOwnedProducerIsReadOnlyWhenItsBlockIsDone)
{
    dsp.offline = 1;   // generous wait limit: the test machine may be slow
    Probe* worked = add(new Probe(0, 1));
    Probe* sink = add(new Probe(1, 1));
    connect(*worked, 0, *sink, 0);
    worked->setThreaded(true);
    worked->offset = 7;

    // Not begun by its worker: the reader neither evaluates it nor reads
    // buffers that may be written; it gets silence.
    pull(*sink, 64);
    EXPECT_EQ(worked->blocks, 0);
    EXPECT_EQ(sink->getSampleInput(0), dsp.silentBlock);

    // Busy on its worker: the reader waits for the finished block.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    // The hook holds the block open, and started shows that the worker is inside it. Pulling
    // before that could find the block not begun and get silence instead of waiting.
    worked->onProcess = [&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    };
    std::thread worker([&] { worked->evaluateForStamp(128); });
    while (!started)
        std::this_thread::yield();
    // A separate thread has to release the worker, because this one is about to block in the pull.
    // The short sleep makes it likely that the reader is already waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        release = true;
    });
    pull(*sink, 128);
    worker.join();
    releaser.join();
    EXPECT_EQ(sink->getSampleInput(0), worked->getSampleOutputBuffer(0));
    EXPECT_EQ(sink->getSampleOutputBuffer(0)[0], 7);
    // The one block is the worker's; the reader did not run the module itself.
    EXPECT_EQ(worked->blocks, 1);
}

// Without the offline setting the wait is short: 64 samples at 44100 Hz last about 1.5 ms. The
// worker is released only after the pull returns, so a reader that waited for the block to finish
// would hang here.
TEST_F(Evaluation, WorkerStillBusyPastTheBlockGivesSilence)
{
    Probe* worked = add(new Probe(0, 1));
    Probe* sink = add(new Probe(1, 1));
    connect(*worked, 0, *sink, 0);
    worked->setThreaded(true);
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    worked->onProcess = [&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    };
    std::thread worker([&] { worked->evaluateForStamp(64); });
    while (!started)
        std::this_thread::yield();
    pull(*sink, 64);   // gives up after one block's duration
    release = true;
    worker.join();
    EXPECT_EQ(sink->getSampleInput(0), dsp.silentBlock);
}

TEST_F(Evaluation, TwoThreadsShareOneEvaluationPerStamp)
{
    Probe* shared = add(new Probe(0, 1));
    Probe* left = add(new Probe(1, 1));
    Probe* right = add(new Probe(1, 1));
    connect(*shared, 0, *left, 0);
    connect(*shared, 0, *right, 0);
    dsp.offline = 1;
    constexpr int kBlocks = 300;
    std::atomic<int> wrong{0};
    // Both readers must be done with a stamp before either asks for the next, or the shared module
    // could overwrite its buffer while the other still reads it.
    std::barrier blockEnd(2);   // the driver's block boundary
    auto run = [&](Probe* consumer) {
        for (int i = 1; i <= kBlocks; ++i) {
            const uint64_t stamp = static_cast<uint64_t>(i) * 64;
            Sample* s = pull(*consumer, stamp);
            if (s[0] != static_cast<Sample>(stamp))
                ++wrong;
            blockEnd.arrive_and_wait();
        }
    };
    // The output of a block equals its own stamp, and the readers pass it on unchanged, so a stale
    // or silent block shows up as a wrong value.
    shared->onProcess = [&] { shared->offset = static_cast<Sample>(shared->getCurrentStamp()); };
    std::thread t([&] { run(left); });
    run(right);
    t.join();
    // 300 blocks and not 600: whichever thread comes first evaluates, and the other uses the
    // result.
    EXPECT_EQ(shared->blocks, kBlocks);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace tarvik
