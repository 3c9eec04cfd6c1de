// A compiled schedule in a block in which a module walked before the worker
// items is still busy on a worker late from the block before, past the
// deadline: the items and nodes that read it run their compiled entries
// with what is not done for the stamp read as silence.
#include "engine/BlockSchedule.h"
#include "engine/BlockSchedulePlan.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <cstring>

namespace tarvik {

namespace {

// Null when the source must read as silence (a sum counts it so too).
Sample* lateSourceOutput(Nodlet& producer, uint32_t output, bool checked, uint64_t stamp)
{
    if (checked && NodletRunState::of(producer).lastStamp.load(std::memory_order_acquire) != stamp)
        return nullptr;
    return NodletRunState::scheduledOutput(producer, output);
}

void addLateBlock(Sample* to, const Sample* from, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        to[k] += from[k];
}

} // namespace

void BlockSchedule::lateCablesPass(const Plan& plan)
{
    lateCables_ = eventCables_;
    auto mark = [&](const Entry& e) {
        for (uint32_t k = e.firstCable; k < e.firstCable + e.cableCount; ++k)
            if (plan.checkedWhenLate(cables_[k]->producer, e.module))
                lateCables_[k].workerOwned = true;
    };
    for (const Entry& e : entries_)
        if (e.early)
            mark(e);
    for (const ItemEntry& item : itemEntries_)
        mark(item.entry);
    for (const ItemEntry& node : nodeEntries_)
        mark(node.entry);
}

void BlockSchedule::gatherLate(const Entry& e, uint64_t stamp, uint32_t n) const
{
    Nodlet& m = *e.module;
    for (const Input* in = e.inputs, *end = in + e.inputCount; in != end; ++in) {
        const Source* s = sources_.data() + in->firstSource;
        switch (in->kind) {
        case InputKind::Single: {
            const bool checked = s->workerOwned || s->checkedWhenLate;
            if (Sample* buffer = lateSourceOutput(*s->producer, s->output, checked, stamp))
                NodletRunState::inputPointer(m, in->index) = buffer;
            else if (checked && dspInfo_)
                NodletRunState::inputPointer(m, in->index) = dspInfo_->silentBlock;
            break;
        }
        case InputKind::Eager:
            if (Sample* own = NodletRunState::inputSumBuffer(m, in->index))
                NodletRunState::inputPointer(m, in->index) = own;
            break;
        case InputKind::Sum: {
            Sample* own = NodletRunState::inputSumBuffer(m, in->index);
            if (!own)
                break;
            NodletRunState::inputPointer(m, in->index) = own;
            for (const Source* t = s, *last = s + in->sourceCount; t != last; ++t) {
                const Sample* src =
                    lateSourceOutput(*t->producer, t->output, t->workerOwned || t->checkedWhenLate, stamp);
                if (t != s && src)
                    addLateBlock(own, src, n);
                else if (t == s && src)
                    std::memcpy(own, src, sizeof(Sample) * n);
                else if (t == s)
                    std::memset(own, 0, sizeof(Sample) * n);
            }
            break;
        }
        }
    }
}

} // namespace tarvik
