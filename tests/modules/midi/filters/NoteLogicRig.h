#pragma once
// The note-logic and transposer modules as one table, a rig that runs one of them block by
// block without the test framework, and a seeded random note stream: shared
// by the hanging-note test and the fuzz target.
#include "model/context/DSPInfo.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "modules/midi/filters/GateLatchScaler.h"
#include "modules/midi/filters/MIDIComparisonFilter.h"
#include "modules/midi/filters/MIDINoteDynamicFilter.h"
#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/transposers/FieldRemappers.h"
#include "modules/midi/transposers/NoteRemappers.h"
#include "modules/midi/transposers/NoteTransposers.h"
#include "support/FakeNodletContext.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace tarvik::test::note_logic {

// How a module treats the notes that pass through it.
enum class Notes {
    // Whatever its parameters and a constant sample input, as long as they
    // stay unchanged, every note ended on the input is ended on each output.
    EndedWithFixedSettings,
    // The same while its parameters change between blocks.
    EndedAcrossChanges,
    // It may keep notes sounding by design (a latch, a gate signal).
    MayHold,
};

struct ModuleEntry {
    const char* name;
    std::function<Nodlet*()> make;
    Notes notes;
};

// Every module of the note-logic and transposer families; adding a type is
// one line.
inline const std::vector<ModuleEntry>& noteLogicModules()
{
    static const std::vector<ModuleEntry> modules = {
        {"channel filter", [] { return new MIDIChannelFilter; }, Notes::EndedWithFixedSettings},
        {"message filter", [] { return new MIDIMessageFilter; }, Notes::MayHold},
        {"misc sysex filter", [] { return new MIDIMiscSysexFilter; }, Notes::EndedAcrossChanges},
        {"note filter", [] { return new MIDINoteFilter; }, Notes::EndedWithFixedSettings},
        {"note range filter", [] { return new MIDINoteFilterRange; }, Notes::EndedWithFixedSettings},
        {"note velocity filter", [] { return new MIDINoteVelocityFilter; }, Notes::EndedAcrossChanges},
        {"CC filter", [] { return new MIDICCFilter; }, Notes::EndedWithFixedSettings},
        {"comparison filter", [] { return new MIDIComparisonFilter; }, Notes::MayHold},
        {"dynamic note filter", [] { return new MIDINoteDynamicFilter; }, Notes::EndedAcrossChanges},
        {"gate", [] { return new MIDIGate; }, Notes::MayHold},
        {"note latch", [] { return new MIDINoteLatch; }, Notes::MayHold},
        {"CC value scaler", [] { return new MIDICCValueScaler; }, Notes::EndedAcrossChanges},
        {"velocity scaler", [] { return new MIDIVelocityScaler; }, Notes::EndedAcrossChanges},
        {"transposer", [] { return new MIDITranspose; }, Notes::EndedAcrossChanges},
        {"basic transposer", [] { return new BasicMIDINoteTranspose; }, Notes::EndedAcrossChanges},
        {"note shuffler", [] { return new MIDINoteShuffler; }, Notes::EndedAcrossChanges},
        {"note-off to note-on", [] { return new MIDINoteOffToNoteOn(0); }, Notes::MayHold},
        {"note-on to note-off", [] { return new MIDINoteOffToNoteOn(1); }, Notes::EndedAcrossChanges},
        {"velocity remapper", [] { return new MIDINoteVelocityRemapper(0); }, Notes::EndedAcrossChanges},
        {"note-off velocity remapper", [] { return new MIDINoteVelocityRemapper(1); }, Notes::EndedAcrossChanges},
        {"channel remapper", [] { return new MIDIChannelRemapper; }, Notes::EndedWithFixedSettings},
        {"note remapper", [] { return new MIDINoteRemapper; }, Notes::EndedWithFixedSettings},
        {"CC remapper", [] { return new MIDICCRemapper; }, Notes::EndedAcrossChanges},
        {"CC type remapper", [] { return new MIDICCTypeRemapper; }, Notes::EndedAcrossChanges},
    };
    return modules;
}

// Runs one module as the graph does: input vectors filled per block, output
// vectors emptied before each block. Single thread.
class NoteLogicRig {
public:
    explicit NoteLogicRig(Nodlet* module, int32_t blockSize = 64)
        : dsp_(std::make_unique<DSPInfo>(48000, blockSize, 512, 2, 0, 0)), context_(dsp_.get()), module_(module)
    {
        module_->setContext(&context_);
        module_->init(&context_, dsp_.get());
        module_->start();
        inputs_.assign(module_->getNumInputs(SignalSample), std::vector<Sample>(size_t(dsp_->bufferSize), 0));
        for (size_t i = 0; i < inputs_.size(); ++i)
            module_->setSampleInputPointer(i, inputs_[i].data());
    }
    ~NoteLogicRig() { module_->stop(); }
    NoteLogicRig(const NoteLogicRig&) = delete;
    NoteLogicRig& operator=(const NoteLogicRig&) = delete;

    Nodlet& module() { return *module_; }
    int32_t blockSize() const { return dsp_->bufferSize; }
    size_t outputs() const { return module_->getNumOutputs(SignalMIDI); }

    // Sets parameter `id` (of the module's own) to the fraction 0..1 of its
    // range, as the GUI would.
    void setFraction(int id, double fraction)
    {
        Parameter* p = module_->getParameter(id);
        if (!p || p->getType() == Parameter::StringType)
            return;
        if (p->getType() == Parameter::BoolType)
            module_->setParameterBool(p, fraction >= 0.5);
        else
            module_->setParameterDouble(p, p->getMin() + fraction * (p->getMax() - p->getMin()));
        module_->fireParameterUpdate(p, true);
    }
    // Every parameter of the module's own to a fraction drawn from random.
    template <typename Random>
    void scramble(Random&& random)
    {
        std::vector<Parameter*> params;
        module_->getParameters(params);
        for (Parameter* p : params)
            if (p->getId() >= 0)
                setFraction(p->getId(), double(random() % 1001) / 1000.0);
    }

    // One block: every sample input holds value, the MIDI input the events.
    void run(const std::vector<MIDIEvent>& events, Sample value)
    {
        for (std::vector<Sample>& in : inputs_)
            in.assign(in.size(), value);
        if (module_->getNumInputs(SignalMIDI) > 0)
            module_->getMIDIInputEvents(0) = events;
        for (size_t port = 0; port < outputs(); ++port)
            module_->getMIDIOutputEvents(port).clear();
        module_->process();
    }
    const std::vector<MIDIEvent>& output(size_t port) { return module_->getMIDIOutputEvents(port); }

private:
    std::unique_ptr<DSPInfo> dsp_;
    FakeNodletContext context_;
    std::unique_ptr<Nodlet> module_;
    std::vector<std::vector<Sample>> inputs_;
};

// A seeded random stream over several channels: note-ons of keys not held,
// their note-offs (0x80 with any release velocity, or 0x90 with velocity 0),
// controllers, program changes, pitch bend and clock between them, in time
// order within each block; close() ends every key still held.
class NoteStream {
public:
    NoteStream(uint32_t seed, int channels) : random_(seed), channels_(channels < 1 ? 1 : channels > 16 ? 16 : channels)
    {
    }

    std::vector<MIDIEvent> block(int32_t blockSize, int events)
    {
        std::vector<int32_t> offsets;
        for (int k = 0; k < events; ++k)
            offsets.push_back(int32_t(random_() % uint32_t(blockSize)));
        std::sort(offsets.begin(), offsets.end());
        std::vector<MIDIEvent> out;
        for (int k = 0; k < events; ++k) {
            MIDIEvent e;
            e.offset = offsets[size_t(k)];
            const uint32_t what = random_() % 10;
            if (what < 5) {
                const uint8_t channel = uint8_t(random_() % uint32_t(channels_));
                const uint8_t note = uint8_t(random_() % 128);
                e.cents = (random_() % 4 == 0) ? 25.0f : 0.0f;
                e.data1 = note;
                if (held_[channel][note] == 0) {
                    e.status = uint8_t(0x90 | channel);
                    e.data2 = uint8_t(1 + random_() % 127);
                    held_[channel][note] = e.cents == 0.0f ? 1 : 2;
                } else {
                    e.cents = held_[channel][note] == 1 ? 0.0f : 25.0f;
                    end(e, channel, note);
                }
            } else if (what < 7) {
                e.status = uint8_t(0xB0 | random_() % uint32_t(channels_));
                e.data1 = uint8_t(random_() % 128);
                e.data2 = uint8_t(random_() % 128);
            } else if (what == 7) {
                e.status = uint8_t(0xC0 | random_() % uint32_t(channels_));
                e.data1 = uint8_t(random_() % 128);
            } else if (what == 8) {
                e.status = uint8_t(0xE0 | random_() % uint32_t(channels_));
                e.data1 = uint8_t(random_() % 128);
                e.data2 = uint8_t(random_() % 128);
            } else {
                e.status = 0xF8;
            }
            out.push_back(e);
        }
        return out;
    }

    // Note-offs of every key still held, at offset 0.
    std::vector<MIDIEvent> close()
    {
        std::vector<MIDIEvent> out;
        for (uint8_t c = 0; c < 16; ++c)
            for (int n = 0; n < 128; ++n)
                if (held_[c][n]) {
                    MIDIEvent e;
                    e.data1 = uint8_t(n);
                    e.cents = held_[c][n] == 1 ? 0.0f : 25.0f;
                    end(e, c, uint8_t(n));
                    out.push_back(e);
                }
        return out;
    }

    uint32_t draw() { return random_(); }

private:
    void end(MIDIEvent& e, uint8_t channel, uint8_t note)
    {
        if (random_() % 2) {
            e.status = uint8_t(0x80 | channel);
            e.data2 = uint8_t(random_() % 128);
        } else {
            e.status = uint8_t(0x90 | channel);
            e.data2 = 0;
        }
        held_[channel][note] = 0;
    }

    std::mt19937 random_;
    int channels_;
    uint8_t held_[16][128] = {};
};

} // namespace tarvik::test::note_logic
