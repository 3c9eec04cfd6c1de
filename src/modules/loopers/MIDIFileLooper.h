#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/events/MIDIEvent.h"
#include "model/events/MIDINoteMonitor.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"
#include "modules/players/PooledFileSlot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class AudioFileChoices;
class MIDIFile;

// "MIDI File Looper": loops a pooled MIDI file endlessly, all tracks merged
// on one output, with the event timing of the MIDI file player. Running free
// it always plays at the file's tempo times "Speed"; following a sync source
// it plays at the source's tempo while the source plays and starts over
// when the source stops. It is a sync source for others.
//
// Threads: a chosen file is held and handed over through a
// PendingPooledFile (one atomic exchange, so a choice made while another is
// taken over neither loses nor double-counts a pool reference). It is taken
// over at the start of a block, or on the non-GUI idle pass while the
// module is not processed; an AdoptionGate keeps the two apart, so only one
// of them ever owns the current file.
class MIDIFileLooper : public DeclaredNodlet, public SyncSource, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIFileLooper_1";
    static constexpr const char* kNone = "        None";
    enum Param : int32_t { FileChoice = 0, MediaPoolShortcut = 1, Speed = 2, KeepPosition = 3 };

    // outputs: MIDI outputs; 1 is the merged looper.
    explicit MIDIFileLooper(int32_t outputs = 1);
    ~MIDIFileLooper() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void initialize() override;
    void process() override;
    void onNonGuiIdle() override;
    // The block's events, then the record handed to the followers.
    void connectListeners() override;

    bool isMerged() const { return merged_; }
    double position() const { return position_; }
    double tempo() const { return tempo_; }
    const MIDIFile* file() const { return current_.record ? currentFile_ : nullptr; }
    bool pending() const { return pending_.waiting(); }

private:
    void scheduleBlock();
    // From a block (fromBlock) the held notes of the old file are closed at
    // once; from the idle pass the next block closes them, as only blocks
    // write the output and the note monitor.
    void adoptPendingFile(bool fromBlock);
    void closeAllNotes();
    void chooseFile();
    void logNews();

    const int32_t outputs_;
    const bool merged_;
    std::unique_ptr<AudioFileChoices> choices_;
    PendingPooledFile pending_;
    AdoptionGate gate_;
    bool idleRegistered_ = false;
    std::atomic<double> speed_{1.0};
    std::atomic<bool> closeNotesPending_{false};
    // What a block took over or noticed, logged by the idle pass (a block
    // never logs).
    std::atomic<bool> fileNews_{false};
    std::atomic<double> fileTempo_{120.0};
    std::atomic<size_t> fileTempoChanges_{0};
    std::atomic<bool> slavingNews_{false};

    // Block start (or the idle pass inside the gate).
    HeldAudioFile current_;
    MIDIFile* currentFile_ = nullptr;
    bool slaved_ = false;
    bool previousSlaved_ = false;
    bool active_ = true;
    bool previouslyActive_ = false;
    double tempo_ = 120.0;
    double position_ = 0.0;
    double sampleCount_ = 0.0;
    bool wrapped_ = false;
    uint32_t barIndex_ = 0;
    std::vector<MIDIEvent> events_;
    MIDINoteMonitor notes_{16};
};

} // namespace tarvik
