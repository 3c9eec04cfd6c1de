/*
 * Routes discrete events through a square matrix of crosspoints. Output lists are reserved to a
 * fixed capacity in initialize and dspInfoChanged; process appends copies up to that bound, so it
 * need not grow a reserved list, and counts the rest in an atomic.
 */
#include "modules/discrete/DiscreteMatrix.h"

#ifdef NODLET_DISCRETE

#include "model/module/TypeIdForSize.h"

#include <algorithm>

namespace tarvik {

DiscreteMatrix::DiscreteMatrix(int32_t n) : Matrix2(n, false)
{
    // Read back from the base, so that the id and the pin counts agree with its size.
    const int32_t size = getSize();
    declare(typeIdForSize(kTypeIds, size, 8, static_cast<unsigned>(size)), "Discrete Matrix");
    pins(SignalDiscrete, static_cast<uint32_t>(size), static_cast<uint32_t>(size));
}

void DiscreteMatrix::reserveOutputs()
{
    for (int32_t o = 0; o < getSize(); ++o)
        discreteOutput(o).reserve(kOutputCapacity);
}

void DiscreteMatrix::initialize()
{
    Matrix2::initialize();
    reserveOutputs();
}

void DiscreteMatrix::dspInfoChanged()
{
    Matrix2::dspInfoChanged();
    reserveOutputs();
}

void DiscreteMatrix::process()
{
    const int32_t n = getSize();
    for (int32_t o = 0; o < n; ++o)
        discreteOutput(o).clear();
    for (int32_t i = 0; i < n; ++i) {
        const std::vector<DiscreteEvent>& events = discreteInput(i);
        if (events.empty())
            continue;
        for (int32_t o = 0; o < n; ++o) {
            if (!routing(i, o))
                continue;
            std::vector<DiscreteEvent>& out = discreteOutput(o);
            // An output holding 250 events with 10 arriving has room for 6, so 4 are dropped; the
            // comparison keeps the unsigned difference from wrapping.
            const size_t room = kOutputCapacity > out.size() ? kOutputCapacity - out.size() : 0;
            const size_t taken = std::min(room, events.size());
            out.insert(out.end(), events.begin(), events.begin() + static_cast<std::ptrdiff_t>(taken));
            if (taken < events.size())
                dropped_.fetch_add(events.size() - taken, std::memory_order_relaxed);
        }
    }
}

} // namespace tarvik

#endif
