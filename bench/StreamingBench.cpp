// Sustained disk streaming as a patch would drive it: a processing thread
// runs 64-frame blocks at 48 kHz in real time, playing 32 stereo files (each
// player holding its current block and taking the next as it crosses into
// it, looping at the end) and recording 8 stereo files, while the disk
// thread loads, frees and writes. Reported: the disk load the streamer
// measured, blocks a player needed and did not find loaded (late blocks),
// record buffers the disk thread had not given back in time, the longest
// processing cycle (and its 99.9th percentile) and the processing thread's
// waits (voluntary switches inside the cycle). The played files are written first and dropped from
// the page cache, so reads reach the disk.
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/stream/IORequest.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "files/stream/StreamedAudioFileWrite.h"
#include "files/stream/Streamer.h"
#include "platform/hosttime/PHostTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarvik;

constexpr int kRate = 48000;
constexpr int kStreamBlock = 64;
constexpr int kPlayers = 32;
constexpr int kRecorders = 8;
constexpr int kFileSeconds = 8;
constexpr int kRunSeconds = 12;

std::string writePlayedFile(const std::string& path, int seed)
{
    AudioFileFormat record;
    record.clear();
    record.samplerate = kRate;
    record.channels = 2;
    record.format = AudioFileFormat::WAV | AudioFileFormat::PCM_16;
    AudioFileHandle* handle = RUVO::Factory::existing()->open_read(path, record, RUVO::Factory::Write);
    std::vector<float> second(size_t(kRate) * 2);
    for (int s = 0; s < kFileSeconds; ++s) {
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = float(int((i * 31 + size_t(seed) * 977 + size_t(s)) % 2001) - 1000) / 1200.0f;
        handle->writeFrames(second.data(), kRate);
    }
    RUVO::Factory::existing()->close(handle);
    if (int fd = ::open(path.c_str(), O_RDONLY); fd >= 0) {
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return path;
}

int64_t voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return int64_t(usage.ru_nvcsw);
}

void BM_SustainedStreaming(benchmark::State& state)
{
    RUVO::Factory::destroy();
    RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary);
    Streamer* streamer = Streamer::instance();
    char pattern[] = "/tmp/nodlet-stream-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);

    std::vector<StreamedAudioFileRead*> players;
    for (int i = 0; i < kPlayers; ++i)
        players.push_back(new StreamedAudioFileRead(
            writePlayedFile(folder + "/play" + std::to_string(i) + ".wav", i), kStreamBlock));
    std::vector<StreamedAudioFileWrite*> recorders;
    for (int i = 0; i < kRecorders; ++i)
        recorders.push_back(streamer->openFileForWrite(folder + "/rec" + std::to_string(i) + ".wav",
                                                       0, 1, kRate, 24, 2, false));
    std::vector<float> input(kStreamBlock * 2, 0.25f);

    struct Player {
        int64_t position = 0;
        int32_t held = -1;
    };
    std::vector<Player> state32(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        state32[size_t(i)].position = int64_t(i) * kRate / 4 % (int64_t(kFileSeconds) * kRate);

    // Players start in the middle of their files, as after a jump: their
    // first blocks are late by design and counted apart.
    const int64_t warmUpCycles = kRate / kStreamBlock;
    uint64_t lateBlocks = 0;
    uint64_t startLateBlocks = 0;
    std::vector<uint64_t> cycleTimes;
    int64_t waits = 0;
    uint64_t longestCycle = 0;
    double loadSum = 0;
    float loadMax = 0;
    int loadSamples = 0;
    const uint64_t cycleNanos = uint64_t(kStreamBlock) * 1000000000ull / kRate;
    const int64_t cycles = int64_t(kRunSeconds) * kRate / kStreamBlock;

    cycleTimes.reserve(size_t(cycles));
    for (auto _ : state) {
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (int64_t cycle = 0; cycle < cycles; ++cycle) {
            const uint64_t started = PHostTimeNanos();
            const int64_t before = voluntarySwitches();
            for (int i = 0; i < kPlayers; ++i) {
                StreamedAudioFileRead* file = players[size_t(i)];
                Player& p = state32[size_t(i)];
                const int32_t index = int32_t(p.position / kRate);
                if (index != p.held) {
                    if (StreamBlock* block = file->readBuffer(uint64_t(p.position), false, false)) {
                        if (p.held >= 0)
                            Streamer::returnBuffer(file, uint32_t(p.held), false);
                        p.held = int32_t(block->blockIndex);
                        benchmark::DoNotOptimize(block->samples[0]);
                    } else {
                        ++(cycle < warmUpCycles ? startLateBlocks : lateBlocks);
                    }
                }
                p.position += kStreamBlock;
                if (p.position >= file->frames())
                    p.position = 0;
            }
            for (StreamedAudioFileWrite* recorder : recorders)
                recorder->write(input.data(), input.size(), false);
            waits += voluntarySwitches() - before;
            const uint64_t took = PHostTimeNanos() - started;
            longestCycle = std::max(longestCycle, took);
            cycleTimes.push_back(took);

            if (cycle % (kRate / kStreamBlock) == 0 && cycle > 0) {
                const float load = streamer->getDiskLoad();
                loadSum += load;
                loadMax = std::max(loadMax, load);
                ++loadSamples;
            }
            next.tv_nsec += long(cycleNanos);
            while (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }

    uint64_t lateBuffers = 0, dropped = 0, failed = 0;
    for (StreamedAudioFileWrite* recorder : recorders) {
        lateBuffers += recorder->lateBuffers();
        dropped += recorder->droppedSamples();
        failed += recorder->hasFailed();
        IORequest::createCloseRequest(recorder, false);
    }
    for (size_t i = 0; i < players.size(); ++i) {
        if (state32[i].held >= 0)
            Streamer::returnBuffer(players[i], uint32_t(state32[i].held), false);
        IORequest::createCloseRequest(players[i], false);
    }
    std::atomic<uint32_t> done{0};
    streamer->die(&done);
    RUVO::Factory::destroy();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    state.counters["disk_load_mean_pct"] = loadSamples ? 100.0 * loadSum / loadSamples : 0.0;
    state.counters["disk_load_max_pct"] = 100.0 * loadMax;
    std::sort(cycleTimes.begin(), cycleTimes.end());
    const double p999 = cycleTimes.empty() ? 0.0 : double(cycleTimes[cycleTimes.size() * 999 / 1000]);
    state.counters["late_blocks"] = double(lateBlocks);
    state.counters["late_blocks_first_second"] = double(startLateBlocks);
    state.counters["cycle_p999_us"] = p999 / 1000.0;
    state.counters["late_record_buffers"] = double(lateBuffers);
    state.counters["dropped_samples"] = double(dropped);
    state.counters["failed_recorders"] = double(failed);
    state.counters["longest_cycle_us"] = double(longestCycle) / 1000.0;
    state.counters["processing_waits"] = double(waits);
}
BENCHMARK(BM_SustainedStreaming)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
