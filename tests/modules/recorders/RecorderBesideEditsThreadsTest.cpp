// A recorder taking what a patch plays on its own thread while the GUI
// thread changes a cable into it: the steps run beside the blocks, and the
// take gets silence for the blocks they last. Run under the thread
// sanitizer too.
#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioFileOutput.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvik::test {
namespace recorder_beside_edits_test {

// A constant source whose cable steps call inStep under the graph lock.
SteppedModule& steppedSource(PatchHost& host, Sample level)
{
    auto* m = new SteppedModule();
    m->pins(SignalSample, 0, 1);
    m->outputLevel = level;
    return host.add(m);
}

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// level (0.5) -> recorder, and a cable from side (0.25) into it made and
// taken away while it records: each step lasts four blocks beside it, the
// untouched chain is heard every block, and every block of the take is
// 0.5, 0.75 (both cables) or silence (a step's), at least three of them
// silence per step.
TEST(RecorderBesideEditsThreads, ACableIntoARecordingRecorderChangesBesideTheBlocks)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    LogCapture quiet;
    ScratchFolder folder;
    DeviceManager::destroy();
    {
        PatchHost host(44100, 64);
        // Each block written as it is recorded: the disk thread, slow on a
        // loaded machine, could drop blocks of the take otherwise.
        host.instance().setOffline(true);
        TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        auto& level = steppedSource(host, 0.5);
        auto& side = steppedSource(host, 0.25);
        auto& recorder = host.add(new AudioFileOutput(1));
        ASSERT_TRUE(host.link(level, 0, recorder, 0));
        setText(recorder, AudioFileOutput::File, folder / "take.wav");
        recorder.executeCommand(AudioFileOutput::kSetFilename, "");
        BlockDriver driver(host.instance(), source, end);
        PatchHost::setAndTell(recorder, AudioFileOutput::Recording, 1);
        ASSERT_TRUE(waitFor([&] { return recorder.framesRecorded() >= 4 * 64; }));
        EXPECT_EQ(cableInAndOutSlowly(host, driver, side, recorder), 2);
        const uint64_t frames = recorder.framesRecorded();
        ASSERT_TRUE(waitFor([&] { return recorder.framesRecorded() >= frames + 4 * 64; }));
        PatchHost::setAndTell(recorder, AudioFileOutput::Recording, 0);
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
    }
    DeviceManager::destroy();
    SF_INFO info;
    const std::vector<float> take = readWave(folder / "take.wav", info);
    ASSERT_GT(info.frames, 0);
    ASSERT_EQ(info.frames % 64, 0);
    int silent = 0;
    for (size_t b = 0; b < take.size() / 64; ++b) {
        const float first = take[b * 64];
        EXPECT_TRUE(first == 0.5f || first == 0.75f || first == 0.0f) << b << " " << first;
        for (size_t k = 1; k < 64; ++k)
            ASSERT_EQ(take[b * 64 + k], first) << b;
        silent += first == 0.0f ? 1 : 0;
    }
    EXPECT_GE(silent, 2 * 3);
    EXPECT_EQ(take.back(), 0.5f);
}

} // namespace recorder_beside_edits_test
} // namespace tarvik::test
