#pragma once
#include "document/media/MediaPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace tarvik::test {

// Writes one channel list as a 32-bit float WAV file through the program's
// own writer (every channel as long as the first); true when it was written.
inline bool writeFloatWav(const std::string& path, const std::vector<std::vector<float>>& channels)
{
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels.size(); ++c)
            interleaved[f * channels.size() + c] = f < channels[c].size() ? channels[c][f] : 0.0f;
    PxAudioFile file(path);
    if (!file.openForWrite(44100, 32, static_cast<int32_t>(channels.size()), 0))
        return false;
    const bool written = file.write(interleaved.data(), static_cast<int64_t>(frames));
    return file.closeHandle() && written;
}

// A distinct value for every frame of a channel, within -1..1.
inline std::vector<float> distinctSamples(size_t frames, float offset)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = offset + 0.5f * static_cast<float>(i % 1000) / 1000.0f - 0.25f;
    return out;
}

// A fresh media pool with the audio file back end, and a scratch folder for
// the files a test writes and pools; both are gone afterwards.
class PooledWavFiles {
public:
    PooledWavFiles()
    {
        RUVO::Factory::destroy();
        attached = RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary);
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    ~PooledWavFiles()
    {
        MediaPool::destroy();
        RUVO::Factory::destroy();
    }
    PooledWavFiles(const PooledWavFiles&) = delete;
    PooledWavFiles& operator=(const PooledWavFiles&) = delete;

    // Writes the file and loads it into the pool: its unique name, or ""
    // when either failed.
    std::string add(const std::string& name, const std::vector<std::vector<float>>& channels)
    {
        const std::string path = folder / name;
        if (!writeFloatWav(path, channels) || pool->loadFile(path) != MediaPool::Loaded)
            return std::string();
        return pool->nameOf(path);
    }

    ScratchFolder folder;
    MediaPool* pool = nullptr;
    bool attached = false;
};

} // namespace tarvik::test
