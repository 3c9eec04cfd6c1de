#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/Nodlet.h"
#include "model/module/Sample.h"
#include "model/parameters/Parameter.h"
#include "util/SyncInfo.h"
#include "model/sync/SyncSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A link target on 0..100 (step 1) that counts the changes it is told of.
class Target : public DeclaredNodlet {
public:
    Target()
    {
        declare("com.tarvik.test.ModulationTarget", "Target");
        param(0, "Level").range(0, 100).userRange(0, 100).step(1);
    }
    void parameterChanged(int id, Parameter* p) override
    {
        DeclaredNodlet::parameterChanged(id, p);
        if (id == 0)
            ++changes;
    }
    void process() override {}
    double level() const { return param(0).value(); }
    int changes = 0;
};

// A target at 50 linked from parameter id of a source for the test's length.
struct Linked {
    explicit Linked(Nodlet& source, int id = 0) : source_(source), id_(id)
    {
        target.setParameterDouble(target.getParameter(0), 50);
        source.addLink(id, target.getParameter(0));
    }
    ~Linked() { source_.removeLink(id_, target.getParameter(0)); }
    Linked(const Linked&) = delete;
    Linked& operator=(const Linked&) = delete;
    Nodlet& source_;
    int id_;
    Target target;
};

// Where a signal holds something other than 0.
inline std::vector<size_t> nonZeroAt(const std::vector<Sample>& y)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0)
            at.push_back(i);
    return at;
}

// The positions are at the bar lines, give or take the one sample a source
// loses when it truncates its distance to the next bar.
inline void expectAtBarLines(const std::vector<size_t>& at, const std::vector<size_t>& bars)
{
    ASSERT_EQ(at.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_LE(at[i] > bars[i] ? at[i] - bars[i] : bars[i] - at[i], 1u) << "bar " << i;
}

} // namespace tarvik::param_test
