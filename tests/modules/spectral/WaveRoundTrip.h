#pragma once
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/module/Sample.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik::test {

// The first frames samples written to a 32-bit float mono WAV file at rate
// and read back from it (through the system's libsndfile; the caller has
// the audio factory attached).
inline std::vector<Sample> throughWave(const std::vector<Sample>& samples, const std::string& path, int32_t rate,
                                       size_t frames)
{
    std::vector<float> data(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(frames));
    {
        PxAudioFile file(path);
        EXPECT_TRUE(file.openForWrite(rate, 32, 1, 0));
        EXPECT_TRUE(file.write(data.data(), static_cast<int64_t>(data.size())));
        EXPECT_TRUE(file.closeHandle());
    }
    Sndfile& sf = *Sndfile::instance();
    SF_INFO info{};
    SNDFILE* file = sf.sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> read(static_cast<size_t>(info.frames));
    sf.sf_readf_float(file, read.data(), info.frames);
    sf.sf_close(file);
    EXPECT_EQ(info.samplerate, rate);
    return std::vector<Sample>(read.begin(), read.end());
}

} // namespace tarvik::test
