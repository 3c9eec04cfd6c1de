#include "files/backend/AudioFileHandle.h"

#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"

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

int64_t AudioFileHandle::writeFrames(const float* buffer, int64_t frames) const
{
    if (frames <= 0 || kind != Sndfile)
        return 0;
    if (const tarvik::Sndfile* s = binding())
        return s->sf_writef_float(sndfile(), buffer, frames);
    return 0;
}

int64_t AudioFileHandle::writeSamples(const float* buffer, int64_t samples) const
{
    if (samples <= 0 || kind != Sndfile)
        return 0;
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
