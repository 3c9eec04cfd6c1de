#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvik {

// A gain that follows its parameter along a linear ramp, so that changes do
// not click. The value type is the type the ramp computes in: ParameterRamp
// ramps in double, FloatParameterRamp in float (steps, sums and the landing
// all in float, for a module whose gains are float). The ramp lasts
// ceil(sampleRate * 256 / 44100) samples (256 at 44,100 Hz, 279 at
// 48,000 Hz, 558 at 96,000 Hz). A new target is only noted when it is set;
// the processing sets the ramp up at the first sample it handles
// afterwards, from the gain in use, so a change during a ramp starts a
// full-length ramp from where the gain stands. When the ramp runs out the
// gain becomes the target exactly.
//
// Threads: setTarget and setTargetFrom from any thread (whoever changes the
// parameter); nextBlock, nextSample and settle on the processing thread only;
// setLength and jumpTo while no block runs (initialise, DSP settings change).
// No lock; a target is published by counting it (one release increment),
// and the processing thread takes it by noting the count it has seen: it
// only reads the shared fields, so taking a target (a new module's fade-in
// in its first block) costs no locked instruction there.
template <class T>
class ParameterRampOf {
public:
    // The gains of the next block: sample t < count uses start with step
    // added t times (g += step after each sample); samples count..n-1 use
    // rest. Without a ramp count is 0 and rest the constant gain.
    // gains, when not null, holds the count ramp gains (those additions
    // give) for the caller to read instead of adding them up itself.
    struct Block {
        T start;
        T step;
        uint32_t count;
        T rest;
        const T* gains = nullptr;
    };
    // A fade from silence: the gains of a ramp from 0 by step, length + 1
    // of them (the last is where the ramp's additions end), computed once
    // and shared by every ramp that makes the same fade.
    struct Fade {
        T step;
        uint32_t length;
        std::unique_ptr<T[]> gains;
    };

    // ceil(sampleRate * 0.005804988662131519), at least 1.
    static uint32_t lengthFor(double sampleRate);

    // The gains of count ramp samples from start, each the previous plus
    // step, into gains (null: none written); returns the gain after them.
    static T run(T start, T step, uint32_t count, T* gains);

    // The shared fade from silence to target over length samples (null for
    // a step that is zero or not normal, or once there are kMaxFades). Not
    // on a processing thread: it may compute and keep a new one.
    static const Fade* fadeFor(T target, uint32_t length);
    static constexpr size_t kMaxFades = 64;

    ParameterRampOf();

    // New ramp length (at least 1). With endRunningRamp, a ramp in progress
    // ends at the next block or step, which uses the target throughout.
    void setLength(uint32_t samples, bool endRunningRamp);
    uint32_t length() const { return length_; }

    // Any thread: ramp from the gain in use to target.
    void setTarget(T target);
    // Any thread: ramp from `from` to target (a full reload fades in from 0).
    void setTargetFrom(T from, T target);
    // No ramp: the gain is value from now on.
    void jumpTo(T value);
    // Not on a processing thread: a ramp from silence to target (a new or
    // reloaded module's fade-in) reads its gains from the shared fade
    // (fadeFor) instead of adding them up; any other ramp adds them.
    void prepareFade(T target) { fade_.store(fadeFor(target, length_), std::memory_order_release); }

    // Processing thread: the gains of the next n samples; advances past them.
    // A steady gain costs a load and a test, no call. A ramp hands its gains
    // out in Block::gains when it reads them from a shared fade, or, with
    // gains given, when it has room for them there (it writes them as it
    // adds them up); else the caller adds them up (see run).
    Block nextBlock(uint32_t n, T* gains = nullptr, uint32_t room = 0)
    {
        if (!ramping_ && !hasPending())
            return {current_, T(0), 0, current_};
        return nextChangingBlock(n, gains, room);
    }
    // Processing thread: the gain of one sample; advances by one.
    T nextSample()
    {
        if (!ramping_ && !hasPending())
            return current_;
        return nextChangingSample();
    }
    // Processing thread: no ramp from here on; a pending target is taken
    // and the gain stands on the target at once (a block that plays
    // nothing does not keep a fade for later).
    void settle();

    T current() const { return current_; }
    // The target last set (the ramp's goal once it has been set up).
    T target() const { return target_.load(std::memory_order_relaxed); }
    // Processing thread (or while no block runs).
    bool isRamping() const { return ramping_ || hasPending(); }
    uint32_t samplesLeft() const { return samplesLeft_; }

private:
    // A target set since the processing thread took the last one.
    bool hasPending() const { return targets_.load(std::memory_order_relaxed) != takenTargets_; }
    // Any thread: counts a target set (after its fields).
    void publish(bool fromStart);
    // Turns a pending target into a running ramp.
    void takePending();
    Block nextChangingBlock(uint32_t n, T* gains, uint32_t room);
    T nextChangingSample();
    void endRamp();

    std::atomic<T> target_{T(0)};
    std::atomic<T> from_{T(0)};
    // Targets set (any thread, release) and the count the processing thread
    // took last (its own): they differ while a target is pending.
    std::atomic<uint32_t> targets_{0};
    uint32_t takenTargets_ = 0;

    // Owned by the processing thread.
    T current_ = T(0);
    T step_ = T(0);
    T rampTarget_ = T(0);
    uint32_t samplesLeft_ = 0;
    uint32_t length_;
    bool ramping_ = false;
    // Whether the target set last ramps from from_ (setTargetFrom) rather
    // than from the gain in use; stored before the target is counted.
    std::atomic<bool> fromStart_{false};
    // Processing thread's: the running ramp's shared fade and how far it
    // got (null: the ramp adds its gains up).
    uint32_t fadeAt_ = 0;
    const T* fadeGains_ = nullptr;
    std::atomic<const Fade*> fade_{nullptr};
};

using ParameterRamp = ParameterRampOf<double>;
using FloatParameterRamp = ParameterRampOf<float>;

extern template class ParameterRampOf<double>;
extern template class ParameterRampOf<float>;

} // namespace tarvik
