#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/transport/PostClockPlacement.h"
#include "util/threads/SeqLockValue.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// A module without pins that shows the processing time since it was made or
// reset ("Time", hh:mm:ss) and the musical position of the transport it
// follows ("Musical Time", bar.beat.tick). It counts in a post-clock tick
// (block thread) and shows the counts on the non-GUI idle pass (GUI
// thread). The sample count is an atomic; the musical position and its
// text are published whole through a sequence lock, which the block thread
// writes without waiting. A display may be one pass behind.
class NodletClock : public DeclaredNodlet, public ClockListener, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.Clock";
    enum Param : int32_t { ParamTime = 0, ParamMusicalTime = 1, ParamReset = 2 };

    NodletClock();
    // Leaves the idle list and the clock it ticks with.
    ~NodletClock() override;

    void process() override {}
    // Joins the instance's non-GUI idle list and the settings' own clock
    // (inside a resampling adapter) or else the instance's clock.
    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;

    void clockTick(uint64_t stamp, int preClock) override;
    void onNonGuiIdle() override;

    // "%H:%M:%S" of whole seconds; hours are not wrapped.
    static std::string formatTime(int64_t seconds);

private:
    // Bar, beat, tick and text from a position in the signature in use.
    void computeMusical(double position);

    std::atomic<int64_t> sampleCount_{0};
    int64_t shownSeconds_ = 0;
    int32_t bar_ = 1;
    int32_t beat_ = 1;
    int32_t tick_ = 0;
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    double barStart_ = 0.0;
    // What the block thread last computed. The signature version is bumped
    // when a new signature re-expresses the same position, so that the
    // display follows although the position did not move.
    struct Musical {
        double position = 0.0;
        uint32_t signatureVersion = 0;
        char text[32] = "1.01.000";
    };
    // Block thread only.
    double position_ = 0.0;
    uint32_t signatureVersion_ = 0;
    // Written by the block thread, read by the idle pass.
    SeqLockValue<Musical> musical_;
    double shownPosition_ = 0.0;
    uint32_t shownSignatureVersion_ = 0;
    PostClockPlacement placement_;
};

} // namespace tarvik
