#pragma once
#include "files/BackEnds.h"
#include "files/stream/IORequest.h"
#include "files/stream/Streamer.h"
#include "platform/hosttime/PHostTime.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarvik::test {

// A known sample of a test file: frame and channel can be told from it.
inline int16_t knownSample(int64_t frame, int channel)
{
    return int16_t(((frame * 7 + channel * 4099) % 65521) - 32760);
}

// Writes frames of known samples through the back ends in the given format.
inline std::string writeKnownFile(const std::string& path, int channels, int rate, int64_t frames,
                                  int32_t format)
{
    AudioFileFormat record;
    record.clear();
    record.samplerate = rate;
    record.channels = channels;
    record.format = format;
    AudioFileHandle* handle =
        RUVO::Factory::existing()->open_read(path, record, RUVO::Factory::Write);
    EXPECT_NE(handle, nullptr);
    if (!handle)
        return path;
    // Integer files are written with the scale they are read with, so the
    // known samples land exactly.
    const float scale = 1.0f / 32768.0f;
    std::vector<float> chunk;
    for (int64_t at = 0; at < frames; at += 65536) {
        const int64_t n = std::min<int64_t>(65536, frames - at);
        chunk.resize(size_t(n * channels));
        for (int64_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                chunk[size_t(f * channels + c)] = float(knownSample(at + f, c)) * scale;
        EXPECT_EQ(handle->writeFrames(chunk.data(), n), n);
    }
    EXPECT_TRUE(RUVO::Factory::existing()->close(handle));
    return path;
}

// Waits (at most a few seconds) until done() holds; false on time-out.
inline bool eventually(const std::function<bool()>& done)
{
    const uint64_t until = PHostTimeNanos() + 5'000'000'000ull;
    while (!done()) {
        if (PHostTimeNanos() > until)
            return false;
        PmilliSleep(1);
    }
    return true;
}

// Back ends and a running disk thread for one test; the thread is stopped
// (every queued request run) when the test ends.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { streamer = Streamer::instance(); }
    void TearDown() override { stopStreamer(); }

    void stopStreamer()
    {
        if (Streamer* running = Streamer::existing()) {
            std::atomic<uint32_t> done{0};
            running->die(&done);
            EXPECT_EQ(done.load(), 1u);
        }
        streamer = nullptr;
    }

    BackEnds backEnds;
    ScratchFolder folder;
    Streamer* streamer = nullptr;
};

} // namespace tarvik::test
