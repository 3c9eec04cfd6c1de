#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvik {

// One loop of a file's instrument chunk, as AudioFileFormat stores it.
struct AudioFileLoop {
    enum Mode : uint8_t { None = 0, Forward = 1, Backward = 2, Alternating = 3 };

    uint64_t start;
    uint64_t end;
    uint64_t count;
    uint8_t mode;
    uint8_t padding[7];
};

// The format record of an open audio file, filled by RUVO::Factory::open_read
// and by the read-only back end. Its layout is shared with that back end's
// library, so the offsets are fixed (checked below): the first 32 bytes are
// libsndfile's SF_INFO, then the instrument fields and up to 16 loops of the
// file's instrument chunk; the last 256 bytes double as the read-only back
// end's own format information (they overlap loops 8 to 15).
//
// A plain record: its owner clears it before each open and uses it on one
// thread at a time.
struct AudioFileFormat {
    // Major formats (bits 16 and up of format) and subtypes (the low 16 bits),
    // with libsndfile's values.
    enum : int32_t {
        WAV = 0x010000,
        AIFF = 0x020000,
        W64 = 0x0B0000,
        WAVEX = 0x130000,
        FLAC = 0x170000,
        PCM_16 = 0x0002,
        PCM_24 = 0x0003,
        FLOAT = 0x0006,
        DOUBLE = 0x0007,
        SubtypeMask = 0x0000FFFF,
        MajorMask = 0x0FFF0000,
    };
    static constexpr int kMaxLoops = 16;
    static constexpr size_t kBundleInfoBytes = 256;

    int64_t frames;
    int32_t samplerate;
    int32_t channels;
    int32_t format;
    int32_t sections;
    int32_t seekable;
    uint8_t reserved1[37];
    int8_t baseNote;
    int8_t detune;
    int8_t keyLow;
    int8_t keyHigh;
    int8_t velocityLow;
    int8_t velocityHigh;
    uint8_t loopCount;
    int32_t gain;
    uint8_t reserved2[244];
    AudioFileLoop loopList[kMaxLoops];

    void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
    // True for the float and double subtypes, whose samples are not scaled.
    bool hasFloatSubtype() const { return (format & 0xFFFE) == FLOAT; }
    int32_t subtype() const { return format & SubtypeMask; }
    int32_t major() const { return format & MajorMask; }

    uint8_t* bundleInfo() { return reinterpret_cast<uint8_t*>(this) + kBundleInfoOffset; }
    const uint8_t* bundleInfo() const
    {
        return reinterpret_cast<const uint8_t*>(this) + kBundleInfoOffset;
    }

    static constexpr size_t kBundleInfoOffset = 576;
};

static_assert(sizeof(AudioFileLoop) == 32);
static_assert(sizeof(AudioFileFormat) == 832);
static_assert(offsetof(AudioFileFormat, frames) == 0);
static_assert(offsetof(AudioFileFormat, samplerate) == 8);
static_assert(offsetof(AudioFileFormat, channels) == 12);
static_assert(offsetof(AudioFileFormat, format) == 16);
static_assert(offsetof(AudioFileFormat, sections) == 20);
static_assert(offsetof(AudioFileFormat, seekable) == 24);
static_assert(offsetof(AudioFileFormat, baseNote) == 65);
static_assert(offsetof(AudioFileFormat, detune) == 66);
static_assert(offsetof(AudioFileFormat, keyLow) == 67);
static_assert(offsetof(AudioFileFormat, keyHigh) == 68);
static_assert(offsetof(AudioFileFormat, velocityLow) == 69);
static_assert(offsetof(AudioFileFormat, velocityHigh) == 70);
static_assert(offsetof(AudioFileFormat, loopCount) == 71);
static_assert(offsetof(AudioFileFormat, gain) == 72);
static_assert(offsetof(AudioFileFormat, loopList) == 320);
static_assert(AudioFileFormat::kBundleInfoOffset + AudioFileFormat::kBundleInfoBytes ==
              sizeof(AudioFileFormat));

} // namespace tarvik
