#pragma once
#include "files/provider/AudioContextProvider.h"
#include "model/context/GuiIdleListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/loopers/FileLoopInfo.h"
#include "modules/loopers/LooperBarLayout.h"
#include "modules/players/PooledFileSlot.h"
#include "util/threads/SeqLockValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tarvik {

class AudioFileChoices;
class AudioRegionStreamer;
struct AudioRegion;
class PxAudioFile;
struct MediaPoolRecord;
struct SyncInfo;

// "Looper": plays one pooled audio file as a loop locked to the transport.
// Every audio file of the pool keeps a loop description of its own
// (FileLoopInfo: loop points, meter, beats, base tempo, gain, interpolation
// and stretch settings) that comes back when the file is chosen again and
// is saved with the patch as the property "FileLoopInfos". Following a sync
// source the loop runs at the transport's tempo and position, and with
// "Trunc-n-Mute" its bars are padded with silence or cut to the
// transport's bar; running free it plays at its own "Orig.BPM". The bars are
// rendered by an AudioRegionStreamer, resampled or time-stretched. As an
// AudioContextProvider it shows its play position in wave views.
//
// Threads: parameters arrive on any non-processing thread and publish the
// working loop description whole (a sequence lock) and the streamer's
// settings as atomics; process() picks them up at the block start. A chosen
// file is held and handed over through a PendingPooledFile (one atomic
// exchange, one owner); the block start takes it over, or the non-GUI idle
// pass while the module is not processed (an AdoptionGate keeps them
// apart). The bar layout is rebuilt and installed at the start of the block
// that sees a new file, loop description or transport meter, into storage
// made beforehand, so process() never allocates and never waits for another
// thread. The file loop map belongs to the parameter, pool and persistence
// paths, never to process().
class AudioFileLooper2 : public DeclaredNodlet,
                         public AudioContextProvider,
                         public GuiIdleListener,
                         public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioFileLooper2";
    static constexpr const char* kNone = "        None";
    static constexpr const char* kLoopInfosKey = "FileLoopInfos";
    // The play cursor is looked at this often (GUI idle, milliseconds).
    static constexpr double kCursorRefreshMs = 50.0;

    enum Param : int32_t {
        AudioFile = 0,
        MediaPoolShortcut = 1,
        MasterAmplitude = 2,
        FileAmplitude = 3,
        Interpolation = 4,
        TimeSigNum = 5,   // numerator - 1
        TimeSigDenom = 6, // log2 of the denominator
        NumberOfBeats = 7,
        OrigBPM = 8,
        InPoint = 9,
        OutPoint = 10,
        MeterAdaptation = 11,
        StretchType = 12,
        PitchShift = 13,
        StretchGrainSize = 14,
        UpdateLoopPoints = 15, // read by the window only
    };
    enum StretchKind : int32_t { StretchNone = 0, StretchCheapOla = 1 };
    enum Adaptation : int32_t { AdaptNone = 0, AdaptTruncNMute = 1 };
    enum LoopPointUpdate : int32_t { WhileDragging = 0, OnRelease = 1 };

    AudioFileLooper2();
    ~AudioFileLooper2() override;

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void preSave() override;
    void postLoad() override;

    // AudioContextProvider: one cursor, the play position as a fraction of
    // the current file (0 without a file). GUI thread.
    int32_t getNumCursors() override { return 1; }
    float getCursorPosition(int32_t index) override;
    // GuiIdleListener: every kCursorRefreshMs tells the context listeners
    // when the play position moved.
    void OnIdle(double elapsedMs) override;
    // NonGuiIdleListener: takes a pending file over while not processed.
    void onNonGuiIdle() override;

    // For the window and tests (GUI thread unless noted)
    // The pooled audio file of a unique pool name, or null (GUI thread: the
    // pool frees files only there).
    static PxAudioFile* pooledAudioFile(const std::string& name);
    // The name of the selected file ("Audio File" when it names a pooled
    // audio file; the last such name otherwise).
    std::string currentFileName() const;
    bool hasFile() const { return hasFile_.load(std::memory_order_acquire); }
    // The play position, 0..1 of the current file, as last computed.
    double playPosition() const { return lastPlayPosition_.load(std::memory_order_relaxed); }
    // The stored description of a file; false when it has none.
    bool fileLoopInfo(const std::string& name, FileLoopInfo& out) const;
    // The working description of the selected file.
    FileLoopInfo editInfo() const { return edit_.load(); }

    // Processing thread (or tests between blocks).
    const PxAudioFile* currentFile() const { return current_.file; }
    double loopPosition() const { return loopPosition_; }
    // The installed bar layout and the streamer that plays it.
    const BarLayout& layout() const { return installedLayout_; }
    const AudioRegionStreamer* streamer() const { return streamer_.get(); }

private:
    // What a bar layout was built from; the streamer's timeline is the
    // layout of one such key.
    struct LayoutKey {
        const MediaPoolRecord* record = nullptr;
        FileLoopInfo info;
        bool adapt = false;
        double syncBarLength = 0.0;
        bool valid = false;
        bool matches(const LayoutKey& other) const;
    };

    // Parameter side.
    void fileAdded(const std::string& name);
    void fileRemoved(const std::string& name);
    void selectFile();
    HeldAudioFile holdSelected();
    void requestFile(const HeldAudioFile& held);
    void loadParametersFrom(const FileLoopInfo& info, bool withUserMaxima, uint32_t frames);
    void setLoopPoints(int id, bool rescaleBeats);
    void setLoopPointMaxima(uint32_t frames);
    void editChanged();
    // A change to the description being edited, under the lock.
    template <class Change>
    void edit(Change&& change)
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        change(editWork_);
    }
    bool loadingNow();
    void origBPMChanged();
    void applyStretchState(bool enabled);
    void announce(int id, double value);
    // Restarts both gain ramps from where they stand, towards these targets.
    void rampGains(float master, float file);
    void makeStreamer();

    // Processing side.
    void adoptPendingFile();
    LayoutKey neededKey(const FileLoopInfo& edit, bool synced, const SyncInfo* sync) const;
    void install(const LayoutKey& key, double qnPerSample);
    double nextLoopPosition(bool synced, const SyncInfo* sync, const FileLoopInfo& edit, bool fresh);
    void applyGain(uint32_t n, bool mono);
    void silence(uint32_t n);
    double computePlayPosition() const;

    std::unique_ptr<AudioFileChoices> choices_;
    std::unique_ptr<AudioRegionStreamer> streamer_;
    PendingPooledFile pending_;
    // Keeps blocks and idle adoptions apart.
    AdoptionGate gate_;
    bool idleRegistered_ = false;

    // Parameter side (any non-processing thread), under infoMutex_.
    mutable std::mutex infoMutex_;
    FileLoopInfoMap infos_;
    std::string currentName_;
    FileLoopInfo editWork_;
    // Frames and sample rate of the file last chosen (0 without one).
    uint32_t chosenFrames_ = 0;
    double chosenRate_ = 0.0;
    bool loading_ = false;
    bool reloading_ = false; // all parameters again: the file map stays
    std::atomic<bool> hasFile_{false};

    // Set where the streamer is replaced: the next block lays out again.
    std::atomic<bool> layoutFresh_{true};

    // Handed to the processing thread.
    SeqLockValue<FileLoopInfo> edit_;
    // The gain is the product of the two; a change of either restarts both
    // from where they stand, and a full refresh fades both in from silence.
    FloatParameterRamp masterGain_;
    FloatParameterRamp fileGain_;

    // Processing thread.
    HeldAudioFile current_;
    // The streamer's timeline: what it was built from, the layout and its
    // regions (storage for the longest layout, made once).
    LayoutKey installedKey_;
    BarLayout installedLayout_;
    std::unique_ptr<AudioRegion[]> regions_;
    bool installedEmpty_ = true;
    bool positionFresh_ = false; // a layout was installed since the last playing block
    double loopPosition_ = 0.0;
    std::atomic<double> readPosition_{0.0};
    std::atomic<uint32_t> currentFrames_{0};

    // GUI thread.
    double idleMs_ = 0.0;
    std::atomic<double> lastPlayPosition_{0.0};
};

} // namespace tarvik
