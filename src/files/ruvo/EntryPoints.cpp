/*
 * Exposes Decoder through plain C functions that pass it around as a 64-bit handle. Open creates
 * the object and fills in the format, Seek and the read functions work on it, and Close destroys
 * it. Readf copies floats straight through, while the other three readers share readConverted and
 * differ only in how they turn a float into their own sample type. The log callback is the only
 * state shared between handles.
 */
#include "files/backend/RUVOEntryPoints.h"
#include "files/ruvo/Decoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

// The read-only audio-file library: the nine entry points bound by name.
// Handles are the addresses of Decoder objects.

namespace {

using tarvik::AudioFileFormat;
using tarvik::RUVO::Decoder;

// Atomic, so the callback can be replaced while other threads report. While it is null, messages
// are dropped.
std::atomic<tarvik::RUVO::LogCallback> logSink{nullptr};

void report(int32_t level, const std::string& text)
{
    if (auto sink = logSink.load(std::memory_order_acquire))
        sink(text.c_str(), level);
}

Decoder* decoderOf(int64_t handle)
{
    return reinterpret_cast<Decoder*>(handle);
}

// Reads floats in pieces and hands each piece to convert(first, frames).
template <typename Convert>
int64_t readConverted(int64_t handle, int64_t frames, Convert convert)
{
    Decoder* decoder = decoderOf(handle);
    if (!decoder || frames <= 0)
        return 0;
    const int64_t channels = decoder->channels();
    // Pieces hold about 8192 samples whatever the channel count: 4096 frames in stereo, and one
    // frame when there are more than 8192 channels.
    const int64_t chunk = std::max<int64_t>(1, 8192 / channels);
    std::vector<float> scratch(size_t(std::min(frames, chunk) * channels));
    int64_t done = 0;
    while (done < frames) {
        const int64_t n = decoder->read(scratch.data(), std::min(chunk, frames - done));
        if (n == 0)
            break;
        // Offset and count are passed in samples, not frames, so the converters can index their
        // buffers directly.
        convert(scratch.data(), done * channels, n * channels);
        done += n;
    }
    return done;
}

} // namespace

#define RUVO_EXPORT extern "C" __attribute__((visibility("default")))

RUVO_EXPORT int64_t Open(const char* path, AudioFileFormat* format, int32_t mode)
{
    // Bit 0 of mode must be set; the other bits are ignored.
    if (!path || !format || (mode & 1) == 0)
        return 0;
    std::string why;
    std::unique_ptr<Decoder> decoder = Decoder::open(path, why);
    if (!decoder) {
        report(3, std::string(" cannot read ") + path + ": " + why);
        return 0;
    }
    format->frames = decoder->frames();
    format->samplerate = decoder->sampleRate();
    format->channels = decoder->channels();
    format->format = decoder->isSixteenBit() ? AudioFileFormat::PCM_16 : AudioFileFormat::FLOAT;
    format->sections = 1;
    format->seekable = 1;
    report(0, std::string(" opened ") + path + " (" + decoder->description() + ")");
    // Ownership passes to the caller here, and only Close gives it back.
    return reinterpret_cast<int64_t>(decoder.release());
}

RUVO_EXPORT void Close(int64_t handle)
{
    // A zero handle does nothing. Any other handle is invalid from here on.
    delete decoderOf(handle);
}

RUVO_EXPORT int64_t Seek(int64_t handle, int64_t frame, int32_t whence)
{
    Decoder* decoder = decoderOf(handle);
    // Only positions counted from the start are supported.
    if (!decoder || whence != 0)
        return -1;
    return decoder->seek(frame);
}

RUVO_EXPORT int64_t Readf(int64_t handle, float* buffer, int64_t frames)
{
    Decoder* decoder = decoderOf(handle);
    if (!decoder || !buffer || frames <= 0)
        return 0;
    return decoder->read(buffer, frames);
}

RUVO_EXPORT int64_t Reads(int64_t handle, int16_t* buffer, int64_t frames)
{
    if (!buffer)
        return 0;
    return readConverted(handle, frames, [buffer](const float* from, int64_t at, int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            // Full scale has no positive counterpart in 16 bits: 1.0 becomes 32768 and is clamped
            // to 32767, while -1.0 fits as -32768 and 0.5 gives 16384.
            const float scaled = std::nearbyint(from[i] * 32768.0f);
            buffer[at + i] = int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
        }
    });
}

RUVO_EXPORT int64_t Readi(int64_t handle, int32_t* buffer, int64_t frames)
{
    if (!buffer)
        return 0;
    return readConverted(handle, frames, [buffer](const float* from, int64_t at, int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            // Computed in double because a float can't hold 2147483647 exactly; the upper clamp
            // would round up to 2147483648, which doesn't fit the integer.
            const double scaled = std::nearbyint(double(from[i]) * 2147483648.0);
            buffer[at + i] = int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
        }
    });
}

RUVO_EXPORT int64_t Readd(int64_t handle, double* buffer, int64_t frames)
{
    if (!buffer)
        return 0;
    // Every float is exact as a double, so no scaling or clamping is needed.
    return readConverted(handle, frames, [buffer](const float* from, int64_t at, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            buffer[at + i] = from[i];
    });
}

RUVO_EXPORT void GetFormatInfo(int64_t handle, uint8_t* info)
{
    Decoder* decoder = decoderOf(handle);
    if (!decoder || !info)
        return;
    // The whole block is zeroed and at most all but one byte is copied, so the text is always
    // terminated, even when it is cut.
    std::memset(info, 0, AudioFileFormat::kBundleInfoBytes);
    const std::string& text = decoder->description();
    std::memcpy(info, text.data(), std::min(text.size(), AudioFileFormat::kBundleInfoBytes - 1));
}

RUVO_EXPORT void SetLogCallback(tarvik::RUVO::LogCallback callback)
{
    // Release pairs with the acquire in report, so a thread that sees the new callback also sees
    // what was written before it was set.
    logSink.store(callback, std::memory_order_release);
}
