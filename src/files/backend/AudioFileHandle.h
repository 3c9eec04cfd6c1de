#pragma once
#include <sndfile.h>

#include <cstdint>

namespace tarvik {

// An audio file opened by RUVO::Factory::open_read: which back end owns it
// (kind) and that back end's handle. The factory makes and frees handles.
// The read, seek and write helpers pick the back end by kind; a handle of no
// back end (kind 0) reads and writes nothing.
//
// One owner uses a handle at a time, on whichever thread it works on (GUI,
// disk or processing thread); the helpers neither lock nor allocate.
struct AudioFileHandle {
    enum Kind : int32_t { None = 0, Sndfile = 1000, RUVO = 2000 };

    int32_t kind = None;
    uint64_t backendHandle = 0;
    // Set by the factory for a libsndfile file: its channel count and, for
    // the integer PCM subtypes, their width in bits (0 for the others).
    int32_t channels = 0;
    int32_t pcmBits = 0;

    SNDFILE* sndfile() const { return reinterpret_cast<SNDFILE*>(backendHandle); }
    int64_t bundleHandle() const { return static_cast<int64_t>(backendHandle); }

    // Positions the next read or write at frame (counted from the start).
    // The new position, or -1.
    int64_t seek(int64_t frame) const;
    // Interleaved frames read; 0 at the end, on an error or without a back
    // end. readDouble is libsndfile's only (the read-only library delivers
    // floats).
    int64_t readShort(int16_t* buffer, int64_t frames) const;
    int64_t readFloat(float* buffer, int64_t frames) const;
    int64_t readDouble(double* buffer, int64_t frames) const;
    // Writes interleaved frames (writeFrames) or samples (writeSamples)
    // through libsndfile; the number written, which callers compare with
    // what they asked. The read-only back end writes nothing.
    // Integer files take x * 2^(bits - 1), rounded to the nearest step and
    // clipped only at full scale: the scale libsndfile reads them with, so
    // a file read and written back keeps every sample.
    int64_t writeFrames(const float* buffer, int64_t frames) const;
    int64_t writeSamples(const float* buffer, int64_t samples) const;
    // libsndfile's error text for this file (empty for other back ends).
    const char* errorText() const;

    // The integer a float sample of an integer file of `bits` bits becomes,
    // left-justified in 32 bits (libsndfile's int samples).
    static int32_t pcmSample(float x, int32_t bits);

private:
    static constexpr int32_t kIntegerPiece = 4096;

    // True when writes go through pcmSample (an integer file with at most
    // 4096 channels; wider ones take libsndfile's own float conversion).
    bool writesIntegers() const;
    // Writes `count` interleaved samples (whole frames), converted by
    // pcmSample, piece by piece; the number written.
    int64_t writeIntegers(const float* buffer, int64_t count) const;
};

} // namespace tarvik
