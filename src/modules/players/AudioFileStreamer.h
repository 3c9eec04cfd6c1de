#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/common/ClockAttachment.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

class StreamedAudioFileRead;
struct StreamBlock;

// What the player window uses of a streamed player.
class AudioFileStreamerBase : public DeclaredNodlet {
public:
    // Opens a file for streaming (empty: no file); true when one is open.
    virtual bool openFile(const std::string& path) = 0;
    // Moves the play position; frames past the file's end go to its last
    // frame.
    virtual void seek(uint64_t frame) = 0;
    virtual StreamedAudioFileRead* getStreamedFile() const = 0;
    virtual uint64_t getPosition() const = 0;
    virtual bool isPlaying() const = 0;
};

// "Audio File Player": plays one audio file of any length from disk on 1
// to 64 outputs, with Play, Home, loop and speed; the disk thread fills
// one-second blocks while the processing thread plays them and never waits
// for the disk (a block not loaded in time repeats the previous output and
// is counted as an underflow). Loops wrap inside block 0, whose margin holds
// the end of the file, so the wrap has no seam, also for loops shorter than
// one block of output.
//
// Threads: files are opened on the GUI thread (the "AFS_setAudioFile"
// command that a change of "Audio File" posts) or the loading thread; Play,
// Home, seeks and opens take the play lock; process() only tries it and
// outputs silence when it is busy. The end of an unlooped file is handed to
// the GUI thread as the command "AFS_playEnded", which turns "Play" off.
//
// With a cable on any output the player runs its block at the start of every
// block (pre-clock), so it advances once per block even when nothing pulls
// what it feeds; muted, bypassed, fading or unconnected it runs only when
// pulled. A step of an edit that changes a cable out of it runs beside the
// blocks, the player fenced (NodletInstance::aheadStandsAside): it stands
// still at its position for the blocks the step lasts.
class AudioFileStreamer : public AudioFileStreamerBase, public ClockListener {
public:
    static constexpr const char* kTypeIdFormat = "com.tarvik.AudioFileInput_%d";
    static constexpr int32_t kOutputCounts[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                                27, 28, 29, 30, 31, 32, 36, 40, 44, 48, 49, 64};
    static constexpr const char* kSetFileCommand = "AFS_setAudioFile";
    static constexpr const char* kPlayEndedCommand = "AFS_playEnded";
    static constexpr uint32_t kMaxOutputs = 64;
    // Frames of the file per output sample above which the player is silent.
    static constexpr float kMaxStep = 16.0f;
    enum Param : int32_t { AudioFile = 0, Play = 1, Home = 2, LoopMode = 3, Speed = 4, Frames = 5 };

    static std::string typeIdOf(int32_t outputs);

    explicit AudioFileStreamer(int32_t outputs = 1);
    ~AudioFileStreamer() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;
    void clockTick(uint64_t stamp, int preClock) override;
    bool ticksBesideEdits() const override { return true; }
    void process() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    bool openFile(const std::string& path) override;
    void seek(uint64_t frame) override;
    StreamedAudioFileRead* getStreamedFile() const override { return reader_.load(std::memory_order_acquire); }
    StreamedAudioFileRead* getReader() const { return getStreamedFile(); }
    uint64_t getPosition() const override;
    bool isPlaying() const override { return playing_.load(std::memory_order_acquire); }
    uint32_t outputCount() const { return outputs_; }
    // What the last open left for the window: 1 a file is open, 0 no file,
    // -1 nothing new. The window takes it (leaving -1) on its idle tick and
    // enables or disables its transport by it.
    int32_t windowFileState() const { return windowFileState_.load(std::memory_order_relaxed); }
    int32_t takeWindowFileState() { return windowFileState_.exchange(-1, std::memory_order_relaxed); }
    // True once after playback ran to the end of an unlooped file (the
    // window then shows the start again); reading clears it.
    bool takeWindowStopped() { return windowStopped_.exchange(false, std::memory_order_acq_rel); }

private:
    // Closes the reader on the disk thread, or on this thread (after its
    // queued requests) when synchronous.
    void closeFile(bool synchronous = false);
    void startPlaying();
    void silence(uint32_t from, uint32_t count);
    void giveBackBlock();
    // Converts count output samples of every played channel from the
    // current block, starting at buffer index start with the block's step.
    void convert(uint32_t at, uint32_t count, double start, float step);
    // The looped read: renders the whole block inside block 0's buffer,
    // wrapping as often as the file's length needs.
    void renderLooped(float step);
    void setFramesParameter(double frames);

    const uint32_t outputs_;
    std::mutex lock_;  // "NAFS": the reader, the position and the block
    std::atomic<StreamedAudioFileRead*> reader_{nullptr};
    std::atomic<bool> playing_{false};
    std::atomic<double> speed_{1.0};
    std::atomic<int32_t> windowFileState_{-1};
    std::atomic<bool> windowStopped_{false};
    bool showRateWarning_ = true;
    std::atomic<bool> anyOutputConnected_{false};
    ClockAttachment clock_;

    // Under lock_ (processing thread: only after a successful try).
    std::atomic<double> position_{0.0};  // also read by the window
    uint32_t channelCount_ = 0;
    StreamBlock* currentBlock_ = nullptr;
    bool synchronousReads_ = false;
};

} // namespace tarvik
