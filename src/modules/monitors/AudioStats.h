#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/routing/TerminalSink.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// Five statistics of every block of one signal (first, last, minimum,
// maximum and average sample), shown as read-only parameters. The plain form
// has no output and ticks itself after every block; the passthrough form
// hands the signal on and outputs the five statistics as constant blocks.
//
// The processing side leaves each block's figures in atomics; the non-GUI
// idle pass announces the ones that changed (nothing is announced from the
// processing thread). After start every statistic is announced once, 0 too.
//
// Threads: process and clockTick on the processing thread; onNonGuiIdle and
// the rest on the GUI thread.
class AudioStats : public DeclaredNodlet, public ClockListener, public NonGuiIdleListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.AudioStats"},
                                                   {true, "com.tarvik.AudioStats.passthrough"}};
    enum Pin { Input };
    enum OutPin { Passthrough, FirstOut, LastOut, MinimumOut, MaximumOut, AverageOut };
    enum Param { First, Last, Minimum, Maximum, Average };
    static constexpr int kCount = 5;

    explicit AudioStats(bool passthrough = false);
    ~AudioStats() override;

    void dspInfoChanged() override;
    void process() override;
    void start() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }
    void onNonGuiIdle() override;

    // first, last, minimum, maximum, average of x[0..n-1].
    static std::array<Sample, kCount> statistics(const Sample* x, uint32_t n, double inverseN);

private:
    void store(const std::array<Sample, kCount>& values);

    bool passthrough_;
    TerminalSink sink_;
    std::array<std::atomic<Sample>, kCount> latest_{};
    std::atomic<bool> fresh_{false};
    std::atomic<bool> forget_{true};
    std::array<Sample, kCount> sent_{};
    std::array<bool, kCount> sentOnce_{};
    bool registeredIdle_ = false;
};

} // namespace tarvik
