#pragma once
#include "engine/walk/BlockSchedule.h"
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik::test {

// Two copies of one patch: one pulled from its ends as the reference, one
// run by a compiled schedule.
template <class Module>
class TwinBase {
public:
    TwinBase(int32_t block, int32_t fftSize, int32_t overlap)
        : dsp(44100, block, fftSize, overlap, 0, 0), context(&dsp)
    {
    }
    void each(int i, const std::function<void(Nodlet&)>& f)
    {
        f(*pulled[i]);
        f(*scheduled[i]);
    }
    void build(std::vector<int> ends)
    {
        ends_ = std::move(ends);
        std::vector<Nodlet*> all;
        for (auto& m : scheduled)
            all.push_back(m.get());
        schedule.build(all);
    }

    LogCapture quiet;
    DSPInfo dsp;
    FakeNodletContext context;
    std::vector<std::unique_ptr<Module>> pulled, scheduled;
    BlockSchedule schedule;

protected:
    std::vector<int> ends_;
};

} // namespace tarvik::test
