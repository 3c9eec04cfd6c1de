#include "engine/walk/BlockSchedule.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "support/HeavyNodlets.h"
#include "support/ScheduleTwin.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;
using test::TwinBase;

// A module with cables of every type: sample, MIDI, magnitude and discrete
// inputs and one output of each. Every output depends on its inputs in
// their order and on a running count, so an event merged out of order, a
// spectrum summed wrongly, a feedback edge read at the wrong block or a
// module run twice shows in every later block of its readers.
class Typed : public TestModule {
public:
    Typed(uint32_t samples, uint32_t midi, uint32_t spectra, uint32_t discrete, int id) : id_(id)
    {
        pins(SignalSample, samples, 1).pins(SignalMIDI, midi, 1).pins(SignalMagnitude, spectra, 1);
#ifdef NODLET_DISCRETE
        pins(SignalDiscrete, discrete, 1);
#else
        (void)discrete;
#endif
        onProcess = [this](TestModule&) { step(); };
    }

    // The pin's index among all of the module's pins of its direction.
    int pin(int32_t direction, int32_t type, int32_t indexInType)
    {
        for (const PinInfo& p : getConnectors(direction))
            if (p.type == type && p.indexInType == indexInType)
                return p.index;
        return -1;
    }
    // What a block left behind, as one list of numbers: input and output
    // events in order, spectra and (with samples) the sample output.
    std::vector<double> trace(bool samples = true)
    {
        std::vector<double> t;
        for (auto* events : {&midiPorts().inputs(), &midiPorts().outputs()})
            for (const auto& v : *events) {
                t.push_back(-1);
                for (const MIDIEvent& e : v)
                    t.insert(t.end(), {double(e.status), double(e.data1), double(e.data2), double(e.offset)});
            }
#ifdef NODLET_DISCRETE
        for (auto* events : {&discretePorts().inputs(), &discretePorts().outputs()})
            for (const auto& v : *events) {
                t.push_back(-2);
                for (const DiscreteEvent& e : v)
                    t.insert(t.end(), {double(e.offset), e.value});
            }
#endif
        for (const auto& frames : magnitudePorts().outputs())
            for (float* f : frames)
                t.insert(t.end(), f, f + dsp().fftBins);
        if (samples)
            t.insert(t.end(), samplePorts().out(0), samplePorts().out(0) + dsp().bufferSize);
        return t;
    }
    // The inputs as process() sees them: samples and events.
    std::vector<double> inputTrace()
    {
        std::vector<double> t;
        for (Sample* in : samplePorts().inputs())
            t.insert(t.end(), in, in + dsp().bufferSize);
        for (const auto& v : midiPorts().inputs())
            for (const MIDIEvent& e : v)
                t.insert(t.end(), {double(e.data1), double(e.data2), double(e.offset)});
#ifdef NODLET_DISCRETE
        for (const auto& v : discretePorts().inputs())
            for (const DiscreteEvent& e : v)
                t.insert(t.end(), {double(e.offset), e.value});
#endif
        return t;
    }

private:
    void step()
    {
        const uint32_t n = dsp().bufferSize;
        const uint32_t bins = dsp().fftBins;
        double digest = 0;
        auto add = [&digest](double x) { digest = digest * 1.0009765625 + x; };
        auto& midi = midiPorts().out(0);
        for (const auto& v : midiPorts().inputs())
            for (const MIDIEvent& e : v) {
                add(e.data1 + e.offset * 0.25);
                MIDIEvent out = e;
                out.data2 = static_cast<uint8_t>((e.data2 + 1) & 0x7F);
                out.offset = static_cast<int32_t>((uint32_t(e.offset) * 3 + count_) % n);
                if (midi.size() < 24)
                    midi.push_back(out);
            }
        MIDIEvent own;
        own.status = 0x90;
        own.data1 = static_cast<uint8_t>(id_);
        own.offset = static_cast<int32_t>((count_ * 5 + uint32_t(id_)) % n);
        midi.push_back(own);
#ifdef NODLET_DISCRETE
        auto& discrete = discretePorts().out(0);
        for (const auto& v : discretePorts().inputs())
            for (const DiscreteEvent& e : v) {
                add(e.value + e.offset * 0.5);
                DiscreteEvent out = e;
                out.value = e.value * 0.5 + count_;
                out.offset = (e.offset + count_) % n;
                if (discrete.size() < 24)
                    discrete.push_back(out);
            }
        DiscreteEvent value;
        value.value = id_ + count_ * 0.125;
        value.offset = (count_ * 7 + uint32_t(id_)) % n;
        discrete.push_back(value);
#endif
        for (size_t f = 0; f < magnitudePorts().out(0).size(); ++f)
            for (uint32_t b = 0; b < bins; ++b) {
                float x = 0;
                for (const auto& in : magnitudePorts().inputs())
                    x += in[f][b];
                magnitudePorts().out(0)[f][b] = x * 0.5f + float(count_ % 64) + float(b) * 0.001f;
            }
        for (uint32_t k = 0; k < n; ++k) {
            Sample x = 0;
            for (Sample* in : samplePorts().inputs())
                x += in[k];
            samplePorts().out(0)[k] = x * Sample(0.5) + count_ * Sample(0.001) + Sample(digest * 1e-6) + id_ * Sample(0.01);
        }
        ++count_;
    }

    int id_;
    uint32_t count_ = 0;
};

// Typed modules, twice: pulled from the ends, and walked by a schedule.
class TypedTwin : public TwinBase<Typed> {
public:
    explicit TypedTwin(int32_t block = 16) : TwinBase(block, 8, 1) {}

    // lends: the scheduled copy lends its outputs (Nodlet::Declared::writesWholeBlocks).
    int add(uint32_t samples, uint32_t midi, uint32_t spectra, uint32_t discrete, bool lends = false)
    {
        const int id = static_cast<int>(pulled.size());
        for (auto* side : {&pulled, &scheduled}) {
            auto m = std::make_unique<Typed>(samples, midi, spectra, discrete, id + 1);
            m->init(&context, &dsp);
            m->wholeBlocks(lends && side == &scheduled);
            side->push_back(std::move(m));
        }
        lends_.push_back(lends);
        return id;
    }
    // The scheduled copy stands for a device: the test runs it after the
    // walk, as its driver does, and first sees the inputs the walk gathered.
    void drive(int i)
    {
        scheduled[i]->drivenEnd();
        driven_.push_back(i);
    }
    void connect(int32_t type, int producer, int listener, int in)
    {
        for (auto* side : {&pulled, &scheduled}) {
            Typed& p = *(*side)[producer];
            Typed& l = *(*side)[listener];
            test::connectSample(p, p.pin(Nodlet::Outputs, type, 0), l, l.pin(Nodlet::Inputs, type, in));
        }
    }
    void blocks(int count)
    {
        for (int b = 0; b < count; ++b, stamp += dsp.bufferSize) {
            for (int e : ends_)
                pulled[e]->evaluateForStamp(stamp);
            schedule.run(stamp);
            for (int d : driven_) {
                ASSERT_TRUE(NodletRunState::inputsGathered(*scheduled[d], stamp));
                ASSERT_EQ(pulled[d]->inputTrace(), scheduled[d]->inputTrace()) << "driven " << d << " stamp " << stamp;
                scheduled[d]->evaluateForStamp(stamp);
            }
            // A module that lends its outputs is compared through its readers.
            for (size_t i = 0; i < pulled.size(); ++i)
                ASSERT_EQ(pulled[i]->trace(!lends_[i]), scheduled[i]->trace(!lends_[i]))
                    << "module " << i << " stamp " << stamp;
        }
    }

    uint64_t stamp = 0;

private:
    std::vector<int> driven_;
    std::vector<bool> lends_;
};

// MIDI, spectral and discrete cables walked as they are pulled: merges of
// several cables in cable order (made against the walk's order too), sums
// of spectra, a feedback edge of each type, a producer bypassed, muted and
// disabled on the way, and a module with event pins and no event cable.
TEST(BlockSchedule, MatchesPullEvaluationOnMIDISpectralAndDiscreteCables)
{
    TypedTwin t;
    const int a = t.add(0, 0, 0, 0), b = t.add(0, 0, 0, 0);
    const int merge = t.add(1, 2, 1, 2);
    const int loop = t.add(0, 1, 1, 1);
    const int end = t.add(2, 2, 2, 2);
    const int idle = t.add(0, 1, 0, 1);       // event pins, nothing connected
    std::vector<int32_t> types = {SignalMIDI, SignalMagnitude};
#ifdef NODLET_DISCRETE
    types.push_back(SignalDiscrete);
#endif
    for (int32_t type : types) {
        t.connect(type, b, merge, 0);          // b's cable first, though a runs first
        t.connect(type, a, merge, 0);
        t.connect(type, merge, loop, 0);
        t.connect(type, loop, merge, type == SignalMagnitude ? 0 : 1);   // feedback
        t.connect(type, merge, end, 0);
        t.connect(type, a, end, 1);
        t.connect(type, loop, end, 1);
    }
    t.connect(SignalSample, merge, end, 0);
    t.connect(SignalSample, loop, end, 1);
    t.build({end, idle});
    EXPECT_EQ(t.schedule.order().size(), 6u);

    t.blocks(4);
    t.each(merge, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeBypass, false); });
    t.each(loop, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeMute, false); });
    t.blocks(30);
    t.each(merge, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeProcess, false); });
    t.each(loop, [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeProcess, false); });
    t.each(a, [](Nodlet& m) { m.setEnabled(false); });
    t.blocks(30);
    t.each(a, [](Nodlet& m) { m.setEnabled(true); });
    t.blocks(4);
    for (size_t i = 0; i < t.pulled.size(); ++i)
        EXPECT_EQ(t.scheduled[i]->blocks, t.pulled[i]->blocks) << "module " << i;
}

// A module its driver runs (a device): the walk sums its sample inputs and
// merges its events at its place in the walk, so the driver's evaluation
// after the walk finds them as the pull evaluation would have gathered
// them. Its producers lend their outputs, and modules walked after it take
// their blocks over; a sum of cables made against the walk's order and a
// single cable too.
TEST(BlockSchedule, TheWalkGathersTheInputsOfAModuleItsDriverRuns)
{
    TypedTwin t(BlockSchedule::kLendFromBlock);
    const bool lend = true;
    const int device = t.add(3, 1, 0, 1);
    std::vector<int> voices;
    for (int v = 0; v < 5; ++v)   // the last one is disabled later: it hands out its own buffer
        voices.push_back(t.add(v == 0 ? 1 : 0, 0, 0, 0, lend && v < 4));
    const int late = t.add(0, 0, 0, 0, lend);
    for (int v : voices) {
        t.connect(SignalSample, v, device, 0);
        t.connect(SignalMIDI, v, device, 0);
#ifdef NODLET_DISCRETE
        t.connect(SignalDiscrete, v, device, 0);
#endif
    }
    t.connect(SignalSample, late, device, 1);
    t.connect(SignalSample, voices[3], device, 2);   // a sum against the walk's order
    t.connect(SignalSample, voices[1], device, 2);
    t.connect(SignalSample, late, voices[0], 0);
    // Walked after the device: takes the blocks the device's producers had.
    const int afterEnd = t.add(4, 0, 0, 0);
    for (int k = 0; k < 4; ++k)
        t.connect(SignalSample, t.add(0, 0, 0, 0, lend), afterEnd, k);
    t.drive(device);
    t.build({device, afterEnd});
    EXPECT_GE(t.schedule.poolBlocks(), 1u);
    t.blocks(6);
    t.each(voices[2], [](Nodlet& m) { m.setProcessingMode(Nodlet::ModeMute, false); });
    t.each(voices[4], [](Nodlet& m) { m.setEnabled(false); });
    t.blocks(20);
    for (size_t i = 0; i < t.pulled.size(); ++i)
        EXPECT_EQ(t.scheduled[i]->blocks, t.pulled[i]->blocks) << "module " << i;
}

// A module built without event inputs and rebuilt with them (its counts
// changed, as a module whose pins follow a setting does): the walk empties
// and merges the new lanes every block, as the pull evaluation does.
TEST(BlockSchedule, EventInputsAddedByARebuildAreWalkedAsPulled)
{
    TypedTwin t;
    const int a = t.add(0, 0, 0, 0), b = t.add(0, 0, 0, 0);
    const int grown = t.add(0, 0, 0, 0);
    t.each(grown, [](Nodlet& m) {
        m.freeBuffers();
        m.setChannels(SignalMIDI, 2, 1);
#ifdef NODLET_DISCRETE
        m.setChannels(SignalDiscrete, 2, 1);
#endif
        m.allocateConnectors();
    });
    std::vector<int32_t> types = {SignalMIDI};
#ifdef NODLET_DISCRETE
    types.push_back(SignalDiscrete);
#endif
    for (int32_t type : types) {
        t.connect(type, a, grown, 0);
        t.connect(type, b, grown, 1);
        t.connect(type, a, grown, 1);
    }
    t.build({grown});
    t.blocks(8);
    EXPECT_EQ(t.scheduled[grown]->blocks, t.pulled[grown]->blocks);
}

} // namespace
} // namespace tarvik
