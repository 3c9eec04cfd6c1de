#pragma once
#include "files/sequences/PlayListState.h"
#include "files/sequences/StepSequenceBank.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/events/MIDIEvent.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"
#include "modules/sequencer/StepSchedule.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// Plays up to 16 MIDI channels from a bank of 64 step sequences of 32
// steps (a 32nd note each) by 128 notes. Each channel plays the sequence
// the channel assignment names, or in playlist mode the one the current
// play list event names (which also sets tempo and steps); the play list
// advances one event per cycle from its start to its end event, looping.
// The module is a transport of its own (its record's signature follows
// the steps) and, given a sync source, follows it instead (slaved).
//
// Threads: generateBlock runs at the block start on the block thread (it
// is the source's connectListeners), process after it in the same block.
// The grid, the window and the play list window edit the bank and the
// play list on the GUI thread (single bytes and 32-bit values); the block
// thread reads them only when it builds a cycle. A play list of another
// length is handed to the block thread whole and taken over at a block
// start. What the block thread has to say (the slaving lines, the Play
// switch it moved) is said by the non-GUI idle pass.
class MIDIStepSequencer : public DeclaredNodlet, public SyncSource, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiStepSequencer";
    enum Param : int32_t {
        ParamBPM = 0,
        ParamSequence = 1,
        ParamSteps = 2,
        ParamChannel = 3,
        ParamPlaylistMode = 4,
        ParamPlay = 5,
        ParamSequenceForChannel1 = 6,  // .. 21 for channel 16
    };
    // The most events one block can carry.
    static constexpr size_t kMaxBlockEvents = 4096;

    MIDIStepSequencer();
    // Leaves the sync-source registry and the idle list.
    ~MIDIStepSequencer() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void initialize() override;
    void dspInfoChanged() override;
    void start() override;
    void parameterChanged(int id, Parameter* p) override;
    // Runs the block routine when enabled, then hands the record on.
    void connectListeners() override;
    // Copies the events of the block to the MIDI output.
    void process() override;
    void onNonGuiIdle() override;

    // GUI thread: the state as patch properties, and back.
    void preSave() override;
    void postLoad() override;
    // GUI thread: ".nmsd" files; an empty path does nothing. A file that
    // cannot be read or written is reported to the user.
    void manualLoad(const std::string& path);
    bool saveSequenceFile(const std::string& path);

    // Block thread: one block's events into outputEvents.
    void generateBlock();

    // GUI thread: the step table and channel assignment (edited in place).
    StepSequenceBank& bank() { return *bank_; }
    const StepSequenceBank& bank() const { return *bank_; }
    // GUI thread: the play list as the GUI sees it (the newest one), edited
    // in place; setPlayListSize hands a resized copy to the block thread.
    std::vector<PlayListEvent>& playListEvents();
    void setPlayListSize(unsigned n);
    uint32_t startEvent() const { return startEvent_.load(std::memory_order_relaxed); }
    uint32_t endEvent() const { return endEvent_.load(std::memory_order_relaxed); }
    void setStartEvent(uint32_t e) { startEvent_.store(e, std::memory_order_relaxed); }
    void setEndEvent(uint32_t e) { endEvent_.store(e, std::memory_order_relaxed); }
    float defaultBPM() const { return defaultBPM_.load(std::memory_order_relaxed); }
    int32_t defaultNumSteps() const { return defaultNumSteps_.load(std::memory_order_relaxed); }
    void setDefaultBPM(float bpm) { defaultBPM_.store(PlayListState::clampBPM(bpm), std::memory_order_relaxed); }
    void setDefaultNumSteps(int32_t s) { defaultNumSteps_.store(PlayListState::clampSteps(s), std::memory_order_relaxed); }
    // The list with its bounds and defaults, as a copy (GUI thread).
    PlayListState playListState();

    // The window's Play and Stop buttons (GUI thread).
    void requestPlay(bool on);
    bool isPlaying() const { return playing_.load(std::memory_order_relaxed); }
    // Read by the grid's play cursor (any thread).
    double barPosition() const { return barPosition_.load(std::memory_order_relaxed); }
    uint32_t playingEvent() const { return playingEvent_.load(std::memory_order_relaxed); }

    // Block thread; tests.
    const std::vector<MIDIEvent>& blockEvents() const { return outputEvents_; }
    const StepSchedule& schedule() const { return schedule_; }
    bool isRunning() const { return running_; }
    bool isSlaved() const { return slaved_; }
    double cycleLength() const { return barLength_; }

    // The signature of a cycle of steps: steps/32 of a whole note in lowest
    // terms, the denominator never below 4.
    static void signatureForSteps(int32_t steps, int32_t& numerator, int32_t& denominator);

private:
    // Builds the next cycle (the play list's start event on a reset).
    void scheduleCycle(bool reset);
    // Emits schedule entries with from <= position < to at offsets made by
    // offsetOf, and keeps track of the notes left sounding.
    template <class OffsetOf>
    void emit(double from, double to, OffsetOf offsetOf);
    void push(const MIDIEvent& e);
    // Ends every note the last cycle left sounding, at offset.
    void endSoundingNotes(int32_t offset);
    // A source gained or lost, or a source that started or stopped, turns
    // into a start or stop request (and the Play switch to show).
    void followSlaving(const SyncInfo* source);
    void requestFromBlock(bool on);
    void applyPlayRequests(const SyncInfo* source, uint32_t frames, double seconds);
    // Ends every note on every channel.
    void stopPlaying();
    void startPlaying(const SyncInfo* source, uint32_t frames, double seconds);
    // Advances the running cycle by one block and emits its entries.
    void playBlock(const SyncInfo* source, uint32_t frames, double seconds);
    // The block's start within the cycle: from the source's record, or from
    // the module's own clock (which also fills its record).
    double followSource(const SyncInfo& source);
    double runOwnClock();
    // Emits the window start .. start + perBlock, wrapping into the next
    // cycle where it runs past this one; returns the part past the wrap.
    double emitBlock(const SyncInfo* source, double start, double perBlock, uint32_t frames);
    void publishSignature(int32_t steps);
    double ownTempo() const;
    // ownTempo, read again only after the BPM or the play list mode changed.
    double blockTempo();
    // A play list handed over by the GUI thread is taken at the block start.
    void takePendingPlayList();
    // GUI thread: frees the list the block thread gave back.
    void reclaimPlayList();
    void tellUser(const std::string& text);
    Parameter* parameter(int id) const { return getParameter(id); }

    // Transport: block thread.
    bool slaved_ = false;
    bool wasSlaved_ = false;
    bool running_ = false;
    double tempo_ = 120.0;
    ChangeFlags tempoChanged_;
    double fixedTempo_ = 120.0;
    bool listTempo_ = false;
    // Where the last window's entries ended: the next window's first, and
    // the positions of the entries either side of it (the one before NaN
    // until a window after the schedule's build sets them), so that a
    // window holding no entry reads nothing of the schedule.
    size_t nextEntry_ = 0;
    double beforeNext_ = std::numeric_limits<double>::quiet_NaN();
    double atNext_ = 0.0;
    double cyclePosition_ = 0.0;
    std::atomic<double> barPosition_{0.0};
    double sampleCounter_ = 0.0;
    double barLength_ = 4.0;
    std::atomic<bool> startRequested_{false};
    std::atomic<bool> stopRequested_{false};
    int32_t currentSteps_ = 32;
    double barStart_ = 0.0;
    double quarterNotesPerSample_ = 0.0;
    bool signaturePending_ = false;
    int32_t pendingSteps_ = 32;
    uint32_t currentEvent_ = 0;
    std::atomic<uint32_t> playingEvent_{0};
    std::atomic<bool> playing_{false};

    std::unique_ptr<StepSequenceBank> bank_;
    StepSchedule schedule_;
    std::vector<MIDIEvent> outputEvents_;
    // Per channel and note: a note-on went out and its note-off not yet.
    std::array<uint8_t, size_t(StepSequenceBank::kChannels) * StepSequenceBank::kNotes> sounding_{};
    uint32_t soundingCount_ = 0;

    // The play list: the block thread reads active_; the GUI thread's
    // resized copies wait in pending_; the replaced list waits in retired_
    // for the GUI thread to free it.
    std::atomic<std::vector<PlayListEvent>*> active_{nullptr};
    std::atomic<std::vector<PlayListEvent>*> pending_{nullptr};
    std::atomic<std::vector<PlayListEvent>*> retired_{nullptr};
    std::atomic<uint32_t> startEvent_{0};
    std::atomic<uint32_t> endEvent_{15};
    std::atomic<float> defaultBPM_{120.0f};
    std::atomic<int32_t> defaultNumSteps_{32};

    // For the idle pass: bit 0 the slaving changed (bit 1 now slaved); the
    // Play switch to show (-1: nothing new).
    std::atomic<uint32_t> slavingNews_{0};
    std::atomic<int32_t> playShown_{-1};
};

} // namespace tarvik
