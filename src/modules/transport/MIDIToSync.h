#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

class DSPInfo;

// Makes an outside MIDI clock the patch's transport: timing clocks, song
// position pointers and start, continue and stop drive the record of its
// sync source. The tempo is measured from the clocks' host arrival times
// over windows of n intervals (24 clocks per quarter note), each window
// weighing 3/4 against 1/4 of the previous estimate; while playing, the
// position follows the tempo and snaps to the clock count every 1, 2, 4 or
// 8 bars.
//
// Threads: the work runs in the post-clock tick of the instance's clock,
// after the graph of the block (the block thread), which pulls the MIDI
// input and writes the record; the record is handed on at the next block
// start. parameterChanged (any thread) only writes atomic copies. The
// measured tempo is shown in "Tempo" by the non-GUI idle pass (GUI thread).
class MIDIToSync : public DeclaredNodlet,
                   public SyncSource,
                   public ClockListener,
                   public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIToSync";
    enum Param : int32_t {
        ParamOverrideTempo = 0,
        ParamTempo = 1,
        ParamNumerator = 2,
        ParamDenominator = 3,
        ParamResync = 4,
        ParamWindow = 5,
        ParamRoundTempo = 6,
    };

    MIDIToSync();
    // Leaves the sync-source registry, the clock and the idle list.
    ~MIDIToSync() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void process() override {}
    void initialize() override;
    // In a block that left the module for a step of an edit, runs on at
    // the tempo.
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }
    // The pass reads only the record the tick wrote.
    bool passesBesideEdits() const override { return true; }
    void onNonGuiIdle() override;

    // The tempo the clocks measured so far (block thread; tests).
    double tempoEstimate() const { return estimate_; }
    uint64_t clockCount() const { return clockCount_; }

private:
    // One timing clock arriving at hostTime (ns; 0 when it has none).
    void measureClock(uint64_t hostTime);
    // Clocks per resync period in the record's signature (0: never).
    int64_t resyncClocks() const;
    // The input's events of the block into the record's state.
    void takeEvents(uint64_t stamp);
    void catchUpLeftClocks();
    // Tempo and position for the block; left: no resynchronisation.
    void updateRecord(const DSPInfo& dsp, bool left);

    // Copies of the parameters, any thread.
    std::atomic<double> tempoValue_{120.0};
    std::atomic<int32_t> numerator_{4};
    std::atomic<int32_t> denominator_{4};
    std::atomic<int32_t> measures_{1};
    std::atomic<int32_t> window_{30};

    // Block thread only.
    int32_t intervals_ = 0;
    double intervalSum_ = 0.0;
    uint64_t lastArrival_ = 0;
    bool gapSeen_ = false;
    double estimate_ = 120.0;
    uint64_t clockCount_ = 0;
    uint64_t lastResyncCount_ = 0;
    double quarterNotesPerBar_ = 4.0;
    double leftQuarterNotes_ = 0.0;  // run on in blocks a step left

    // The tempo last written into the record, for the display.
    std::atomic<double> shownTempo_{120.0};
};

} // namespace tarvik
