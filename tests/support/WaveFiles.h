#pragma once
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/module/Sample.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tarvik::test {

// The frames of a WAV file read through the system's libsndfile,
// interleaved, with its format in info; empty when it cannot be opened.
inline std::vector<float> readWave(const std::string& path, SF_INFO& info)
{
    Sndfile& sf = *Sndfile::instance();
    info = SF_INFO{};
    SNDFILE* file = sf.sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf.sf_readf_float(file, samples.data(), info.frames);
    sf.sf_close(file);
    return samples;
}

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
    SF_INFO info;
    const std::vector<float> read = readWave(path, info);
    EXPECT_EQ(info.samplerate, rate);
    return std::vector<Sample>(read.begin(), read.end());
}

// The file's samples as sox decodes them (32-bit float, interleaved), read
// through a raw file beside it; empty when sox fails.
inline std::vector<float> soxSamples(const std::string& path)
{
    const std::string raw = path + ".raw";
    std::vector<std::string> args = {"sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", raw};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples(std::filesystem::file_size(raw) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    std::filesystem::remove(raw);
    return samples;
}

} // namespace tarvik::test
