#pragma once
#include "platform/link/LinkLayout.h"
#include "util/SyncInfo.h"

#include <cstdint>
#include <vector>

namespace tarvik {
inline namespace rwdev {

using SlaveMidiEvent = link::SlaveMidiEvent;

// What the block-size adapter calls once per application block, on the
// host's audio thread, from inside SlaveAdapter::receive.
class SlaveAdapterListener {
public:
    virtual ~SlaveAdapterListener() = default;
    virtual void slaveCallback(float** in, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                               std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync) = 0;
    virtual void slaveCallback64(double** /*in*/, double** /*out*/, int32_t /*frames*/,
                                 const std::vector<SlaveMidiEvent>& /*midiIn*/,
                                 std::vector<SlaveMidiEvent>& /*midiOut*/, const SyncInfo& /*sync*/)
    {
    }
};

} // namespace rwdev
} // namespace tarvik
