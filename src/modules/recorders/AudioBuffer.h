#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/Sample.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Five seconds of stereo audio in memory, cut into blocks of the block size:
// "Capture" records the two inputs into the buffer in a loop while passing
// them through, "Playback" plays the buffer in a loop, "Bypass" passes the
// inputs through; every mode applies "Playback Amplitude", gliding to it
// over one block. While "Recording" is on, one pass of the left channel
// (from where the take started to the end of the active length) is kept as
// a take, written to the file named by "File" and loaded into the media
// pool.
//
// Threads: process on the processing thread. The take is copied there into
// a buffer allocated with the tables; the file is written from the non-GUI
// idle pass once the take has ended. The take buffer changes hands through
// an atomic state (processing appends, the idle pass writes), and a stop
// from another thread only asks; "Clear Buffer" is carried out at the start
// of the next block. Tables are built on the GUI thread while no block runs.
class AudioBuffer : public DeclaredNodlet, public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioBuffer";
    static constexpr double kSeconds = 5.0;

    enum Pin { Left, Right };
    enum Param : int32_t {
        BufferMode = 0,
        BufferSize = 1,
        BitDepth = 2,
        File = 3,
        Recording = 4,
        PlaybackAmplitude = 5,
        ClearBuffer = 6,
    };
    enum Mode : int32_t { Bypass = 0, Capture = 1, Playback = 2, None = 3 };

    AudioBuffer();
    ~AudioBuffer() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    // Writes a take that has ended.
    void onNonGuiIdle() override;

    int32_t blockCount() const { return blockCount_; }
    int32_t activeBlocks() const { return activeBlocks_.load(std::memory_order_relaxed); }
    int32_t position() const { return position_; }
    bool isTakeOpen() const;
    const Sample* block(int channel, int32_t index) const;

private:
    enum TakeState : int32_t { Idle, Writing, Appending, Ready, Saving };

    void buildBlockTables();
    void startTake();
    void appendTake();
    void endTake();
    // The idle pass (or the owner while no block runs): writes a Ready take.
    void saveTake();
    void clearTables();
    std::string fileName();

    std::vector<Sample> tables_[2];
    int32_t blockCount_ = 0;
    uint32_t blockSize_ = 0;
    std::atomic<int32_t> activeBlocks_{0};
    int32_t position_ = 0;
    std::atomic<int32_t> mode_{None};
    int32_t previousMode_ = None;
    double gain_ = 0.0;
    std::atomic<int32_t> bitDepth_{16};
    bool registered_ = false;

    std::atomic<bool> recordRequest_{false};
    std::atomic<bool> stopRequest_{false};
    std::atomic<bool> clearRequest_{false};
    std::atomic<bool> hasName_{false};
    std::atomic<int32_t> takeState_{Idle};
    std::vector<float> take_;
    size_t takeFrames_ = 0;
    MutexOLD nameLock_{"NABF"};
    std::string name_;
};

} // namespace tarvik
