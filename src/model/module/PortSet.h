#pragma once
#include "model/events/EventOverflow.h"
#include "model/events/MIDIActivityFlags.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Sample.h"
#include "util/ModuleHeap.h"
#ifdef NODLET_DISCRETE
#include "model/events/DiscreteEvent.h"
#include "model/events/DiscreteEventGroup.h"
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// What a module's buffers are cut to (taken from its DSP settings): samples
// per block, spectral frames per block and floats per frame, and the shared
// silence an unconnected input reads.
struct PortShape {
    uint32_t blockSize = 0;
    uint32_t frames = 0;
    uint32_t bins = 0;
    Sample* silentBlock = nullptr;
    float* silentFrame = nullptr;
};

// The lanes of one direction of a port set. The array lives in the module
// heap, so a module's lane arrays sit near each other and near the module
// on its huge pages (as do its sample and frame blocks; its event lists do
// not).
template <typename Lane>
using LaneArray = std::vector<Lane, ModuleHeapAllocator<Lane>>;

// How the connectors of one signal type hold their data. A lane is what one
// connector hands process():
// - Block: one block of samples, a slice of one zeroed allocation per
//   direction (from the module heap). An input's lane points at its own slice (two or more cables
//   are summed there), at a producer's output or at the silent block.
// - Frames: per spectral frame a pointer to `bins` floats, cut and pointed
//   like blocks.
// - Events: one event list per connector; inputs are their own lists. Each
//   has room for kEventListCapacity events, reserved when it is built.
enum class PortLayout { Block, Frames, Events };

// Per type: the lane, its layout and what the type keeps besides its lanes
// (Extra, built and dropped with the lanes).
struct SamplePorts {
    using Lane = Sample*;
    static constexpr PortLayout kLayout = PortLayout::Block;
    struct Extra {
        std::vector<Sample> inStep;   // the per-step values of step-by-step runs
        std::vector<Sample> outStep;
    };
    static void build(Extra& e, uint32_t inputs, uint32_t outputs, const PortShape&)
    {
        e.inStep.assign(inputs, Sample(0));
        e.outStep.assign(outputs, Sample(0));
    }
    static void drop(Extra& e)
    {
        e.inStep.clear();
        e.outStep.clear();
    }
};

struct MIDIPorts {
    using Lane = std::vector<MIDIEvent>;
    static constexpr PortLayout kLayout = PortLayout::Events;
    struct Extra {
        std::vector<MIDIActivityFlags> inActivity;  // what the monitor window shows
        std::vector<MIDIActivityFlags> outActivity;
        std::vector<MIDIEvent> scratch;             // one cable's events while inputs are read
    };
    static void build(Extra& e, uint32_t inputs, uint32_t outputs, const PortShape&)
    {
        e.inActivity.assign(inputs, MIDIActivityFlags{});
        e.outActivity.assign(outputs, MIDIActivityFlags{});
        if (inputs)
            e.scratch.reserve(kEventListCapacity);
    }
    static void drop(Extra& e)
    {
        e.inActivity.clear();
        e.outActivity.clear();
        e.scratch.clear();
    }
};

// Magnitude and frequency connectors alike.
struct SpectralPorts {
    using Lane = std::vector<float*>;
    static constexpr PortLayout kLayout = PortLayout::Frames;
    struct Extra {
        std::vector<float*> scratchFrames;  // one cable's frames while inputs are read
    };
    static void build(Extra& e, uint32_t, uint32_t, const PortShape& shape)
    {
        e.scratchFrames.assign(shape.frames, nullptr);
    }
    static void drop(Extra& e) { e.scratchFrames.clear(); }
};

#ifdef NODLET_DISCRETE
struct DiscretePorts {
    using Lane = std::vector<DiscreteEvent>;
    static constexpr PortLayout kLayout = PortLayout::Events;
    struct Extra {
        std::vector<DiscreteEvent> last;       // per input: its latest event
        std::vector<DiscreteEvent> scratch;    // one cable's events while inputs are read
        std::vector<DiscreteEvent> collected;  // the block's inputs merged in time order
        std::vector<DiscreteEventGroup> groups;
    };
    static void build(Extra& e, uint32_t inputs, uint32_t, const PortShape&)
    {
        if (inputs) {
            e.last.assign(inputs, DiscreteEvent::none());
            e.scratch.reserve(kEventListCapacity);
            // Room for a full list per input, so that merging a block's inputs
            // (collectDiscreteInputs) does not allocate on the processing thread.
            e.collected.reserve(kEventListCapacity * size_t(inputs));
            e.groups.reserve(kEventListCapacity * size_t(inputs));
        }
    }
    static void drop(Extra& e)
    {
        e.last.clear();
        e.scratch.clear();
        e.collected.clear();
    }
};
#endif

// The connectors of one signal type of a module, both directions: their
// counts, the buffers behind them and what process() reads and writes.
// Lanes are reached by index within the type (PinInfo::indexInType).
//
// Threads: counts are set and buffers built or dropped on the GUI thread
// while no block runs; lanes are read and written by the evaluating thread.
template <typename Ports>
class PortSet {
public:
    using Lane = typename Ports::Lane;
    using Extra = typename Ports::Extra;
    using Lanes = LaneArray<Lane>;
    static constexpr PortLayout kLayout = Ports::kLayout;

    // name: the type in allocation failure lines ("BAD _<name>In ALLOC!").
    explicit PortSet(const char* name) : name_(name) {}
    ~PortSet() { free(); }
    PortSet(const PortSet&) = delete;
    PortSet& operator=(const PortSet&) = delete;

    // What process() reads from input i and writes to output i.
    Lane& in(size_t i) { return in_[i]; }
    const Lane& in(size_t i) const { return in_[i]; }
    Lane& out(size_t i) { return out_[i]; }
    const Lane& out(size_t i) const { return out_[i]; }
    // Block and frame layouts: input i's own buffer (events: no lanes).
    Lane& own(size_t i) { return own_[i]; }
    const Lane& own(size_t i) const { return own_[i]; }
    // Every lane of a direction, for walks over all of them and for lending
    // them (a group's connectors borrow its inputs).
    Lanes& inputs() { return in_; }
    const Lanes& inputs() const { return in_; }
    Lanes& outputs() { return out_; }
    const Lanes& outputs() const { return out_; }
    const Lanes& owned() const { return own_; }
    Extra& extra() { return extra_; }
    const Extra& extra() const { return extra_; }

    // The counts asked for; the lanes follow them at the next build.
    uint32_t numInputs() const { return inputs_; }
    uint32_t numOutputs() const { return outputs_; }
    // Connectors bypass copies through: min(inputs, outputs).
    uint32_t numThrough() const { return through_; }
    void setCounts(uint32_t inputs, uint32_t outputs)
    {
        inputs_ = inputs;
        outputs_ = outputs;
        through_ = std::min(inputs, outputs);
    }

    // Builds the lanes for the counts (zeroed; inputs read silence). The set
    // must be free. A failed allocation logs and leaves null lanes.
    void build(const PortShape& shape);
    // Frees every buffer and lane; the counts stay.
    void free();
    // Zeroes (empties) every lane of one direction.
    void clear(bool inputs, const PortShape& shape);
    // Bypass: outputs cleared, then every through input copied to its output.
    void copyThrough(const PortShape& shape);
    // Zeroes input i's own buffer (block and frame layouts).
    void zeroOwn(size_t i, const PortShape& shape);
    // Points input i at silence and zeroes its own buffer.
    void silenceInput(size_t i, const PortShape& shape);
    // Points input i's block at `block`, or at silence when null.
    void pointInput(size_t i, Sample* block, const PortShape& shape);

private:
    // The lanes first: a module keeps the sample set's in_ and out_ on the
    // cache line the block walk reads (Nodlet.h).
    Lanes in_;
    Lanes out_;
    Lanes own_;
    void* inBlock_ = nullptr;
    void* outBlock_ = nullptr;
    uint32_t inputs_ = 0;
    uint32_t outputs_ = 0;
    uint32_t through_ = 0;
    const char* name_;
    Extra extra_;
};

extern template class PortSet<SamplePorts>;
extern template class PortSet<MIDIPorts>;
extern template class PortSet<SpectralPorts>;
#ifdef NODLET_DISCRETE
extern template class PortSet<DiscretePorts>;
#endif

} // namespace tarvik
