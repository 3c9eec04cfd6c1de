#pragma once
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DataRecorder.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class StreamedAudioFileWrite;

// Writes its N audio inputs to audio files while "Recording" is on: one
// file of N channels, or N mono or N/2 stereo files ("Create multiple
// files"), named from "File" with optional take numbers and time stamps. A
// second take on the same name appends to the first unless told otherwise.
// The module has no outputs: it pulls its inputs from the post-clock tick.
//
// Threads: the post-clock tick (processing thread) only tries the lock
// "NAFO" and skips the block when it is busy; it converts the block to
// 32-bit floats in the slots' own buffers and hands them to the streamed
// writers, which the disk thread empties (offline: written at once). Takes
// start and stop on the thread that changes "Recording" (waiting for the
// lock); file names are taken on the GUI thread ("AFR_setFilename"); the
// display refresh runs in the non-GUI idle pass and reads the writers under
// the lock. A layout change ("Create multiple files", "Channels per file")
// during a take waits for the take's end. The destructor finishes the
// takes on the deleting thread, after the writes the disk thread still has.
class AudioFileOutput : public DeclaredNodlet, public NonGuiIdleListener, public ClockListener, public DataRecorder {
public:
    static constexpr const char* kPrefix = "com.tarvik.AudioFileOutput_";
    static constexpr int32_t kChannelCounts[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 36, 40, 44, 48,
                                                 49, 64};
    static constexpr const char* kSetFilename = "AFR_setFilename";
    // The folder (under the user's application data) that OSC file names
    // resolve in.
    static constexpr const char* kRecordingsFolder = "Recordings";

    enum Param : int32_t {
        BitDepth = 0,
        File = 1,
        Recording = 2,
        NewFilePerRecord = 3,
        CurrentTake = 4,
        ElapsedTime = 5,
        SizeOnDisk = 6,
        MultipleFiles = 7,
        ChannelsPerFile = 8,
        NeverOverwrite = 9,
        SaveFilename = 10,
        NeverAppend = 11,
    };

    static std::string typeIdOf(int32_t channels);

    explicit AudioFileOutput(int32_t channels);
    ~AudioFileOutput() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override {}
    void parameterChanged(int id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;

    void clockTick(uint64_t stamp, int preClock) override;
    // A step of an edit that changes a cable into the recorder runs beside
    // the blocks, the recorder fenced: its tick records silence meanwhile.
    bool ticksBesideEdits() const override { return true; }
    void onNonGuiIdle() override;
    bool isRecording() const override { return recording_.load(std::memory_order_acquire); }

    // The file name of one file of a take: base split at the last "." of its
    // file name (no extension: "wav" or "aiff" by "DiskIO.preferredFormat"),
    // with the take number when newFilePerRecord, and "_" + index for one of
    // several files (index -1: the only file). lastBase receives the name a
    // next take is compared with. With checkExisting and "Never overwrite
    // files" an existing name gets the local time stamp.
    std::string makeFileName(const std::string& base, bool newFilePerRecord, int index, bool checkExisting,
                             std::string& lastBase);

    int32_t channelCount() const { return channels_; }
    size_t fileCount() const { return slots_.size(); }
    uint64_t framesRecorded() const { return framesRecorded_.load(std::memory_order_relaxed); }
    int32_t takeNumber() const { return takeNumber_; }
    const std::string& reservedName() const { return reservedName_; }

private:
    struct Slot {
        StreamedAudioFileWrite* writer = nullptr;
        std::vector<float> interleaved;
        int32_t channels = 0;
    };

    void startTake();
    void stopTake();
    void takeFileName();
    // Closes the writers on the disk thread, or (offline or now) on this
    // thread once their queued writes are done, the rest written directly.
    void closeFiles(bool now = false);
    void rebuildFileSlots();
    void layoutChanged(bool wasMultiple, int32_t wasPerFile);
    void showError(const std::string& text);
    void setText(int id, const std::string& text);
    std::string fileText();
    std::string defaultExtension() const;
    bool offline();

    const int32_t channels_;
    TerminalSink sink_;
    bool registered_ = false;
    MutexOLD lock_{"NAFO"};
    std::vector<Slot> slots_;
    bool floatTake_ = false;

    int32_t bitDepth_ = 16;
    std::atomic<uint64_t> framesRecorded_{0};
    std::atomic<bool> recording_{false};
    bool multipleFiles_ = false;
    int32_t channelsPerFile_ = 1;
    // A layout change that arrived during a take, applied at its end.
    bool layoutPending_ = false;
    std::string reservedName_;
    std::string lastBaseName_;
    int32_t takeNumber_ = 1;
    int64_t shownSeconds_ = -1;
    bool stampAdded_ = false;
};

} // namespace tarvik
