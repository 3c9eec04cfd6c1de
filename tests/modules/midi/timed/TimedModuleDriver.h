/*
 * Decodes bytes into MIDI messages and setting changes and pushes them through one module, a block
 * at a time. A factory row makes the module, DrivenModule takes ownership and connects it to a
 * fake context, and prepare() reads one block from a ByteStream for run() to process. The two
 * steps are separate so that a caller can measure processing alone. Call prepare() before each
 * run(), since it clears the last block's messages. Parameter, signal and transport changes act on
 * the module during prepare(), not at their place among the messages.
 */
#pragma once
// Runs the timed MIDI modules from a stream of bytes: notes, controllers,
// parameter changes, signal values and transport changes, block by block.
// Used by the fuzz target (fuzz/timed_midi) and the seeded stream test; no
// test framework here.
#include "model/context/DSPInfo.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/SyncInfo.h"
#include "model/sync/SyncSource.h"
#include "modules/midi/timed/MIDIDelays.h"
#include "modules/midi/timed/MIDIQuantizer.h"
#include "modules/midi/timed/NodletArpeggiator.h"
#include "modules/midi/timed/NodletMIDIEcho.h"
#include "modules/midi/players/MIDIKeySwitch.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "modules/midi/players/MatrixSequencer.h"
#include "support/FakeNodletContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// Every module type of the family, one line each.
struct TimedModuleType {
    const char* typeId;
    // Each call allocates a new module that the caller must own; DrivenModule does so.
    Nodlet* (*make)();
};

inline const std::vector<TimedModuleType>& timedModuleTypes()
{
    // Built on the first call, which allocates, so make that call outside any allocation count.
    // The catalogue test expects 16 rows and must change with this table.
    static const std::vector<TimedModuleType> types = {
        {"com.tarvik.MIDIDelay", []() -> Nodlet* { return new MIDIDelay; }},
        {"com.tarvik.MIDIBasicDelay", []() -> Nodlet* { return new MIDIBasicDelay; }},
        {"com.tarvik.MIDISyncedDelay", []() -> Nodlet* { return new MIDISyncedDelay; }},
        {"com.tarvik.MIDIQuantizer", []() -> Nodlet* { return new MIDIQuantizer(false); }},
        {"com.tarvik.MIDIQuantizer.basic", []() -> Nodlet* { return new MIDIQuantizer(true); }},
        {"com.tarvik.Arpeggiator", []() -> Nodlet* { return new NodletArpeggiator(NodletArpeggiator::Timed); }},
        {"com.tarvik.Arpeggiator.basic", []() -> Nodlet* { return new NodletArpeggiator(NodletArpeggiator::Basic); }},
        {"com.tarvik.Arpeggiator.trigger",
         []() -> Nodlet* { return new NodletArpeggiator(NodletArpeggiator::Trigger); }},
        {"com.tarvik.MIDIEcho", []() -> Nodlet* { return new NodletMIDIEcho(false); }},
        {"com.tarvik.MIDIEcho.basic", []() -> Nodlet* { return new NodletMIDIEcho(true); }},
        {"com.tarvik.MIDIKeySwitch", []() -> Nodlet* { return new MIDIKeySwitch; }},
        {"com.tarvik.MidiParticleArpegiator", []() -> Nodlet* { return new MIDIParticleArpegiator; }},
        {"com.tarvik.MatrixSequencer_4", []() -> Nodlet* { return new MatrixSequencer(4, 4, MatrixSequencer::Audio); }},
        {"com.tarvik.MatrixSequencer_8", []() -> Nodlet* { return new MatrixSequencer(8, 8, MatrixSequencer::Audio); }},
        {"com.tarvik.MIDIMatrixSequencer_4", []() -> Nodlet* { return new MatrixSequencer(4, 4, MatrixSequencer::Midi); }},
        {"com.tarvik.MIDIMatrixSequencer_8", []() -> Nodlet* { return new MatrixSequencer(8, 8, MatrixSequencer::Midi); }},
    };
    return types;
}

// A transport the module follows, set block by block: tempo, play flag,
// position and the change flag.
class TestTransport : public SyncSource {
public:
    explicit TestTransport(Nodlet& follower) : follower_(follower)
    {
        addListener(&follower);
        follower.setSyncSource(this);
        set(120, true);
        // Connected last, when the info already holds 120 bpm and playing.
        connectListeners();
    }
    // Calls into the follower, so the module must outlive its transport.
    ~TestTransport() override { follower_.setSyncSource(nullptr); }
    std::string getSourceUID() const override { return "UID_timed_transport"; }
    void set(double tempo, bool playing, double position = 0.0, bool changed = false)
    {
        SyncInfo& info = getSourceSyncInfo();
        info.tempo = tempo;
        info.playing = playing ? 1 : 0;
        info.ppqPos = position;
        info.changed = changed ? 1 : 0;
    }

private:
    Nodlet& follower_;
};

// The bytes of a stream, then zeros.
class ByteStream {
public:
    // Keeps only the pointer; the bytes must outlive the stream.
    ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end it gives 0 without moving, so a block cut short still decodes: a message of
    // zeros becomes a note-on for note 0 with velocity 1 at offset 0.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One module in a stand-in for a patch, with its signal input, MIDI input
// and an optional transport, run one block per call.
class DrivenModule {
public:
    DrivenModule(Nodlet* module, int32_t rate, int32_t block)
        : dsp_(std::make_unique<DSPInfo>(rate, block, 512, 2, 0, 0)), context_(dsp_.get()), module_(module)
    {
        module_->setContext(&context_);
        module_->init(&context_, dsp_.get());
        module_->start();
        signal_.assign(dsp_->bufferSize, Sample(0));
        // All signal inputs share this one buffer. It is sized once and later written in place,
        // because a reallocation would leave these pointers dangling.
        for (size_t i = 0; i < module_->getNumInputs(SignalSample); ++i)
            module_->setSampleInputPointer(i, signal_.data());
    }
    ~DrivenModule()
    {
        // Detaches the transport while the module is still alive and before it is stopped.
        transport_.reset();
        module_->stop();
    }
    // The module holds the address of context_, so the object must stay where it was built; these
    // declarations also rule out moving.
    DrivenModule(const DrivenModule&) = delete;
    DrivenModule& operator=(const DrivenModule&) = delete;

    Nodlet& module() { return *module_; }
    uint32_t blockSize() const { return dsp_->bufferSize; }

    // Reads one block's events and changes from the stream, runs the block
    // and gives its output. A block takes at most 16 messages.
    const std::vector<MIDIEvent>& block(ByteStream& s)
    {
        prepare(s);
        return run();
    }

    // The two halves of block(): the stream's changes and input, then the
    // module's processing alone.
    void prepare(ByteStream& s)
    {
        const uint32_t frames = dsp_->bufferSize;
        // A module without a MIDI input (or output) gets stand-ins.
        std::vector<MIDIEvent>& in =
            module_->getNumInputs(SignalMIDI) > 0 ? module_->getMIDIInputEvents(0) : unusedInput_;
        in.clear();
        // Gives 0 to 16 entries. Cases 6 to 8 use up an entry without adding a message.
        const int count = s.next() % 17;
        for (int i = 0; i < count; ++i) {
            const uint8_t op = s.next();
            // Scales a byte to the block and stays below its end: 255 in a block of 64 gives 63.
            const int32_t offset = int32_t(s.next() * frames / 256);
            MIDIEvent e;
            e.offset = offset;
            e.status = uint8_t(s.next() & 0x0F);
            e.data1 = s.next() & 0x7F;
            e.data2 = s.next() & 0x7F;
            switch (op % 10) {
            case 0:
            // Velocity is at least 1 here, because a note-on with velocity 0 means note-off; case
            // 3 sends that form on purpose.
            case 1: e.status |= 0x90; e.data2 = uint8_t(std::max<int>(e.data2, 1)); break;
            case 2: e.status |= 0x80; break;
            case 3: e.status |= 0x90; e.data2 = 0; break;
            // Higher bits of op pick the controller: op 24 sends 123 (All Notes Off), 34 sends 120
            // (All Sound Off), 4 keeps data1.
            case 4: e.status |= 0xB0; e.data1 = (op & 0x10) ? 123 : (op & 0x20) ? 120 : e.data1; break;
            case 5: e.status |= 0xE0; break;
            case 6: changeParameter(e.data1, e.data2); continue;
            case 7: setSignal(e.data1, offset); continue;
            case 8: changeTransport(e.data1, e.data2); continue;
            default: e.status = 0xF8; break;
            }
            e.cents = (op & 0x40) ? float(e.data2) * 0.25f : 0.0f;
            in.push_back(e);
        }
        // Offsets are decoded in any order. A stable sort keeps messages at the same offset in
        // stream order, so a note-off read before a note-on stays before it.
        std::stable_sort(in.begin(), in.end(), [](const MIDIEvent& a, const MIDIEvent& b) {
            return a.offset < b.offset;
        });
        if (module_->getNumOutputs(SignalMIDI) > 0)
            module_->getMIDIOutputEvents(0).clear();
    }
    const std::vector<MIDIEvent>& run()
    {
        module_->process();
        // The reference is to the module's own list, which the next prepare() empties; copy what
        // must last longer.
        return module_->getNumOutputs(SignalMIDI) > 0 ? module_->getMIDIOutputEvents(0) : unusedOutput_;
    }

private:
    void changeParameter(uint8_t which, uint8_t value)
    {
        // Ids run from 0 to 13, and a module lacking the id ignores the change. Other than for
        // switches, values 0 and 127 reach exactly the minimum and maximum.
        Parameter* p = module_->getParameter(int(which % 14));
        if (!p)
            return;
        if (p->getType() == Parameter::BoolType)
            module_->setParameterBool(p, value & 1);
        else
            module_->setParameterDouble(p, p->getMin() + (p->getMax() - p->getMin()) * (value / 127.0));
        module_->fireParameterUpdate(p, true);
    }
    // Writes from the offset to the block's end; earlier samples keep their values, and the buffer
    // carries over to later blocks. Bit 0x40 makes a single pulse: 68 picks entry 2, so one sample
    // of 1.0 is followed by zeros.
    void setSignal(uint8_t which, int32_t from)
    {
        static const Sample values[] = {0.0f,  -1.0f, 1.0f,   0.999f, 1e-9f, 0.25f, 2.0f,
                                        1e30f, 100.0f, std::numeric_limits<Sample>::quiet_NaN(),
                                        std::numeric_limits<Sample>::infinity()};
        const Sample v = values[which % std::size(values)];
        for (size_t i = size_t(from); i < signal_.size(); ++i)
            signal_[i] = (which & 0x40) && i != size_t(from) ? Sample(0) : v;
    }
    // The low three bits choose the tempo, or remove the transport when all are set; the next two
    // are the play and change flags. So 25 means 97 bpm, playing, changed. Positions run from -10
    // to 36.99 quarter notes.
    void changeTransport(uint8_t which, uint8_t position)
    {
        static const double tempi[] = {120, 97, 5, 900, 0, -60, std::numeric_limits<double>::quiet_NaN(), 500};
        if ((which & 7) == 7) {
            transport_.reset();
            return;
        }
        if (!transport_)
            transport_ = std::make_unique<TestTransport>(*module_);
        transport_->set(tempi[which % std::size(tempi)], which & 8, position * 0.37 - 10.0, which & 16);
    }

    // Declaration order matters: context_ is built from dsp_, and module_ is destroyed before
    // both.
    std::unique_ptr<DSPInfo> dsp_;
    FakeNodletContext context_;
    std::unique_ptr<Nodlet> module_;
    std::unique_ptr<TestTransport> transport_;
    std::vector<Sample> signal_;
    std::vector<MIDIEvent> unusedInput_;
    std::vector<MIDIEvent> unusedOutput_;
};

} // namespace tarvik::test
