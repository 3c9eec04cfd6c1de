/*
 * Routes each call to the library that opened the file, looked up again at the time of the call,
 * so that a call made while that library is not bound returns -1, 0 or an empty text. Float writes
 * to integer PCM files are converted here, piece by piece on the stack, before libsndfile gets
 * them; other float writes go to it as they are.
 */
#include "files/backend/AudioFileHandle.h"

#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The binding, when libsndfile owns files at all.
const Sndfile* binding()
{
    const Sndfile* sndfile = Sndfile::existing();
    return sndfile && sndfile->isLoaded() ? sndfile : nullptr;
}

} // namespace

int64_t AudioFileHandle::seek(int64_t frame) const
{
    if (kind == Sndfile) {
        if (const tarvik::Sndfile* s = binding())
            return s->sf_seek(sndfile(), frame, SEEK_SET);
    } else if (kind == RUVO) {
        if (auto seekFunction = RUVO::Factory::entryPoints().Seek)
            return seekFunction(bundleHandle(), frame, 0);
    }
    return -1;
}

int64_t AudioFileHandle::readShort(int16_t* buffer, int64_t frames) const
{
    if (frames <= 0)
        return 0;
    if (kind == Sndfile) {
        if (const tarvik::Sndfile* s = binding())
            return s->sf_readf_short(sndfile(), buffer, frames);
    } else if (kind == RUVO) {
        if (auto read = RUVO::Factory::entryPoints().Reads)
            return read(bundleHandle(), buffer, frames);
    }
    return 0;
}

int64_t AudioFileHandle::readFloat(float* buffer, int64_t frames) const
{
    if (frames <= 0)
        return 0;
    if (kind == Sndfile) {
        if (const tarvik::Sndfile* s = binding())
            return s->sf_readf_float(sndfile(), buffer, frames);
    } else if (kind == RUVO) {
        if (auto read = RUVO::Factory::entryPoints().Readf)
            return read(bundleHandle(), buffer, frames);
    }
    return 0;
}

int64_t AudioFileHandle::readDouble(double* buffer, int64_t frames) const
{
    if (frames <= 0 || kind != Sndfile)
        return 0;
    if (const tarvik::Sndfile* s = binding())
        return s->sf_readf_double(sndfile(), buffer, frames);
    return 0;
}

// At 16 bits the scale is 32768: 0.5 becomes 16384, while 1.0 reaches 32768, is clamped to 32767
// and leaves as 0x7FFF0000. bits must lie between 1 and 32 for the final shift to be defined.
int32_t AudioFileHandle::pcmSample(float x, int32_t bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    double v = static_cast<double>(x) * scale;
    // clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes
    // silence.
    if (std::isnan(v))
        v = 0.0;
    v = std::nearbyint(std::clamp(v, -scale, scale - 1.0));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v)) << (32 - bits));
}

bool AudioFileHandle::writesIntegers() const
{
    // Each test protects writeIntegers: 0 bits would shift by 32, 0 channels would divide by zero,
    // and with 5000 channels a piece would hold 0 samples, so its loop would never advance.
    return pcmBits > 0 && channels > 0 && channels <= kIntegerPiece;
}

// With 6 channels 4096 % 6 is 4, so a piece holds 4092 samples, which are 682 whole frames.
int64_t AudioFileHandle::writeIntegers(const float* buffer, int64_t count) const
{
    const tarvik::Sndfile* s = binding();
    if (!s)
        return 0;
    int32_t converted[kIntegerPiece];
    // Whole frames per piece: libsndfile takes nothing else.
    const int64_t piece = kIntegerPiece - kIntegerPiece % channels;
    int64_t done = 0;
    while (done < count) {
        const int64_t n = std::min(piece, count - done);
        for (int64_t i = 0; i < n; ++i)
            converted[i] = pcmSample(buffer[done + i], pcmBits);
        const int64_t written = s->sf_write_int(sndfile(), converted, n);
        // An error result below zero adds nothing. A short piece ends the loop, so the total
        // covers only what libsndfile accepted.
        done += std::max<int64_t>(written, 0);
        if (written != n)
            break;
    }
    return done;
}

int64_t AudioFileHandle::writeFrames(const float* buffer, int64_t frames) const
{
    if (frames <= 0 || kind != Sndfile)
        return 0;
    // writeIntegers counts samples: 100 stereo frames go in as 200, and its result is divided back
    // into frames.
    if (writesIntegers())
        return writeIntegers(buffer, frames * channels) / channels;
    if (const tarvik::Sndfile* s = binding())
        return s->sf_writef_float(sndfile(), buffer, frames);
    return 0;
}

int64_t AudioFileHandle::writeSamples(const float* buffer, int64_t samples) const
{
    if (samples <= 0 || kind != Sndfile)
        return 0;
    if (writesIntegers())
        return writeIntegers(buffer, samples);
    if (const tarvik::Sndfile* s = binding())
        return s->sf_write_float(sndfile(), buffer, samples);
    return 0;
}

const char* AudioFileHandle::errorText() const
{
    if (kind != Sndfile)
        return "";
    if (const tarvik::Sndfile* s = binding())
        return s->sf_strerror(sndfile());
    return "";
}

} // namespace tarvik
