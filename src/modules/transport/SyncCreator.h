#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"
#include "modules/transport/PostClockPlacement.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// A position in quarter notes with the start of its bar in a time signature.
struct BarPosition {
    int32_t numerator = 4;
    int32_t denominator = 4;
    double position = 0.0;
    double barStart = 0.0;

    double quarterNotesPerBar() const { return 4.0 * numerator / denominator; }
    // Moves to p; the bar start is the last whole bar at or before p
    // (counted from 0, toward zero).
    void set(double p);
    // Takes a valid signature (numerator 1..64, denominator 1..32, a power
    // of two) and sets the position again in it; false when refused.
    bool takeSignature(int32_t num, int32_t den);
};

// A transport made of signals: seven sample inputs give the play gate, the
// tempo, a reset trigger, an offset, the loop gate and the loop bounds, and
// the module publishes the resulting record as a sync source. A requested
// time signature takes effect at position 0, on a reset or at the next bar
// line.
//
// Threads: the per-block computation runs in the post-clock tick of the
// clock that drives its settings (an adapter's or the instance's); the
// record is filled and handed on when the engine asks the source at the
// next block start (same driving thread). parameterChanged (any thread)
// only stores the requested signature.
class SyncCreator : public DeclaredNodlet, public ClockListener, public SyncSource {
public:
    static constexpr const char* kTypeId = "com.tarvik.SyncCreator";
    enum Pin : int32_t {
        PlayingGate = 0,
        TempoIn = 1,
        ResetTrigger = 2,
        OffsetIn = 3,
        LoopingGate = 4,
        CycleStartIn = 5,
        CycleEndIn = 6,
    };
    enum Param : int32_t { ParamNumerator = 0, ParamDenominator = 1 };

    SyncCreator();
    // Leaves the sync-source registry and its clock.
    ~SyncCreator() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void process() override {}
    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    // In a block that left the module for a step of an edit, runs on as
    // its inputs last stood.
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }
    // Fills the record from the last computed block, then hands it on.
    void connectListeners() override;
    // The pass reads only what the last tick computed.
    bool passesBesideEdits() const override { return true; }

    // Block thread; tests.
    double position() const { return position_; }
    const BarPosition& barPosition() const { return bar_; }

private:
    // The requested signature becomes the one in use (and the bar record's
    // when valid).
    void takeRequestedSignature();
    // The block's inputs: false when they reset the transport.
    bool readInputs(uint64_t stamp, uint32_t frames);
    // Moves the transport on by a block as the inputs last stood.
    void advance(uint32_t frames, double sampleRate);

    std::atomic<int32_t> requestedNumerator_{4};
    std::atomic<int32_t> requestedDenominator_{4};

    // Block thread only.
    double tempo_ = 120.0;
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    double position_ = 0.0;
    double positionWithOffset_ = 0.0;
    double barStart_ = 0.0;
    double barStartWithOffset_ = 0.0;
    int32_t resetOffset_ = 0;
    double offset_ = 0.0;
    bool playing_ = false;
    bool reset_ = false;
    bool looping_ = false;
    bool previousPlaying_ = false;
    bool previousLooping_ = false;
    double cycleStart_ = 0.0;
    double cycleEnd_ = 0.0;
    double previousCycleStart_ = 0.0;
    double previousCycleEnd_ = 0.0;
    BarPosition bar_;
    PostClockPlacement placement_;
};

} // namespace tarvik
