#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Renders the transport of the sync source it follows as two signals for
// DIN-sync gear: "Pulse for beat", a pulse at every second edge of a grid
// of half periods of the chosen note value (half a period long, or the
// user's length), and "Playing gate", 1.0 while the source plays.
//
// Threads: process() on the processing thread; parameterChanged on any
// thread writes atomics only (a new user length reaches the running pulse
// at the next block start). The lengths that processing works out are shown
// in their parameters by the non-GUI idle pass (GUI thread).
class SyncToDINSync : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.SyncToDINSync";
    enum Param : int32_t {
        ParamPulseAt = 0,
        ParamMaxPulseLength = 1,
        ParamOverridePulseLength = 2,
        ParamUserPulseLength = 3,
    };
    enum OutPin : int32_t { PulseOut = 0, GateOut = 1 };

    SyncToDINSync();
    ~SyncToDINSync() override;

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void onNonGuiIdle() override;

    // The period in quarter notes of a "Pulse At" index; 0 for none.
    static double periodOf(int index);

private:
    // Writes v into [from, to) of the pulse output.
    void fill(uint32_t from, uint32_t to, Sample v);
    // Continues the running level over [from, to): `remaining` samples of
    // it, then low.
    void run(uint32_t from, uint32_t to, int32_t& remaining);

    // Settings, any thread.
    std::atomic<double> period_{1.0};
    std::atomic<bool> override_{false};
    std::atomic<int32_t> userPulseLength_{0};
    // Set when the override or the user length changed: the next block
    // restarts a pulse that already ran longer than the new length.
    std::atomic<bool> lengthChanged_{false};
    // What processing worked out, shown by the idle pass.
    std::atomic<int32_t> maxPulseLength_{0};
    std::atomic<int32_t> shownMax_{-1};
    std::atomic<int32_t> clampedUser_{-1};

    // Processing thread only.
    uint8_t phase_ = 0;
    Sample currentValue_ = 0;
    int32_t elapsed_ = 0;
    bool pulseFinished_ = false;
    double quarterNotesPerSample_ = 0.0;
};

} // namespace tarvik
