#pragma once
#include "files/media/MediaFile.h"
#include "files/pvoc/PVOCHeader.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tarvik {

// A phase-vocoder analysis held in memory: frameCount frames of fftSize / 2
// bins, magnitudes (the file's amplitudes divided by fftSize) and
// frequencies in Hz. It reads the Csound layout and SoundHack's, in either
// byte order, with 32-bit float magnitude/frequency pairs on linear bins.
//
// Loading and the information rows run on the GUI thread; once the media
// pool publishes the file nothing in it changes, and processing threads read
// its frames without a lock.
class PVOCFile : public MediaFile {
public:
    // load's results, as the media pool reports them.
    enum LoadStatus : int32_t { Loaded = 0, Failed = 5 };
    static constexpr int64_t kHeaderBytes = 56;
    // Headers are not believed beyond these.
    static constexpr int32_t kMaxFrameSize = 1 << 20;
    static constexpr uint64_t kMaxFrameBytes = uint64_t(1) << 31;

    explicit PVOCFile(std::string path);
    ~PVOCFile() override;

    PVOCFile(const PVOCFile&) = delete;
    PVOCFile& operator=(const PVOCFile&) = delete;

    // Five rows: File, Filename, Sample Rate, FFT Size, Number of frames.
    bool getInfo(std::vector<MediaInfoRow>& rows) override;
    int32_t getType() const override { return PVOC; }

    // Reads the file at path: Loaded, or Failed with an error line naming
    // the reason (cannot open, unknown magic, unsupported frame, data or
    // frequency format, a header that cannot describe frames).
    int32_t load();
    // Reads an analysis of length bytes from a stream positioned at its
    // start; the same results. A header claiming more data than the stream
    // holds keeps the frames it holds (the last one completed with zeros).
    int32_t read(std::istream& in, int64_t length);

    const float* magnitudeFrame(int32_t frame) const { return magnitudeFrames[size_t(frame)]; }
    const float* frequencyFrame(int32_t frame) const { return frequencyFrames[size_t(frame)]; }
    int32_t binCount() const { return fftSize / 2; }

    const std::string path;
    float sampleRate = 0.0f;
    int32_t frameCount = 0;
    int32_t fftSize = 0;
    // One pointer per frame into the single allocation of each table.
    std::vector<float*> magnitudeFrames;
    std::vector<float*> frequencyFrames;

private:
    void clear();
    // The header's validity; false after an error line.
    bool acceptHeader(const PVOCHeader& header);

    std::vector<float> magnitudeData_;
    std::vector<float> frequencyData_;
};

} // namespace tarvik
