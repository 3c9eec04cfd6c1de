#pragma once
// Audio files written or read by sox, as an outside check of the program's
// own reading and writing.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tarvik::test {

// Runs sox with the arguments; true when it exited with 0.
inline bool runSox(std::vector<std::string> args)
{
    args.insert(args.begin(), "sox");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file's samples as sox decodes them (32-bit float, interleaved, not
// dithered), read through a raw file beside it; empty when sox fails.
inline std::vector<float> soxSamples(const std::string& path)
{
    const std::string raw = path + ".raw";
    if (!runSox({"-D", path, "-t", "raw", "-e", "floating-point", "-b", "32", raw}))
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples(std::filesystem::file_size(raw) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    in.close();
    std::filesystem::remove(raw);
    return samples;
}

} // namespace tarvik::test
