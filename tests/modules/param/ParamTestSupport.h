#pragma once
#include "model/module/Nodlet.h"
#include "model/sync/SyncInfo.h"
#include "model/sync/SyncSource.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace tarvik::param_test {

// A transport a module follows, advanced by hand one block at a time: it
// fills its record as a producer does (prepare) and hands it over.
class BenchTransport : public SyncSource {
public:
    BenchTransport(Nodlet& follower, double rate, int32_t block) : follower_(follower), rate_(rate), block_(block)
    {
        addListener(&follower);
        follower.setSyncSource(this);
        SyncInfo& info = getSourceSyncInfo();
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        publish();
    }
    ~BenchTransport() override { follower_.setSyncSource(nullptr); }
    std::string getSourceUID() const override { return "UID_param_transport"; }

    void setPlaying(bool on)
    {
        getSourceSyncInfo().playing = on ? 1 : 0;
        publish();
    }
    void setTempo(double bpm)
    {
        getSourceSyncInfo().tempo = bpm;
        publish();
    }
    // After a block: the position moves on by one block while playing.
    void advance()
    {
        SyncInfo& info = getSourceSyncInfo();
        if (info.playing) {
            info.samplePosition += block_;
            info.ppqPos += info.tempo / 60.0 / rate_ * block_;
            info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
        }
        publish();
    }
    void publish()
    {
        getSourceSyncInfo().prepare(block_, rate_, "transport");
        connectListeners();
    }

private:
    Nodlet& follower_;
    double rate_;
    int32_t block_;
};

} // namespace tarvik::param_test
