#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace tarvik::RUVO {

// One audio file decoded with libavformat and libavcodec: the best audio
// stream of the file, delivered as interleaved 32-bit floats at the file's
// own rate and channel count. Used by the library's entry points; one
// thread at a time per object.
class Decoder {
public:
    // Null (with the reason in error) when the file has no decodable audio.
    static std::unique_ptr<Decoder> open(const std::string& path, std::string& error);
    ~Decoder();

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The length the container states, or counted by decoding when it
    // states none or only a guess from the bit rate. Reads end there: what
    // a decoder gives after it is the encoder's padding.
    int64_t frames() const { return frames_; }
    int32_t sampleRate() const { return sampleRate_; }
    int32_t channels() const { return channels_; }
    // True when the source holds 16-bit integer samples.
    bool isSixteenBit() const { return sixteenBit_; }
    // "<container> / <codec>", for the format information.
    const std::string& description() const { return description_; }

    // Reads up to count interleaved frames; the number read, fewer at the
    // end (also when the stream ends before its stated length).
    int64_t read(float* out, int64_t count);
    // Positions the next read at frame; the frame, or -1 past the end or
    // on an error.
    int64_t seek(int64_t frame);

private:
    explicit Decoder(std::string path);

    bool openFile(std::string& error);
    void closeFile();
    // Decodes the next frame into pending_; false at the end of the stream.
    bool decodeNext();
    bool convert(AVFrame* frame);
    bool rewind();
    // Skips frames until position_ reaches target; false at the end.
    bool skipTo(int64_t target);
    int64_t framesOfPts(int64_t pts) const;

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    int64_t frames_ = 0;
    bool sixteenBit_ = false;
    std::string description_;
    int resamplerFormat_ = -1;
    int resamplerChannels_ = 0;

    // Decoded frames not yet read, interleaved, from pendingStart_ on.
    std::vector<float> pending_;
    size_t pendingStart_ = 0;
    // The frame that the next read delivers.
    int64_t position_ = 0;
    // Time stamp of the first decoded frame (position 0), when known.
    int64_t firstPts_ = 0;
    bool firstPtsKnown_ = false;
    // Reads stop at frames_ once it is known.
    bool lengthKnown_ = false;
    bool draining_ = false;
    bool ended_ = false;
};

} // namespace tarvik::RUVO
