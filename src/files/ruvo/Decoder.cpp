/*
 * Pulls packets from a media file, decodes them, and keeps the result as interleaved floats in
 * pending_, from which read copies. Every path that produces samples goes through convert, while
 * position_ counts the frames already handed out, and seek relies on it to decide whether to
 * decode ahead, jump in the container or start over. open settles the length before anyone else
 * can use the object. After a jump or a restart, pending_, the draining and ended flags and the
 * resampler must be reset together, or old samples would mix with new ones.
 */
#include "files/ruvo/Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tarvik::RUVO {

namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A forward jump up to this many seconds decodes through; farther ones seek.
constexpr int64_t kSkipSeconds = 10;
// A seek lands this far before its target so the decoder settles first.
constexpr int64_t kPrerollSeconds = 1;

} // namespace

Decoder::Decoder(std::string path) : path_(std::move(path)) {}

Decoder::~Decoder()
{
    closeFile();
}

std::unique_ptr<Decoder> Decoder::open(const std::string& path, std::string& error)
{
    // The log level is global to the library, so it is set once per process, whichever thread
    // opens a file first.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    std::unique_ptr<Decoder> decoder(new Decoder(path));
    if (!decoder->openFile(error))
        return nullptr;
    // The first frame tells where position 0 lies in the stream's time.
    if (!decoder->decodeNext()) {
        error = "no audio could be decoded";
        return nullptr;
    }
    // A length the container states is the length: decoders add the
    // encoder's padding after it. A length guessed from the bit rate is
    // not trusted; it is counted by decoding.
    AVStream* stream = decoder->format_->streams[decoder->stream_];
    const bool guessed = decoder->format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    if (!guessed && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        // Converts from the stream's time base to sample frames: 2500 ticks of 1/1000 s at 44100
        // Hz are 110250 frames.
        decoder->frames_ = av_rescale_q(stream->duration, stream->time_base,
                                        AVRational{1, decoder->sampleRate_});
    } else if (!guessed && decoder->format_->duration != AV_NOPTS_VALUE &&
               decoder->format_->duration > 0) {
        decoder->frames_ = av_rescale_q(decoder->format_->duration, AV_TIME_BASE_Q,
                                        AVRational{1, decoder->sampleRate_});
    } else {
        // Counting uses the ordinary read, which also takes the frame already waiting in pending_,
        // so nothing is missed. lengthKnown_ is still false here; otherwise read would stop at
        // once, as frames_ is 0.
        float scratch[4096];
        const int64_t chunk = std::max<int64_t>(1, 4096 / decoder->channels_);
        int64_t counted = 0;
        for (int64_t n; (n = decoder->read(scratch, chunk)) > 0;)
            counted += n;
        decoder->frames_ = counted;
        // Counting used up the stream, so it is reopened to make the first read start at frame 0.
        if (!decoder->rewind()) {
            error = "cannot go back to the start";
            return nullptr;
        }
    }
    decoder->lengthKnown_ = true;
    return decoder;
}

// Runs for the first opening and again from rewind. A failure may leave some members allocated;
// closeFile, called by the destructor or the next rewind, releases them.
bool Decoder::openFile(std::string& error)
{
    int result = avformat_open_input(&format_, path_.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = errorText(result);
        // The library has already freed the context when opening fails.
        format_ = nullptr;
        return false;
    }
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) {
        error = "no audio stream";
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    // Packets of the other streams are dropped by the demuxer instead of being read for nothing.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (int(i) != stream_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    }
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
        error = "cannot set up the decoder";
        return false;
    }
    // The library is called from the program's own threads; no more.
    codec_->thread_count = 1;
    result = avcodec_open2(codec_, codec, nullptr);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) {
        error = "out of memory";
        return false;
    }
    const int32_t rate = codec_->sample_rate;
    const int32_t channels = codec_->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0 || channels > 1024) {
        error = "no usable sample rate or channel count";
        return false;
    }
    // On a reopening, the known length and the callers' buffers depend on the old rate and channel
    // count, so a different stream is refused. Zero marks the first opening.
    if (sampleRate_ != 0 && (rate != sampleRate_ || channels != channels_)) {
        error = "the stream changed on reopening";
        return false;
    }
    sampleRate_ = rate;
    channels_ = channels;
    const AVSampleFormat sampleFormat = codec_->sample_fmt;
    sixteenBit_ = (sampleFormat == AV_SAMPLE_FMT_S16 || sampleFormat == AV_SAMPLE_FMT_S16P) &&
                  codec_->bits_per_raw_sample <= 16;
    description_ = std::string(format_->iformat->name) + " / " + codec->name;
    return true;
}

// The free functions accept null and set the pointers to null, so this works after a partial
// opening and can run twice.
void Decoder::closeFile()
{
    swr_free(&resampler_);
    resamplerFormat_ = -1;
    resamplerChannels_ = 0;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

// Appends one decoded frame to pending_ as interleaved floats. False ends the stream in
// decodeNext; a frame without samples is no error.
bool Decoder::convert(AVFrame* frame)
{
    const int frameChannels = frame->ch_layout.nb_channels;
    if (frameChannels != channels_ || frame->nb_samples <= 0)
        return frameChannels == channels_; // a stream that changes its layout is cut there
    // The resampler is built on first use and again when the sample format changes. Input and
    // output rates are equal, so it changes only the sample type and the planar or interleaved
    // layout.
    if (!resampler_ || resamplerFormat_ != frame->format || resamplerChannels_ != frameChannels) {
        swr_free(&resampler_);
        if (swr_alloc_set_opts2(&resampler_, &frame->ch_layout, AV_SAMPLE_FMT_FLT, sampleRate_,
                                &frame->ch_layout, AVSampleFormat(frame->format), sampleRate_, 0,
                                nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            return false;
        }
        resamplerFormat_ = frame->format;
        resamplerChannels_ = frameChannels;
    }
    // Samples already read are removed before appending, so the buffer doesn't grow with the
    // length of the file.
    if (pendingStart_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + long(pendingStart_));
        pendingStart_ = 0;
    }
    const size_t before = pending_.size();
    // This is an upper bound. The buffer grows by that much, then shrinks to what the conversion
    // really made; a negative result counts as nothing.
    const int room = swr_get_out_samples(resampler_, frame->nb_samples);
    if (room <= 0)
        return true;
    pending_.resize(before + size_t(room) * size_t(channels_));
    auto* out = reinterpret_cast<uint8_t*>(pending_.data() + before);
    const int made = swr_convert(resampler_, &out, room,
                                 const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    pending_.resize(before + size_t(std::max(made, 0)) * size_t(channels_));
    return made >= 0;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants more, since one
// packet can give several frames or none. Once ended_ is set, calls return false until seek or
// rewind clears it.
bool Decoder::decodeNext()
{
    while (!ended_) {
        int result = avcodec_receive_frame(codec_, frame_);
        if (result == 0) {
            if (!firstPtsKnown_ && frame_->pts != AV_NOPTS_VALUE) {
                firstPts_ = frame_->pts;
                firstPtsKnown_ = true;
            }
            const bool converted = convert(frame_);
            av_frame_unref(frame_);
            if (!converted) {
                ended_ = true;
                return false;
            }
            // A frame may yield no samples; the loop then goes on, so true means that read has
            // something to copy.
            if (pending_.size() > pendingStart_)
                return true;
            continue;
        }
        if (result == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        // Only EAGAIN asks for more input; other errors end the stream.
        if (result != AVERROR(EAGAIN))
            return ended_ = true, false;
        if (draining_) {
            ended_ = true;
            return false;
        }
        result = av_read_frame(format_, packet_);
        // When no packet can be read, an empty one tells the decoder to give up the frames it
        // still holds. It then reports the end of the stream.
        if (result < 0) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A damaged packet is skipped; the stream goes on.
            avcodec_send_packet(codec_, packet_);
        }
        av_packet_unref(packet_);
    }
    return false;
}

int64_t Decoder::read(float* out, int64_t count)
{
    // At the stated end count becomes 0, so the loop is skipped and 0 is returned.
    if (lengthKnown_)
        count = std::min(count, frames_ - position_);
    int64_t done = 0;
    while (done < count) {
        if (pending_.size() <= pendingStart_) {
            pending_.clear();
            pendingStart_ = 0;
            if (!decodeNext())
                break;
        }
        // pending_ counts single samples, not frames: 2048 waiting samples in stereo are 1024
        // frames.
        const int64_t available = int64_t(pending_.size() - pendingStart_) / channels_;
        const int64_t n = std::min(available, count - done);
        std::memcpy(out + done * channels_, pending_.data() + pendingStart_,
                    size_t(n * channels_) * sizeof(float));
        pendingStart_ += size_t(n * channels_);
        done += n;
    }
    position_ += done;
    return done;
}

// Goes back by closing and reopening the file, which works without any seeking support in the
// container. The first time stamp is forgotten and learned again from the next decoded frame.
bool Decoder::rewind()
{
    closeFile();
    pending_.clear();
    pendingStart_ = 0;
    position_ = 0;
    draining_ = false;
    ended_ = false;
    firstPtsKnown_ = false;
    std::string ignored;
    return openFile(ignored);
}

bool Decoder::skipTo(int64_t target)
{
    float scratch[4096];
    const int64_t chunk = std::max<int64_t>(1, 4096 / channels_);
    while (position_ < target) {
        // The last piece is cut to the distance left, so position_ lands exactly on target.
        if (read(scratch, std::min(chunk, target - position_)) == 0)
            return false;
    }
    return true;
}

int64_t Decoder::framesOfPts(int64_t pts) const
{
    const AVStream* stream = format_->streams[stream_];
    // With a time base of 1/1000, a first stamp of 25 and 44100 Hz, the stamp 1025 is frame 44100.
    return av_rescale_q(pts - firstPts_, stream->time_base, AVRational{1, sampleRate_});
}

// Gets near the frame by the cheapest way, then lets skipTo decode up to it exactly. The frame
// equal to frames_ is allowed, and the next read there gives 0.
int64_t Decoder::seek(int64_t frame)
{
    if (frame < 0 || frame > frames_)
        return -1;
    const int64_t second = sampleRate_;
    // At 44100 Hz from position 0, frame 441000 is still decoded through and 441001 leads to a
    // jump. Going backwards always needs a jump or a restart.
    if (frame < position_ || frame - position_ > kSkipSeconds * second) {
        bool placed = false;
        const int64_t landing = frame - kPrerollSeconds * second;
        // Targets within the first two seconds restart from the beginning, as does any target
        // while the first time stamp is unknown, because no container time can be computed then.
        if (firstPtsKnown_ && landing > kPrerollSeconds * second) {
            const AVStream* stream = format_->streams[stream_];
            const int64_t pts =
                firstPts_ + av_rescale_q(landing, AVRational{1, sampleRate_}, stream->time_base);
            // The flag asks for a point at or before the stamp, since skipTo can only move
            // forward.
            if (av_seek_frame(format_, stream_, pts, AVSEEK_FLAG_BACKWARD) >= 0) {
                // Frames held from before the jump would otherwise come out first and give a wrong
                // position.
                avcodec_flush_buffers(codec_);
                pending_.clear();
                pendingStart_ = 0;
                draining_ = false;
                ended_ = false;
                swr_free(&resampler_);
                resamplerFormat_ = -1;
                // Where the decoder stands is what its next frame says.
                while (avcodec_receive_frame(codec_, frame_) != 0) {
                    if (draining_)
                        break;
                    if (av_read_frame(format_, packet_) < 0) {
                        draining_ = true;
                        avcodec_send_packet(codec_, nullptr);
                        continue;
                    }
                    if (packet_->stream_index == stream_)
                        avcodec_send_packet(codec_, packet_);
                    av_packet_unref(packet_);
                }
                if (frame_->nb_samples > 0 && frame_->pts != AV_NOPTS_VALUE) {
                    const int64_t at = framesOfPts(frame_->pts);
                    // A landing beyond the target can't be used, as skipTo never goes back. The
                    // converted frame stays in pending_, so position_ is that frame's own start.
                    if (at >= 0 && at <= frame && convert(frame_)) {
                        position_ = at;
                        placed = true;
                    }
                }
                av_frame_unref(frame_);
            }
        }
        // Without a usable landing, decoding from frame 0 still reaches the target, only more
        // slowly.
        if (!placed && !rewind())
            return -1;
    }
    return skipTo(frame) ? frame : -1;
}

} // namespace tarvik::RUVO
