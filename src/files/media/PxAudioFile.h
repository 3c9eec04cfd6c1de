#pragma once
#include "files/backend/AudioFileFormat.h"
#include "files/media/MediaFile.h"
#include "files/provider/AudioDataProvider.h"
#include "model/module/Sample.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

struct AudioFileHandle;

// An audio file held in memory: one block of Sample per channel (double in
// Nodlet64, float in Nodlet32), its format record and its loop and tempo
// information. Each channel's block holds 2 guard samples, the frames, then
// 39 guard samples; once loaded (8 frames or more) the leading guards repeat
// the last two frames and the trailing ones the first 39 (wrapping round for
// shorter files), so players interpolate over the loop point without bounds
// tests. All blocks share one zeroed allocation; at most 64 channels get a
// sample pointer.
//
// Loading and the information rows run on the GUI thread; once the media
// pool publishes the file nothing in it changes, and processing threads read
// its samples and loop record without a lock. A file made for writing is
// written on its owner's thread.
class PxAudioFile : public MediaFile, public AudioDataProvider {
public:
    static constexpr uint32_t kMaxChannels = 64;
    static constexpr int64_t kGuardBefore = 2;
    static constexpr int64_t kGuardAfter = 39;
    static constexpr int64_t kGuardSamples = kGuardBefore + kGuardAfter;
    static constexpr int64_t kMinFramesForGuards = 8;
    static constexpr int64_t kReadChunkFrames = 32768;
    // Files this long show the loader's progress dialog.
    static constexpr int64_t kProgressFromFrames = 196608;
    // Headers are not believed beyond these.
    static constexpr int32_t kMaxFileChannels = 1024;
    static constexpr int64_t kMaxFrames = INT32_MAX - kGuardSamples;

    // load's results, as the media pool reports them.
    enum LoadStatus : int32_t { Loaded = 0, NotLoaded = 1, CannotOpen = 4 };

    // The loop and tempo record that the beat looper copies whole.
    struct LoopInfo {
        int32_t timeSigNumerator = 4;
        int32_t timeSigDenominator = 4;
        double numBeats = 4.0;
        double bpm = 120.0;
        uint8_t rootKey = 255;
        bool loops = false;
        uint32_t loopStart = 0;
        int32_t loopEnd = 1;
    };

    // Told after each chunk read with the frames read so far and the file's
    // frames; answering false cancels the load.
    using Progress = std::function<bool(int64_t framesRead, int64_t frames)>;

    explicit PxAudioFile(std::string path);
    ~PxAudioFile() override;

    PxAudioFile(const PxAudioFile&) = delete;
    PxAudioFile& operator=(const PxAudioFile&) = delete;

    // The twelve rows: File, Filename, Type, Sample Rate, Channels, Encoding,
    // Frames, File Size, RAM Usage, BPM, Time Sig, Num Beats.
    bool getInfo(std::vector<MediaInfoRow>& rows) override;
    int32_t getType() const override { return Audio; }

    uint32_t getNumFrames() override;
    uint32_t getNumChannels() override;
    Sample* getChannelData(uint32_t channel) override;

    // Reads the whole file at path into memory with its loop and tempo
    // information and closes the back-end handle: Loaded, NotLoaded (the
    // memory could not be had or the header claims more than can be held,
    // or progress cancelled) or CannotOpen (no back end opens the file).
    int32_t load(const Progress& progress = {});

    // Opens path for writing: the format by extension ("wav", "aif"/"aiff",
    // "flac"; wavexMode 2 always, 1 above 23 bits or 2 channels, picks WAV
    // with the extensible header; FLAC takes at most 24 bits) and the subtype
    // by bits (16, 24, 32 float). False when the back end refuses.
    bool openForWrite(int32_t sampleRate, int32_t bits, int32_t channels, int32_t wavexMode);
    // Writes frames of interleaved float samples; true only when all were
    // written (a failed or short write logs "Error while writing" and the
    // path). Nothing is written without an open libsndfile handle.
    bool write(const float* samples, int64_t frames);
    // Closes an open handle; false when the back end reported a failure
    // (the file may be incomplete).
    bool closeHandle();

    // The most sample memory one file may take (by default half of the
    // machine's memory); headers claiming more are refused. GUI thread.
    static void setSampleMemoryLimit(uint64_t bytes);
    static uint64_t sampleMemoryLimit();

    // The size text of the information rows: bytes, kilobytes or megabytes.
    static std::string sizeText(uint64_t bytes);

    const std::string path;
    AudioFileFormat format;
    AudioFileHandle* handle = nullptr;
    bool handleOpen = false;
    LoopInfo loopInfo;

private:
    int32_t readSamples(const Progress& progress);
    bool allocateSamples();
    void freeSamples();
    void fillGuards();
    void readLoopInfo();

    Sample* channelData[kMaxChannels] = {};
    // One block pointer per channel (all channels); entry 0 is also the
    // start of the single sample allocation.
    Sample** bufferTable = nullptr;
};

} // namespace tarvik
