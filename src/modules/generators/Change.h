#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>

namespace tarvik {

// "Change": the direction a signal moves. The sample version (flag 0)
// outputs +1, -1 or 0 for each sample against the one before (the first
// against 0); the discrete twin (flag 1, Nodlet64 only) sends +1 or -1 for
// each value event that differs from the value event before, at its offset,
// and nothing for the first one ever or for equal values. Events of other
// kinds pass without effect.
//
// Threads: processing owns the reference; there are no parameters.
class Change : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.Change"}, {1, "com.tarvik.discrete.Change"}};
    enum Pin { ValueInput };
    enum OutPin { ChangeOutput };

    explicit Change(int32_t discrete = 0);

    void process() override;
    void processSample() override;

    bool isDiscrete() const { return discrete_; }

private:
    static Sample direction(Sample x, double reference);

    double reference_ = 0.0;
    bool firstEvent_ = true;
    bool discrete_;
};

} // namespace tarvik
