#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The capability flags a math module's forms add to the defaults
// (MathNodlet::declareForm).
struct MathFormFlags {
    int32_t sample = 0;
    int32_t discrete = 0;
    int32_t removed = 0;
};

// What the math modules share beyond DeclaredNodlet: the declaration of an
// audio form and its discrete twin, the rename that follows choosing an
// operator, the OSC method of an address, the [-1, 1] clip, and the discrete
// forms' ways of walking a block's events (a value map over one input, the
// newest pair of two inputs) with the one event they all send.
//
// Threads: declareForm in the constructor; renameAfterChoice where
// parameterChanged runs (it queues the rename); the event helpers inside
// process() on the processing thread, allocating nothing once the event
// lists have their room.
class MathNodlet : public DeclaredNodlet {
protected:
    MathNodlet() = default;

    // Declares the audio form (sample pins, id 0) or, when discrete is not
    // 0 and the build has discrete signals, the discrete form (discrete pins,
    // id 1) under one display name; "" keeps a pin's default name.
    // Returns the form made: 0 audio, 1 discrete. Each form adds its flags
    // to the defaults; both take away removed.
    int declareForm(int discrete, const TypeIdFor<int> (&ids)[2], const char* name, std::vector<std::string> inputs,
                    std::vector<std::string> outputs, MathFormFlags flags = {});
    // For parameterChanged: choosing an operator (parameter 0) alone renames
    // the module to the operator's label; null keeps the name.
    void renameAfterChoice(int32_t id, const char* label);

    // x limited to [-1, 1] (the "Clip out of [-1;1]" switches).
    static Sample clipToUnit(Sample x) { return x > Sample(1) ? Sample(1) : (x < Sample(-1) ? Sample(-1) : x); }

#ifdef NODLET_DISCRETE
    // Appends a value event (kind 0, payload zero) at offset to output port.
    void sendValue(int port, uint32_t offset, double value);

    // Every event of input port is copied to output port in order; a value
    // event (kind 0) gets map(value) as its value. Events of other kinds are
    // copied unchanged, or dropped when keepOthers is false.
    template <class Map>
    void mapValueEvents(int inPort, int outPort, bool keepOthers, Map map)
    {
        std::vector<DiscreteEvent>& out = discreteOutput(outPort);
        for (const DiscreteEvent& e : discreteInput(inPort)) {
            if (e.kind != 0 && !keepOthers)
                continue;
            out.push_back(e);
            if (e.kind == 0)
                out.back().value = map(e.value);
        }
    }

    // The instants of the block at which input 0 or input 1 has an event, in
    // time order: each updates the input's held last event; once both inputs
    // have delivered a value, pair(offset, a, b) runs with the held values.
    // The held events last until the connectors are rebuilt.
    template <class Pair>
    void forEachHeldPair(Pair pair)
    {
        collectDiscreteInputs();
        std::vector<DiscreteEvent>& held = discretePorts().extra().last;
        for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
            for (int input = 0; input < 2; ++input)
                if (g.slots[input] >= 0)
                    held[size_t(input)] = discreteInput(input)[size_t(g.slots[input])];
            if (held[0].kind == DiscreteEvent::kNoEvent || held[1].kind == DiscreteEvent::kNoEvent)
                continue;
            pair(g.offset, held[0].value, held[1].value);
        }
    }
#endif
};

} // namespace tarvik
