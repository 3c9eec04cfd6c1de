#pragma once
#include "model/events/MIDIEvent.h"
#include "model/events/MIDINoteMonitor.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/MusicalPosition.h"
#include "model/sync/SyncSource.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class AudioFileChoices;
class MIDIFile;
class Pmds_track;

// Plays a Standard MIDI File of the media pool on its MIDI outputs: all
// tracks merged on one output, or track k on output k + 1 (32 or 64
// outputs). It has play, home, seek, loop and speed, and it is a sync source
// both ways: running free it publishes its own transport; following a
// source it plays at the source's position and tempo (and loop), optionally
// starting and stopping with it.
//
// Threads: each block's events are computed at the block start in the sync
// source update (connectListeners) on the processing thread, which only
// tries the mutex "NMFP" and skips the block when it is busy; process()
// copies them to the outputs. File changes, seeks and "position_set" hold
// the mutex (GUI or OSC thread). "Play" only sets a flag: the change takes
// effect at the next block start, and a change the processing thread makes
// itself (following the source, the end of the file) is announced from the
// GUI thread through a module command. Every stop closes the held notes.
class MIDIFilePlayer : public DeclaredNodlet, public SyncSource {
public:
    static constexpr const char* kPrefix = "com.tarvik.MIDIFilePlayer_";
    static constexpr int32_t kOutputCounts[] = {1, 32, 64};
    static constexpr const char* kNone = "        None";
    static constexpr const char* kAnnouncePlay = "NMFP_announcePlay";

    enum Param : int32_t {
        FilePath = 0,
        Play = 1,
        Speed = 2,
        LoopMode = 3,
        Home = 4,
        FileChoice = 5,
        MediaPoolShortcut = 6,
        FollowTransport = 7,
        ResetAtEnd = 8,
    };

    // What the window reads on its idle tick.
    struct PanelState {
        std::atomic<int32_t> fileState{-1}; // 1 loaded, 0 none, -1 read
        std::atomic<bool> refreshAfterHome{false};
        std::atomic<bool> refreshPending{false};
    };

    static std::string typeIdOf(int32_t outputs);

    explicit MIDIFilePlayer(int32_t outputs);
    ~MIDIFilePlayer() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    void initialize() override;
    void process() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // The block's events, then the record handed to the followers.
    void connectListeners() override;

    // x: a fraction 0..1 of the file's length. Refused while following a
    // source.
    void seekTo(double x);
    // "position_set": "bar.beat.tick" in 4/4 or quarter notes; false when
    // refused.
    bool setPosition(const std::string& musicalTime);
    bool setPosition(double quarterNotes);
    std::string getInfoText();

    int32_t outputCount() const { return outputs_; }
    bool isMerged() const { return merged_; }
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
    double position() const { return position_; }
    double tempo() const { return tempo_; }
    bool hasFile() const { return file_ != nullptr; }
    const MIDIFile* file() const { return file_; }
    PanelState& panelState() { return panel_; }

    // Appends the track's events in [from, to) to the list at the offset
    // baseOffset + trunc((blockSize - 1) x (q - from) / window), kept inside
    // the block. Shared with the MIDI file looper.
    static void placeTrack(const Pmds_track& track, std::vector<MIDIEvent>& list, double from, double to,
                           double window, int32_t baseOffset, uint32_t blockSize);
    // The tempo of the last tempo change in [from, to), or -1 when none.
    static double lastTempoIn(const MIDIFile& file, double from, double to);
    // The bar holding a position, searched from index on (updated when
    // found): its start and signature, or 0 and 4/4 and false.
    static bool findBar(const MIDIFile& file, double at, uint32_t& index, double& barStart, int32_t& num,
                        int32_t& den);

private:
    void scheduleBlock();
    // scheduleBlock's steps: following a sync source, placing the block's
    // events (loop says whether it wraps), and the bar and sync this player
    // gives when free running (false: the file ended and the lock is given back).
    const SyncInfo* followSyncSource();
    double placeBlock(const SyncInfo* source, double B, double R, bool& loop);
    bool publishOwnSync(SyncInfo& own, double S, bool loop, double B, bool playing);
    void playBlock(double blockQuarterNotes, double end, double loopStart, bool loop, bool closeAtWrap);
    void placeEvents(double from, double to, double window, int32_t baseOffset);
    int32_t lastFrame() const;
    void closeAllNotes(int32_t offset, bool empty);
    void trackPlaced();
    void takeLastTempo(double from, double to);
    void endOfFile(SyncInfo& info);
    void setPlayFromBlock(bool on);
    void loadFromChoice();
    void loadFromParameters();
    void useFile(MIDIFile* file);
    void dropFile();
    uint32_t barIndexAt(double at) const;
    void setPositionLocked(double quarterNotes);

    const int32_t outputs_;
    const bool merged_;
    MutexOLD lock_{"NMFP"};
    std::unique_ptr<AudioFileChoices> choices_;
    MIDIFile* file_ = nullptr;
    std::string filePath_;

    std::atomic<bool> playing_{false};
    bool wasPlaying_ = false;
    bool slaved_ = false;
    bool previousSlaved_ = false;
    double tempo_ = 120.0;
    double position_ = 0.0;
    double sampleCount_ = 0.0;
    std::atomic<bool> loop_{false};
    bool wrapped_ = false;
    uint32_t barIndex_ = 0;
    bool jumped_ = false;
    std::vector<std::vector<MIDIEvent>> lists_;
    std::vector<MIDINoteMonitor> monitors_;
    MusicalPosition musical_;
    std::string info_;
    PanelState panel_;
};

} // namespace tarvik
