#pragma once
#include "model/module/Sample.h"
#include "modules/audio/common/ModuleMath.h"

#include <cstdint>

namespace tarvik {

// Sample-accurate attack-release envelope driven by signals: a gate holds it
// open at the gate's level, a trigger (a sample of exactly 1) fires a full
// attack to 1 and then the release, and cycle mode repeats attack and
// release. Each segment follows a linear, logarithmic or exponential curve
// and lasts the given number of samples (at least 1). Besides the level it
// reports the activity gate and one-sample pulses at the end of each attack
// and each release.
//
// A level that is not finite (an infinite gate) returns the envelope to idle
// at 0 instead of staying stuck.
//
// Threads: step and the setters on the processing thread (plain members).
class AttackReleaseEnvelope {
public:
    enum State : int32_t { Idle = 0, Attack = 1, Sustain = 2, Release = 3 };
    enum Curve : int32_t { Linear = 0, Logarithmic = 1, Exponential = 2 };
    static constexpr double kThreshold = ModuleMath::kActivityThreshold;

    struct Outputs {
        Sample level;
        Sample active;
        Sample endOfAttack;
        Sample endOfRelease;
    };

    // A running attack restarts at the new curve's start phase.
    void setAttackCurve(int32_t curve);
    // A running release restarts at the new curve's start phase.
    void setReleaseCurve(int32_t curve);
    // Forces idle; switching on starts a cycle at the next sample.
    void setCycleMode(bool on);
    // Reads all three at once (initialisation): the state is left alone.
    void setAll(int32_t attackCurve, int32_t releaseCurve, bool cycle);

    Outputs step(Sample attackTime, Sample releaseTime, Sample gate, Sample trigger);
    // n samples of step, with the curves chosen once for the block; avx2
    // takes the loop's AVX2 form (same results; only where the processor
    // has it: DSPInfo::useAVX2Forms).
    void run(const Sample* attackTime, const Sample* releaseTime, const Sample* gate, const Sample* trigger,
             Sample* level, Sample* active, Sample* endOfAttack, Sample* endOfRelease, uint32_t n,
             bool avx2 = false);

    int32_t state() const { return state_; }
    double level() const { return level_; }
    double phase() const { return phase_; }

private:
    // step with the attack and release curves fixed at compile time.
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    Outputs stepWith(Sample attackTime, Sample releaseTime, Sample gate, Sample trigger);
    // A sample's state change, then the curve's step it calls for.
    enum class Next { None, Attack, Release };
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    Next transition(bool gateOn, bool trigger, double& gate, double& endOfAttack);
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    void advance(Next next, double gate, double attackTime, double releaseTime, double& endOfRelease);
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    void runWith(const Sample* attackTime, const Sample* releaseTime, const Sample* gate, const Sample* trigger,
                 Sample* level, Sample* active, Sample* endOfAttack, Sample* endOfRelease, uint32_t n);
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    void runWithAVX2(const Sample* attackTime, const Sample* releaseTime, const Sample* gate,
                     const Sample* trigger, Sample* level, Sample* active, Sample* endOfAttack,
                     Sample* endOfRelease, uint32_t n);
    template <int32_t AttackCurve, int32_t ReleaseCurve>
    void runSteps(const Sample* attackTime, const Sample* releaseTime, const Sample* gate, const Sample* trigger,
                  Sample* level, Sample* active, Sample* endOfAttack, Sample* endOfRelease, uint32_t n);

    double phase_ = 0.0;
    double level_ = 0.0;
    double reference_ = 0.0;
    int32_t state_ = Idle;
    int32_t attackCurve_ = Linear;
    int32_t releaseCurve_ = Linear;
    bool cycle_ = false;
    bool cycleRestart_ = false;
    bool triggerLatch_ = false;
};

} // namespace tarvik
