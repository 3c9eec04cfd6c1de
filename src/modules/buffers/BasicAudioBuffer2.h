#pragma once
#include "files/provider/AudioContextProvider.h"
#include "files/provider/AudioDataProvider.h"
#include "model/context/GuiIdleListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/buffers/RecordBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

// A multichannel recording and playback buffer in memory. It records its N
// audio inputs while "Record Gate" is exactly 1.0, plays them back with one
// of six interpolations while "Play Gate" is exactly 1.0, and empties itself
// on a trigger. The plain variant plays at a speed from an input, looping
// between "In Point" and "Out Point", and records at a running position that
// wraps round the whole buffer; the Ex variant takes both positions from
// inputs and reports the loop range. "Save" writes the loop range as takes
// (audio files named from "File" with a take number); the module window
// shows the buffer as a waveform with a play and a record cursor.
//
// Threads: process on a processing thread, holding the buffer's mutex for
// the block (tried once: a busy mutex gives a silent block). Sizing, pending
// clears and saves are only marked by whoever asks and carried out by the
// non-GUI idle pass on the GUI thread, in that order; the waveform is told
// of changes from the GUI idle pass, at most every 50 ms. OSC methods run on
// the OSC thread and only set parameters, or clear at once.
class BasicAudioBuffer2 : public DeclaredNodlet, public NonGuiIdleListener, public GuiIdleListener {
public:
    static constexpr const char* kPlainPrefix = "com.tarvik.BasicAudioBuffer2_";
    static constexpr const char* kExPrefix = "com.tarvik.BasicAudioBuffer2Ex_";
    // The channel counts the catalogue makes, of both variants.
    static constexpr uint32_t kChannelCounts[] = {1, 2, 4, 6, 8, 10};
    // The folder (under the user's application data) that OSC file names
    // resolve in.
    static constexpr const char* kRecordingsFolder = "Recordings";
    static constexpr double kRefreshMs = 50.0;

    enum Param : int32_t {
        SizeMs = 0,
        InterpolationType = 1,
        InPoint = 2,
        OutPoint = 3,
        File = 4,
        Save = 5,
        SaveToMono = 6,
        ImmediateClearing = 7,
        NeverOverwrite = 8,
    };
    // Control pins after the N audio inputs and outputs.
    enum PlainPin { PlainPlayGate, PlainSpeed, PlainRecordGate, PlainClear };
    enum ExPin { ExPlayGate, ExPlayPosition, ExRecordGate, ExRecordPosition, ExClear };
    enum StatusPin { SampleCountOut, LoopInOut, LoopOutOut };

    // "com.tarvik.BasicAudioBuffer2_<N>" or "com.tarvik.BasicAudioBuffer2Ex_<N>".
    static std::string typeIdOf(uint32_t channels, bool ex);

    // The waveform panel's view of the buffer: frames, channels, samples and
    // the play (0) and record (1) cursors, read from the module when asked.
    // GUI thread.
    class innerAudioDataProvider : public AudioDataProvider, public AudioContextProvider {
    public:
        explicit innerAudioDataProvider(BasicAudioBuffer2& owner) : owner_(owner) {}
        uint32_t getNumFrames() override;
        uint32_t getNumChannels() override;
        Sample* getChannelData(uint32_t channel) override;
        int32_t getNumCursors() override { return 2; }
        float getCursorPosition(int32_t index) override;

        // Kind 0 then kind 1 to every data listener.
        void tellDataChanged();
        // Kind 1 to every context listener.
        void tellCursorsMoved();

    private:
        BasicAudioBuffer2& owner_;
    };

    BasicAudioBuffer2(uint32_t channels, bool ex = false);
    ~BasicAudioBuffer2() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    // Reading a patch (or a pasted module) sets values as text before init;
    // loop points read then are kept by the sizings of opening.
    bool setParameterValue(int id, const std::string& text) override;

    void onNonGuiIdle() override;
    void OnIdle(double elapsedMs) override;
    // A sizing still waiting for the idle pass runs before the patch is
    // written, so that the loop points' ranges saved are the new size's.
    void preSave() override;

    // GUI thread: sizes the buffer from "Size in ms" and resets the loop
    // range to the whole buffer; a size out of range, or one that cannot be
    // allocated, sets the parameter back to the allocated size and the
    // buffer to that size. While a module read with its loop points opens
    // (from init to the end of its first non-GUI idle pass, which runs the
    // sizing a preset recalled on opening asks for) the points are kept
    // where they lie inside the buffer.
    void resizeBuffer();
    // Any thread that changes In Point or Out Point. A point outside the
    // buffer (beyond count - 1, or an Out Point below 1) is set back to 0 or
    // count - 1 and its listeners are told.
    void updateLoopRange();

    innerAudioDataProvider* dataProvider() const { return provider_.get(); }
    bool isEx() const { return ex_; }
    uint32_t channelCount() const { return channels_; }
    const RecordBuffer& buffer() const { return buffer_; }
    uint32_t sampleCount() const { return buffer_.count(); }
    int64_t loopStart() const { return loopStart_.load(std::memory_order_relaxed); }
    int64_t loopEnd() const { return loopEnd_.load(std::memory_order_relaxed); }
    double playPosition() const { return playPosition_.load(std::memory_order_relaxed); }
    int64_t recordPosition() const { return recordPosition_.load(std::memory_order_relaxed); }
    uint64_t takeCounter() const { return takeCounter_; }
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }
    bool isResizePending() const { return resizePending_.load(std::memory_order_acquire); }

private:
    void processPlain(uint32_t n);
    void processEx(uint32_t n);
    void playAt(uint32_t j, double position, int32_t mode);
    void silence(uint32_t j);
    // Sets a loop point parameter and tells its listeners (not the module).
    int64_t resetLoopPoint(int32_t id, int64_t value);
    // True when the clear trigger zeroed the buffer at once.
    bool clearAtTrigger();
    // The remote "buffersize_set" (a float or int in ms) and "buffer_clear"
    // (at once or at the next block, as the clear trigger). OSC receive thread.
    void takeRemoteSize(const std::vector<OSCArgument>& args);
    void clearFromRemote();
    void finishBlock(bool played, bool recorded);
    static double advancePlainPosition(double position, double speed, double loopIn, double loopOut);
    void runPendingClear();
    void runPendingResize();
    // The save of the loop range as takes (BasicAudioBuffer2Takes.cpp).
    void saveTakes();
    bool writeTake(const std::string& path, int channel, int64_t first, int64_t frames, int32_t wavexMode,
                   std::vector<float>& conversion);
    void reportSaveError(const std::string& message);

    const uint32_t channels_;
    const bool ex_;
    RecordBuffer buffer_;
    std::unique_ptr<innerAudioDataProvider> provider_;
    bool registered_ = false;

    // Set by loop points read before init, cleared by the first non-GUI
    // idle pass: the reading thread sets it, the GUI thread reads it.
    std::atomic<bool> keepReadPoints_{false};
    std::recursive_mutex sizing_;
    std::atomic<bool> resizePending_{false};
    std::atomic<bool> clearPending_{false};
    std::atomic<bool> savePending_{false};
    std::atomic<bool> dataChanged_{false};
    std::atomic<bool> contextChanged_{false};
    double refreshAccumulator_ = 0.0;

    std::atomic<int64_t> loopStart_{0};
    std::atomic<int64_t> loopEnd_{0};
    // Written by processing at the end of a block; the cursors read them.
    std::atomic<double> playPosition_{0.0};
    std::atomic<int64_t> recordPosition_{0};
    bool firstPlay_ = true;
    std::atomic<float> recordedFactor_{0.0f};
    std::atomic<float> playedFactor_{0.0f};

    uint64_t takeCounter_ = 0;
};

} // namespace tarvik
