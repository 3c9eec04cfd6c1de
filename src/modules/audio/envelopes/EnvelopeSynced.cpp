#include "modules/audio/envelopes/EnvelopeSynced.h"

#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"

#include <algorithm>

namespace tarvik {

EnvelopeSynced::EnvelopeSynced() : Envelope(0)
{
    declare(kTypeId, "Synced Graphical Envelope").addFlags(FlagSyncable);
}

void EnvelopeSynced::process()
{
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
    if (info && info->playing > 0) {
        // The block's speed stays local, so a "Speed" change during the
        // block is neither overwritten nor lost.
        processTrigger(info->tempo * (1.0 / 60.0) * speed());
        return;
    }
    const uint32_t n = dsp().bufferSize;
    std::fill(samplePorts().out(0), samplePorts().out(0) + n, Sample(0));
    std::fill(samplePorts().out(1), samplePorts().out(1) + n, Sample(0));
}

} // namespace tarvik
