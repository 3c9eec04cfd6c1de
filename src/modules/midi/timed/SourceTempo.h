#pragma once
#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

// The tempo a module that only takes the tempo of its sync source runs at:
// 120 bpm without a source, the source's tempo held to 10..500 with one. A
// source tempo that is not a number is never taken. Processing thread.
class SourceTempo {
public:
    enum class Change { None, Lost, Taken };

    // What this block's look at the source changed; the new tempo in tempo.
    Change follow(bool hasSource, const SyncInfo* info, double& tempo)
    {
        if (hasSource && !synced_)
            synced_ = true;
        if (!hasSource && synced_) {
            synced_ = false;
            // A source attached later at the tempo of this one must be heard.
            lastSource_ = 120.0;
            tempo = 120.0;
            return Change::Lost;
        }
        if (hasSource && info && !std::isnan(info->tempo) && info->tempo != lastSource_) {
            lastSource_ = info->tempo;
            tempo = std::clamp(info->tempo, 10.0, 500.0);
            return Change::Taken;
        }
        return Change::None;
    }

private:
    bool synced_ = false;
    double lastSource_ = 120.0;
};

} // namespace tarvik
