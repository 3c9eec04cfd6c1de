#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/param/lists/ValueListNodlet.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvik {

// "Value List" and "Value List 2": a list of numbers typed as text ("Values")
// stepped by three trigger inputs (next, reset, previous; a sample of
// exactly 1.0, or a discrete event of magnitude 1 or more); the value output
// carries the entry at the position. The extended form also puts out the
// position, the number of entries and a trigger when the position wraps.
// With "Use shuffled version" the entries come in a shuffled order stored
// in "Shuffled version"; with "Save position" the position survives a stop
// and is saved (property "position").
//
// Threads: parameter changes on the GUI or OSC receive thread take "NVL"
// (waiting) to replace the lists; process and the step run only try it and
// hold their last output while it is busy. The switches and the position
// are relaxed atomics (each one value on its own).
class NodletValueList : public ValueListNodlet {
public:
    // By (extended, discrete).
    static constexpr TypeIdFor<std::pair<bool, int>> kTypeIds[] = {
        {{false, 0}, "com.tarvik.ValueList"},
        {{true, 0}, "com.tarvik.ValueList2"},
        {{false, 1}, "com.tarvik.discrete.ValueList"},
        {{true, 1}, "com.tarvik.discrete.ValueList2"},
    };
    enum Pin { Next, Reset, Previous };
    enum OutPin { ValueOut, IndexOut, CountOut, WrapOut };
    enum Param { Values, SavePosition, UseShuffled, Shuffle, ShuffledVersion };

    NodletValueList(bool extended = false, int discrete = 0);

    void preSave() override;
    void postLoad() override;
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;
    void stop() override;

    size_t position() const { return position_.load(std::memory_order_relaxed); }
    // A copy of the entries in playing order (GUI thread; takes "NVL").
    std::vector<double> entriesInOrder();

private:
    struct StepOut {
        double value;
        double wrap;
    };
    const std::vector<double>& current() const { return useShuffled_.load(std::memory_order_relaxed) ? shuffled_ : values_; }
    StepOut step(bool next, bool reset, bool previous);
    void holdOutputs(uint32_t from, uint32_t to);
    void drawShuffle();
    void clampPosition();
#ifdef NODLET_DISCRETE
    void processDiscrete();
#endif

    std::vector<double> values_;
    MutexOLD lock_{"NVL"};
    std::atomic<size_t> position_{0};
    double lastValue_ = 0.0;
    size_t lastCount_;
    bool extended_;
    std::atomic<bool> savePosition_{false};
    int discrete_;
    std::atomic<bool> useShuffled_{false};
    std::vector<double> shuffled_;
    bool runLocked_ = false;
};

} // namespace tarvik
