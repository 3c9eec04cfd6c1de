#pragma once
#include "devices/block/LeftNotes.h"
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/events/MIDIEvent.h"
#include "model/module/DataRecorder.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Records the MIDI events of its input, timed in quarter notes with the
// tempo and signature of its sync source (120 BPM, 4/4 without one), and
// writes them as a Standard MIDI File when "Recording" is switched off.
// Following a source, a recording armed while it plays starts at the next
// bar line. Takes are named from "File" (numbered per take, stamped rather
// than overwriting) and may go to the media pool.
//
// Threads: the post-clock tick (processing thread) collects into lists
// reserved beforehand, under the lock "NMFR" which it only tries. The stop
// (any thread that changes "Recording") swaps the take's lists out under the
// lock and posts "NMFR_endRecording", which writes them on the GUI thread:
// a new take may start at once without touching the one being written.
//
// A step of an edit that changes a cable into the recorder runs beside the
// blocks, the recorder fenced (NodletInstance::endFenceable): the blocks it
// lasts record no events but count in the take's time, so what follows
// keeps its place. The notes the take holds on when such a block begins are
// ended in the take there (their note-offs written at the block's start),
// and a note-off that arrives after the step for a note the take does not
// hold is left out: the note-offs the step's blocks carried are lost, and a
// note-on left without one would sound to the take's end.
class MIDIFileRecorder : public DeclaredNodlet, public NonGuiIdleListener, public ClockListener, public DataRecorder {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIFileRecorder";
    static constexpr const char* kEndRecording = "NMFR_endRecording";
    // The folder (under the user's application data) that OSC file names
    // resolve in.
    static constexpr const char* kRecordingsFolder = "MIDI Recordings";
    // Events and tempo entries one take holds; later ones are dropped and
    // counted.
    static constexpr size_t kMaxEvents = 1 << 16;
    static constexpr size_t kMaxTempos = 4096;

    enum Param : int32_t {
        File = 0,
        Recording = 1,
        ElapsedTime = 2,
        NewFilePerTake = 3,
        CurrentTake = 4,
        AddToMediaPool = 5,
        NeverOverwrite = 6,
        SaveFilename = 7,
        Type1 = 8,
    };

    struct Timed {
        double time;
        MIDIEvent event;
    };
    struct TempoEntry {
        double time;
        int32_t numerator, denominator;
        double bpm;
    };

    MIDIFileRecorder();
    ~MIDIFileRecorder() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override {}
    bool executeCommand(const std::string& command, const std::string& argument) override;

    // Pulls the inputs for the block, then records it; in a block that left
    // the recorder for a step of an edit, records it as left.
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }
    // Records the block's input events as they stand (processing thread);
    // left: the block's time without its events, the notes held ended.
    void recordBlock(bool left = false);
    void onNonGuiIdle() override;
    bool isRecording() const override { return recording_.load(std::memory_order_acquire); }

    // GUI thread: writes the take that the last stop set aside.
    void endRecording();

    int32_t takeNumber() const { return takeNumber_; }
    double recordingPosition() const { return position_.load(std::memory_order_relaxed); }
    // The path the last take was written to (empty when none).
    const std::string& lastWritten() const { return lastWritten_; }

private:
    void fileChosen();
    void startTake();
    void stopTake();
    void startRecording();
    void addTempo(double time, int32_t numerator, int32_t denominator, double bpm);
    void addEvent(double time, const MIDIEvent& event);
    void endHeldNotes(double time);
    // A note-off left out after a left block (endHeldNotes).
    bool endsNothing(const MIDIEvent& event);

    TerminalSink sink_;
    bool registered_ = false;
    MutexOLD lock_{"NMFR"};
    std::string fileName_;
    int32_t takeNumber_ = 0;
    std::atomic<bool> armed_{false};
    std::atomic<bool> recording_{false};

    // Processing thread (under the lock).
    std::vector<Timed> events_;
    std::vector<TempoEntry> tempos_;
    size_t dropped_ = 0;
    std::atomic<double> position_{0.0};
    double lastBarStart_ = -1.0;
    double recordedBar_ = 0.0;
    double lastTempo_ = 120.0;
    SoundingNotes held_;                  // notes the take holds on
    std::bitset<16 * 128> offsEndNothing_;  // since a left block (endHeldNotes)

    // The take set aside by the stop, written by endRecording.
    std::vector<Timed> pendingEvents_;
    std::vector<TempoEntry> pendingTempos_;
    size_t pendingDropped_ = 0;
    std::string pendingPath_;
    int32_t pendingTake_ = 0;
    bool pending_ = false;
    std::string lastWritten_;
};

} // namespace tarvik
