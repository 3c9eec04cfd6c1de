#pragma once
// What the passes of a schedule's build hand on to each other, and the
// steps its walks share; for the schedule's own files only.
#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvik {

// What the passes of build() hand on to the next.
struct BlockSchedule::Plan {
    Nodlet* collector = nullptr;
    std::unordered_set<Nodlet*> listed;
    std::unordered_set<Nodlet*> read;      // producers of listed modules
    std::unordered_set<Nodlet*> items;     // the worker items
    std::unordered_set<Nodlet*> shared;    // what a worker item may pull
    std::unordered_set<Nodlet*> deferred;  // read after the others by the pull evaluation
    std::unordered_set<Nodlet*> early;     // walked before the workers
    std::unordered_set<Nodlet*> nodes;     // the rest of what items read, compiled
    std::unordered_map<Nodlet*, uint32_t> nodeAt;  // into nodeEntries_
    bool compilingNode = false;            // addEntry builds a node's entry
    bool compilingItem = false;            // addEntry builds a worker item's entry
    // Sums pass: each walked module's entry, and the cables of eager sums
    // to add up after it.
    std::unordered_map<Nodlet*, uint32_t> position;
    std::vector<std::vector<Accumulation>> after;  // by entry
    std::vector<const InputConnection*> cables;    // of the entry being built
    // Each module's place in the walk's order (filled by nodesPlan). A
    // cable from an item or node at or after its listener's place is a
    // cable back (both are on one cycle): read as it stands, the block
    // before.
    std::unordered_map<Nodlet*, uint32_t> orderAt;
    // Event cables back into items and nodes (into cables_): their records
    // read the producer as it stands, done for the stamp or not.
    std::vector<uint32_t> cablesBack;
    bool readsBack(Nodlet* producer, Nodlet* listener) const
    {
        const auto p = orderAt.find(producer);
        const auto l = orderAt.find(listener);
        return p != orderAt.end() && l != orderAt.end() && p->second >= l->second;
    }

    // Gathered for by the walk, and run after it: by its driver, by its
    // tick after the block (an end only: a module read in the walk is run
    // there), or by the group that collects it.
    bool gatheredOnly(Nodlet* m) const
    {
        return NodletRunState::pulledByDriver(*m) || m == collector ||
               (NodletRunState::ticksAfterBlock(*m) && !read.count(m));
    }

    // Nodes and items read a module its driver runs as it stands, as the
    // walk does, unless something upstream of the items pulls (nodesPlan).
    // A disabled module is read as it stands by every walk and every pull
    // (its first output, no events): nothing runs it. So is a worker item
    // its driver runs, which its item only gathers for (runItemEntry).
    bool driversStand = true;
    bool readsStanding(Nodlet* m) const
    {
        return (driversStand && gatheredOnly(m)) || !NodletRunState::scheduledEnabled(*m) ||
               (items.count(m) && NodletRunState::pulledByDriver(*m));
    }

    // True when a module upstream of the items or an item still gathers
    // through the pull (its entry's test in addEntry): one that reads an
    // enabled module outside the list, which the walk has no entry for and
    // the pull runs, or one that reads such a reader.
    bool pullsUpstream(const std::vector<Nodlet*>& order) const
    {
        for (Nodlet* m : order) {
            const bool item = items.count(m) > 0;
            if (!item && !shared.count(m))
                continue;
            if (!item && !early.count(m) && !nodes.count(m) && !gatheredOnly(m))
                return true;
            for (const InputConnection* c : m->getInputConnections())
                if (!walkable(c) || (shared.count(c->producer) && !early.count(c->producer) &&
                                     !nodes.count(c->producer) && !readsStanding(c->producer)))
                    return true;
        }
        return false;
    }

    // Read only once done in a block that is late past the deadline
    // (Source::checkedWhenLate).
    bool checkedWhenLate(Nodlet* producer, Nodlet* listener) const
    {
        return (early.count(producer) || nodes.count(producer)) && !readsBack(producer, listener);
    }

    // A cable the walk can read itself: from a listed module that is a
    // worker item or not worker-owned at all, or from a disabled module
    // (listed or, as drivenPart leaves it, not), read as it stands.
    bool walkable(const InputConnection* c) const
    {
        Nodlet* p = c->producer;
        return !NodletRunState::scheduledEnabled(*p) ||
               (listed.count(p) && (items.count(p) || !NodletRunState::of(*p).workerOwned));
    }
};

inline void BlockSchedule::pointDirectInputs(const Entry& e) const
{
    Nodlet& m = *e.module;
    for (const Input* in = e.inputs, *end = in + e.inputCount; in != end; ++in)
        if (Sample* buffer = NodletRunState::scheduledOutput(*in->producer, in->output))
            NodletRunState::inputPointer(m, in->index) = buffer;
}

} // namespace tarvik
