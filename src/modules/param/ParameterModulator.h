#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/routing/TerminalSink.h"

#include <cstdint>

namespace tarvik {

// Which modulator a type builds: pass-through output, trigger input (sample
// absolute forms only), discrete signals (64-bit build only).
struct ModulatorKind {
    unsigned passthrough;
    bool trigger;
    int discrete;
    constexpr bool operator==(const ModulatorKind&) const = default;
};

// "Parameter Modulator (abs)": once per block reduces its input to one value
// (the block maximum, or the input at the last trigger of the block), clamps
// it into the user range of "Modulation" and sets and fires that parameter
// when it changed, so every link target takes the same relative position in
// its own user range. The discrete form fires each value event that differs
// from the one before it in the block. Without a pass-through output it runs
// itself after every block as a post-clock listener.
//
// Threads: the settings hooks and addLink on the GUI thread; process on the
// thread that evaluates it, runFromClock on the thread that ends the block
// (inside the clock's "PostClock" lock). Setting and firing run there and
// reach the targets' owners synchronously; window refreshes are queued.
class ParameterModulator : public DeclaredNodlet, public ClockListener {
public:
    static constexpr TypeIdFor<ModulatorKind> kTypeIds[] = {
        {{0, false, 0}, "com.tarvik.ParameterModulator"},
        {{0, true, 0}, "com.tarvik.ParameterModulatorTrigger"},
        {{1, false, 0}, "com.tarvik.ParameterModulator1"},
        {{1, true, 0}, "com.tarvik.ParameterModulator1Trigger"},
        {{0, false, 1}, "com.tarvik.discrete.ParameterModulator"},
        {{1, false, 1}, "com.tarvik.discrete.ParameterModulator1"},
    };
    enum Pin { Input, TriggerIn };
    enum Param { Modulation };

    ParameterModulator(unsigned passthrough = 0, bool trigger = false, int discrete = 0);
    ~ParameterModulator() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (runFromClock).
    bool ticksBesideEdits() const override { return true; }
    void addLink(int id, Parameter* listener) override;

    virtual void runFromClock(uint64_t stamp);

    // The value a reduced input sets, clamped into [lo, hi]; NaN stays NaN.
    static double clampToUserRange(double v, double lo, double hi);
    // A trigger sample truncates to 1: 1.0 <= t < 2.0.
    static bool isTrigger(Sample t) { return t >= Sample(1) && t < Sample(2); }

private:
    void modulate(const Sample* input, const Sample* trigger, Sample* output);
    void setAndFire(double v);

    bool passthrough_;
    bool trigger_;
    int discrete_;
    double lastSet_ = 0.0;
    double lastDiscrete_;
    TerminalSink sink_;
};

// "Parameter Modulator (rel)": once per block reduces its input to a whole
// number n (the first sample of greatest magnitude, truncated; NaN none) and
// moves every link target n of its own steps up or down; its own parameter
// never changes. The discrete form steps once per value event.
//
// Threads: as ParameterModulator.
class ParameterModulatorRelative : public DeclaredNodlet, public ClockListener {
public:
    static constexpr TypeIdFor<ModulatorKind> kTypeIds[] = {
        {{0, false, 0}, "com.tarvik.ParameterModulatorRelative"},
        {{1, false, 0}, "com.tarvik.ParameterModulatorRelative1"},
        {{0, false, 1}, "com.tarvik.discrete.ParameterModulatorRelative"},
        {{1, false, 1}, "com.tarvik.discrete.ParameterModulatorRelative1"},
    };
    enum Pin { Input };
    enum Param { RelativeModulation };

    ParameterModulatorRelative(unsigned passthrough = 0, int discrete = 0);
    ~ParameterModulatorRelative() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (runFromClock).
    bool ticksBesideEdits() const override { return true; }

    virtual void runFromClock(uint64_t stamp);

    // The steps of a signal value: truncated toward zero, infinities and
    // values beyond 32 bits saturated to +-2147483647, NaN 0.
    static int32_t stepsOf(double v);

private:
    void modulate(const Sample* input, Sample* output);
    void step(int32_t n);

    bool passthrough_;
    int discrete_;
    TerminalSink sink_;
};

} // namespace tarvik
