#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/param/lists/ValueListNodlet.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Value List (Indexed)": the entry of its list ("Values", the value-list
// text) whose index arrives on the input, and the number of entries. An
// index is truncated toward zero; one outside 0..count-1 (NaN, infinities
// and values beyond 32 bits included) selects nothing: 0 on the sample
// output, no event on the discrete one. The list may be used in a shuffled
// order stored in "Shuffled version".
//
// Threads: parameter changes on the GUI or OSC receive thread take "NIVL"
// (waiting) to replace the lists; process and the step run only try it and
// leave their outputs as they were while it is busy.
class IndexedValueList : public ValueListNodlet {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {
        {0, "com.tarvik.IndexedValueList"},
        {1, "com.tarvik.discrete.IndexedValueList"},
    };
    enum Pin { Index };
    enum OutPin { ValueOut, CountOut };
    enum Param { Values, UseShuffled, Shuffle, ShuffledVersion };

    explicit IndexedValueList(int discrete = 0);

    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;

private:
    const std::vector<double>& lookupList() const;
    double lookup(double index);
#ifdef NODLET_DISCRETE
    void processDiscrete();
#endif

    std::atomic<bool> countChanged_{false};
    std::vector<double> values_;
    MutexOLD lock_{"NIVL"};
    int64_t lastIndex_ = -1;
    double lastValue_ = 0.0;
    double count_ = 0.0;
    int discrete_;
    std::atomic<bool> useShuffled_{false};
    std::vector<double> shuffled_;
    bool runLocked_ = false;
};

} // namespace tarvik
