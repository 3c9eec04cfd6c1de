// A streamed file player playing into a patch on its own thread while the GUI
// thread changes a cable out of it: the steps run beside the blocks, the
// player standing still meanwhile and playing on from where it was. Run
// under the thread sanitizer too.
#include "modules/players/StreamerRig.h"
#include "support/BlockDriver.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace streamer_beside_edits_test {

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// A ramp (frame i = i / 2^24) played into a reader that keeps the first
// sample of every block it runs, and a cable from the player into side made
// and taken away, each step lasting four blocks beside it: the untouched
// chain is heard every block, the reader is left for the steps' blocks, and
// each block it hears starts one block of the file after the one before.
TEST(StreamerBesideEditsThreads, ACableOutOfAPlayingStreamerChangesBesideTheBlocks)
{
    LogCapture quiet;
    PooledWavFiles files;
    RunningStreamer disk;
    constexpr uint32_t kBlock = 64;
    std::vector<float> ramp(1 << 21);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 16777216.0f;
    const std::string path = writeWavAt(files.folder / "ramp.wav", 44100, {ramp});
    std::vector<Sample> heard;
    heard.reserve(1 << 16);
    {
        PatchHost host(44100, kBlock);
        host.instance().setOffline(true);  // blocks read on the driving thread
        TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        auto& player = host.add(new AudioFileStreamer(1));
        TestModule& reader = host.add(&(new TestModule())->pins(SignalSample, 1, 1));
        reader.onProcess = [&heard](TestModule& self) {
            if (heard.size() < heard.capacity())
                heard.push_back(self.samplePorts().in(0)[0]);
            self.samplePorts().out(0)[0] = 0;
        };
        ASSERT_TRUE(host.link(player, 0, reader, 0));
        ASSERT_TRUE(host.link(reader, 0, end, 1));
        auto* stepped = new SteppedModule();
        stepped->pins(SignalSample, 1, 0);
        SteppedModule& side = host.add(stepped);
        ASSERT_TRUE(player.openFile(path));
        PatchHost::setAndTell(player, AudioFileStreamer::Play, 1);
        BlockDriver driver(host.instance(), source, end);
        ASSERT_TRUE(waitFor([&] { return player.getPosition() >= 4 * kBlock; }));
        EXPECT_EQ(cableSlowly(host, driver, side, player, side), 2);
        const int ran = driver.ran.load();
        ASSERT_TRUE(waitFor([&] { return driver.ran.load() > ran + 4; }));
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
        EXPECT_LE(heard.size() + 2 * 3, size_t(driver.ran.load()));
        EXPECT_LT(player.getPosition(), ramp.size() - kBlock);
    }
    ASSERT_GT(heard.size(), 8u);
    size_t skipped = 0;
    for (size_t b = 1; b < heard.size(); ++b)
        if (heard[b] != heard[b - 1] + Sample(kBlock) / Sample(16777216.0f))
            ++skipped;
    EXPECT_EQ(skipped, 0u);
}

} // namespace streamer_beside_edits_test
} // namespace tarvik::test
