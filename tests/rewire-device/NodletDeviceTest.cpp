/*
 * Drives a NodletDevice in the mixer's place and checks which block size it picks, what it
 * exchanges with an attached application and when it goes silent. A test calls init(), then
 * attach() if it needs an application, then drive(). attach() sets linked, which makes drive()
 * repeat a block until the application was found. The application lives in the test process, so
 * the peer pid to wait for is the test's own.
 */
#include "platform/preferences/Settings.h"
#include "rewire-device/DeviceTestFolder.h"
#include "rewire-device/FakeApplication.h"
#include "rewire-device/NodletDevice.h"
#include "rewire-device/SlaveAdapter.h"
#include "rewire-device/trv_ah_client.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace tarvik::test {
namespace {

bool logged(const LogCapture& log, const std::string& text)
{
    for (const LogCapture::Line& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

class NodletDeviceTest : public ::testing::Test {
protected:
    void setKey(const char* key, int32_t value) { writeConfigIntValue(setting::ApplicationId, key, value); }

    // One mixer block of `frames` on two requested channels; the first sample
    // of channel 0. With an application attached, a block that found the
    // link busy (its own thread held it for a moment: the device plays
    // silence and stops) is given again.
    float drive(NodletDevice& device, int32_t frames, const std::vector<SlaveMidiEvent>& midi = {})
    {
        // Without a linked application the first attempt is final. With one, up to 100 attempts a
        // millisecond apart bridge a busy link.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // -3 is neither silence nor what the application plays, so a channel the device left
            // alone can be told from one it wrote. The pointers are taken after assign(), which
            // may move the storage.
            left.assign(size_t(frames), -3.0f);
            right.assign(size_t(frames), -3.0f);
            float* out[2] = {left.data(), right.data()};
            midiBack.clear();
            device.driveAudio(nullptr, out, frames, midi, midiBack, SyncInfo(), requested);
            if (!linked || device.lastBlockFoundApplication())
                break;
            ::usleep(1000);
        }
        return left[0];
    }

    // The application attached, and the device's end knows it.
    bool attach(FakeApplication& app, const NodletDevice& device)
    {
        if (!app.attach())
            return false;
        // The device's end may learn of the attachment later than the application's, so it is
        // polled for up to 2000 x 1 ms.
        for (int i = 0; i < 2000 && trv_ah_client_server_pid2(device.agent()) != int32_t(::getpid()); ++i)
            ::usleep(1000);
        linked = trv_ah_client_server_pid2(device.agent()) == int32_t(::getpid());
        return linked;
    }

    // As a fixture member the folder outlives the devices and applications a test body creates in
    // it.
    DeviceTestFolder folder;
    bool linked = false;
    std::vector<float> left, right;
    std::vector<SlaveMidiEvent> midiBack;
    int32_t requested[NodletDevice::kMaxChannels] = {1, 1};
};

TEST_F(NodletDeviceTest, TheApplicationBlockSizeFollowsTheMixersLargestBlock)
{
    // 441 and 16 go up to a power of two (512 and 32) behind the adapter, and 4096 is cut into
    // eight blocks of 512. A forced 100 is raised to 128, which equals the announced size and so
    // is direct; a forced 64 differs from 256 and needs the adapter.
    struct Case {
        int64_t maxBlock;
        int32_t forced;  // -1: not set
        int64_t client;
        bool direct;
        const char* line;
    } cases[] = {
        {256, -1, 256, true, "NodletDevice::init() Direct match with nodlet(256)"},
        {441, -1, 512, false, "NodletDevice::init() incompatible buffer size (441) repackaging for:512"},
        {16, -1, 32, false, "repackaging for:32"},
        {4096, -1, 512, false, "ACGM - buffer size are power of two : 4096"},
        {128, 100, 128, true, "NOT POWER OF 2!!!!!, forcing to : 128"},
        {256, 64, 64, false, "forced buffer size per config!! : 64"},
    };
    for (const Case& c : cases) {
        if (c.forced != -1)
            setKey("ReWireDevice.ForceBufferSize", c.forced);
        LogCapture log;
        NodletDevice device(44100, c.maxBlock, 2);
        ASSERT_TRUE(device.init()) << c.maxBlock;
        EXPECT_EQ(device.bufferSizeClient(), c.client) << c.maxBlock;
        EXPECT_EQ(device.isDirectMatch(), c.direct) << c.maxBlock;
        EXPECT_TRUE(logged(log, c.line)) << c.line;
        EXPECT_EQ(device.adapter()->isACGM(), c.maxBlock == 4096);
        setKey("ReWireDevice.ForceBufferSize", -1);
    }
    // Outside 1..96 channels is clamped, with a line.
    LogCapture log;
    EXPECT_EQ(NodletDevice(44100, 256, 200).numChannels(), 96);
    EXPECT_EQ(NodletDevice(44100, 256, 0).numChannels(), 1);
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST_F(NodletDeviceTest, WithoutAnApplicationRequestedChannelsAreSilent)
{
    NodletDevice device(44100, 256, 2);
    ASSERT_TRUE(device.init());
    EXPECT_EQ(drive(device, 256), 0.0f);
    EXPECT_EQ(right[255], 0.0f);
    EXPECT_FALSE(device.isNodletPanelLaunched());
    EXPECT_EQ(device.linkState(), NodletDevice::Stopped);
    // A block beyond the announced size is silent too, never left as it was.
    std::vector<float> big(300, 4.0f);
    // Channel 1 is requested without a buffer, so the silencing has to pass over a null pointer.
    float* out[2] = {big.data(), nullptr};
    device.driveAudio(nullptr, out, 300, {}, midiBack, SyncInfo(), requested);
    EXPECT_EQ(big[299], 0.0f);
}

TEST_F(NodletDeviceTest, DirectBlocksExchangeAudioAndMidiBoundedToTheLink)
{
    NodletDevice device(44100, 256, 2);
    ASSERT_TRUE(device.init());
    FakeApplication app(folder.temp());
    ASSERT_TRUE(attach(app, device));
    EXPECT_EQ(drive(device, 256), 0.5f);
    EXPECT_EQ(right[255], 0.5f);
    EXPECT_TRUE(device.isNodletPanelLaunched());
    EXPECT_EQ(device.linkState(), NodletDevice::Running);
    EXPECT_EQ(app.lastDirect.load(), 1);

    // More events than the link takes in one block: of 2000, 1353 reach the application, and as
    // many come back.
    std::vector<SlaveMidiEvent> many(2000, SlaveMidiEvent{0x90, 60, 1, 0, 3, 0});
    drive(device, 256, many);
    EXPECT_EQ(app.lastEventsIn.load(), 1353);
    EXPECT_EQ(midiBack.size(), 1353u);
    device.flushNotes();
    // A count from the application beyond its area is bound to it.
    app.claimedOut = 1 << 30;
    drive(device, 256);
    EXPECT_EQ(midiBack.size(), 1353u);
    app.claimedOut = -1;

    // An unrequested channel is left as it was.
    requested[1] = 0;
    drive(device, 256);
    EXPECT_EQ(right[0], -3.0f);
}

TEST_F(NodletDeviceTest, SteadyPowerOfTwoBlocksGoDirectAndAnotherSizeBailsOut)
{
    NodletDevice device(44100, 1024, 2);
    ASSERT_TRUE(device.init());
    FakeApplication app(folder.temp());
    ASSERT_TRUE(attach(app, device));
    // An announced 1024 starts with the adapter. Three equal blocks of 256 are not enough to leave
    // it; the fourth makes the switch and already reaches the application as 256 frames.
    for (int i = 0; i < 3; ++i) {
        drive(device, 256);
        EXPECT_FALSE(device.isDirectMatch()) << i;
    }
    LogCapture log;
    drive(device, 256);
    EXPECT_TRUE(device.isDirectMatch());
    EXPECT_EQ(device.bufferSizeClient(), 256);
    EXPECT_EQ(app.lastBlockSize.load(), 256);
    drive(device, 128);
    EXPECT_FALSE(device.isDirectMatch());
    // Eight more equal blocks are twice what made the first switch, yet the device stays with the
    // adapter after bailing out. The nine blocks of 128 bring 1152 frames, enough to get past the
    // adapter's initial silence.
    for (int i = 0; i < 8; ++i)
        drive(device, 128);
    EXPECT_FALSE(device.isDirectMatch());
    EXPECT_EQ(left[0], 0.5f);
    device.flushNotes();
    EXPECT_TRUE(logged(log, "NodletDevice switching buffSizeClient to : 256"));
    EXPECT_TRUE(logged(log, "NodletDevice bailing out and switching to adapter : 128 vs. 256"));
}

// A new attachment's block is zeroed and may be mapped where the last one
// was: the device names its rate and size in it all the same, directly and
// through the adapter.
TEST_F(NodletDeviceTest, AFreshBlockWhereTheLastOneWasIsToldTheRateAndSize)
{
    // 441 runs through the adapter with application blocks of 512, 256 runs directly.
    for (const int32_t frames : {441, 256}) {
        NodletDevice device(48000, frames, 2);
        ASSERT_TRUE(device.init());
        FakeApplication app(folder.temp());
        ASSERT_TRUE(attach(app, device));
        for (int i = 0; i < 4; ++i)
            drive(device, frames);
        ASSERT_EQ(app.lastRate.load(), 48000) << frames;
        app.wipeHeader();
        const int before = app.requests.load();
        for (int i = 0; i < 4; ++i)
            drive(device, frames);
        // Shows that the application was asked again after the wipe; otherwise the values below
        // could be left over from before it.
        ASSERT_GT(app.requests.load(), before) << frames;
        EXPECT_EQ(app.lastRate.load(), 48000) << frames;
        EXPECT_EQ(app.lastBlockSize.load(), device.bufferSizeClient()) << frames;
        EXPECT_EQ(left[0], 0.5f) << frames;
    }
}

TEST_F(NodletDeviceTest, AlwaysUseAdapterOfAnyValueKeepsTheAdapter)
{
    setKey("ReWireDevice.AlwaysUseAdapter", 0);
    NodletDevice device(44100, 1024, 2);
    ASSERT_TRUE(device.init());
    FakeApplication app(folder.temp());
    ASSERT_TRUE(attach(app, device));
    // Four blocks of 256 reach the direct mode when the key is not set. With it, even at 0, eight
    // of them leave the application at blocks of 512.
    for (int i = 0; i < 8; ++i)
        drive(device, 256);
    EXPECT_FALSE(device.isDirectMatch());
    EXPECT_EQ(app.lastBlockSize.load(), 512);
}

TEST_F(NodletDeviceTest, DestroyingTheDeviceRemovesTheParamsFile)
{
    {
        // The inner scope ends the device before the last two checks: its params file goes with
        // it, the pid file stays.
        NodletDevice device(48000, 441, 2);
        ASSERT_TRUE(device.init());
        EXPECT_TRUE(std::filesystem::exists(folder.temp() + "/nodlet.params"));
        EXPECT_TRUE(std::filesystem::exists(folder.temp() + "/nodlet.pid"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.temp() + "/nodlet.params"));
    EXPECT_TRUE(std::filesystem::exists(folder.temp() + "/nodlet.pid"));
}

} // namespace
} // namespace tarvik::test
