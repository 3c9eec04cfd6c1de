/*
 * Pins down the link's fixed formats: message bytes, offsets and limits in the shared block, the
 * rule for accepting a peer, and the parameter and pid files. Messages are encoded, inspected at
 * raw offsets and then decoded, so a change made alike to encoder and decoder still shows. The
 * layout and peer checks are tables of plain values, with no second process. The file tests work
 * in a temporary folder made anew for each test.
 */
#include "platform/link/LinkFiles.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkMessage.h"
#include "platform/link/LinkSocket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tarvik::link {
namespace {

// Copies the bytes because a field need not be aligned for its type; the 8-byte one at offset 52
// is not. The value is in the machine's own byte order.
uint32_t word(const MessageBytes m, size_t at)
{
    uint32_t v;
    std::memcpy(&v, m + at, 4);
    return v;
}

uint64_t dword(const MessageBytes m, size_t at)
{
    uint64_t v;
    std::memcpy(&v, m + at, 8);
    return v;
}

TEST(LinkMessages, AttachRequestBytesAndDecoding)
{
    MessageBytes m;
    encodeAttachRequest(m, 4242, 0x1122334455667788ull, kSharedBlockSize);
    // The top bit is set here but not in the detach notice, whose first word is 0x1513.
    EXPECT_EQ(word(m, 0), 0x80001513u);
    EXPECT_EQ(word(m, 4), 156u);
    EXPECT_EQ(word(m, 20), 9001u);
    EXPECT_EQ(word(m, 24), 2u);
    EXPECT_EQ(dword(m, 52), 0x41000u);
    EXPECT_EQ(word(m, 60), 4242u);
    EXPECT_EQ(dword(m, 64), 0x1122334455667788ull);
    DecodedMessage d;
    ASSERT_TRUE(decodeMessage(m, sizeof m, d));
    EXPECT_EQ(d.id, AttachRequest);
    EXPECT_EQ(d.pid, 4242);
    EXPECT_EQ(d.token, 0x1122334455667788ull);
    EXPECT_EQ(d.blockSize, kSharedBlockSize);
    EXPECT_EQ(d.descriptors, 2u);
}

TEST(LinkMessages, EveryKindRoundTripsAndStrangeBytesAreRefused)
{
    MessageBytes m;
    DecodedMessage d;
    encodeAttachReply(m, 7, 99);
    ASSERT_TRUE(decodeMessage(m, kMessageSize, d));
    EXPECT_EQ(d.id, AttachReply);
    EXPECT_EQ(word(m, 28), 7u);
    EXPECT_EQ(dword(m, 32), 99u);

    encodeDetachNotice(m, 7, 99, false);
    ASSERT_TRUE(decodeMessage(m, kMessageSize, d));
    EXPECT_EQ(d.id, DetachNotice);
    EXPECT_EQ(word(m, 0), 0x1513u);
    EXPECT_EQ(d.pid, 7);
    EXPECT_EQ(d.token, 99u);
    EXPECT_FALSE(d.force);

    encodeProcessRequest(m, KindAlive);
    ASSERT_TRUE(decodeMessage(m, kMessageSize, d));
    EXPECT_EQ(d.id, ProcessRequest);
    // The peer program passes this number as a literal when it asks whether the server is alive.
    EXPECT_EQ(d.kind, 2);

    encodeProcessReply(m, 0x1513u);
    ASSERT_TRUE(decodeMessage(m, kMessageSize, d));
    EXPECT_EQ(d.id, ProcessReply);
    // Of the first word handed in, 0x1513, the reply keeps 0x13 and drops the 0x15 above it.
    EXPECT_EQ(word(m, 0), 0x13u);

    // A message is exactly 156 bytes, says so, and carries a known id.
    EXPECT_FALSE(decodeMessage(m, kMessageSize - 1, d));
    // The stated length goes beyond the 156 bytes m holds, so the refusal has to come from the
    // length before any content is read.
    EXPECT_FALSE(decodeMessage(m, kReceiveBufferSize, d));
    MessageBytes bad;
    std::memcpy(bad, m, kMessageSize);
    // The low byte of the size field: the message now claims 160 bytes while 156 are passed.
    bad[4] = 160;
    EXPECT_FALSE(decodeMessage(bad, kMessageSize, d));
    std::memcpy(bad, m, kMessageSize);
    // Only the low byte of the id changes; with 0x23 left above it, 0x2331 is 9009.
    bad[20] = 0x31;  // id 9009
    EXPECT_FALSE(decodeMessage(bad, kMessageSize, d));
    // d still held the earlier reply, so a failed decode must clear the id and not leave a stale
    // one.
    EXPECT_EQ(d.id, 0);
}

TEST(LinkLayoutTest, CountsAndAudioAreasAreBounded)
{
    // Counts are clamped to 0..1353, so a negative or huge one cannot drive a loop past the event
    // array.
    EXPECT_EQ(boundedEventCount(-5), 0);
    EXPECT_EQ(boundedEventCount(1353), 1353);
    EXPECT_EQ(boundedEventCount(1354), 1353);
    EXPECT_EQ(boundedEventCount(INT32_MAX), 1353);

    alignas(16) static uint8_t block[kSharedBlockSize];
    // An accepted channel starts at 36864 + channel x frames x 4 bytes. Channel 3 of 256 frames is
    // at 36864 + 3072 = 39936, and channel 95 of 512 frames ends exactly at 233472. The extreme
    // values would overflow a 32-bit product, so each factor must be checked before they are
    // multiplied.
    const struct {
        int32_t channel;
        int32_t frames;
        ptrdiff_t offset;  // -1: refused
    } channels[] = {
        {0, 256, 36864},
        {3, 256, 36864 + 3 * 256 * 4},
        {95, 512, 233472 - 512 * 4},
        {96, 512, -1},
        {0, 513, -1},
        {-1, 64, -1},
        {0, 0, -1},
        {INT32_MAX, 1, -1},
        {INT32_MAX, INT32_MAX, -1},
        {INT32_MIN, 1, -1},
        {1, INT32_MIN, -1},
        {0, INT32_MAX, -1},
    };
    for (const auto& c : channels) {
        const float* at = audioChannel(block, c.channel, c.frames);
        if (c.offset < 0)
            EXPECT_EQ(at, nullptr) << c.channel << " x " << c.frames;
        else
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(at), block + c.offset) << c.channel << " x " << c.frames;
        // A null block gives null, not a small offset that looks like a pointer.
        EXPECT_EQ(audioChannel(nullptr, c.channel, c.frames), nullptr);
    }
    EXPECT_EQ(reinterpret_cast<uint8_t*>(sharedInfo(block)), block + 4096);
    EXPECT_EQ(sharedInfo(nullptr), nullptr);

    // These are channel counts, not indexes: 96 channels fit, while channel number 96 above is
    // refused. An area of no channels fits too.
    const struct {
        int32_t channels;
        int32_t frames;
        bool fits;
    } areas[] = {
        {96, 512, true}, {0, 1, true}, {97, 1, false}, {1, 513, false},
        {-1, 64, false}, {INT32_MAX, INT32_MAX, false}, {INT32_MIN, 64, false},
    };
    for (const auto& a : areas)
        EXPECT_EQ(audioAreaFits(a.channels, a.frames), a.fits) << a.channels << " x " << a.frames;
}

TEST(LinkPeers, OnlyTheUsersOwnNamedProcessIsAccepted)
{
    struct Case {
        pid_t pid;
        uid_t uid;
        // 0 means that no particular process is expected, so the user alone decides.
        pid_t expected;
        bool accepted;
    } cases[] = {
        {100, 1000, 0, true},     // any process of the user
        {100, 1000, 100, true},   // the one the pid file names
        {101, 1000, 100, false},  // another process of the user
        {100, 1001, 0, false},    // another user
        {100, 0, 100, false},     // even root, when we are not
        {0, 1000, 0, false},      // no process
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptsPeer(PeerCredentials{c.pid, c.uid}, 1000, c.expected), c.accepted)
            << c.pid << " " << c.uid << " " << c.expected;
}

class LinkFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nodlet-link-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    // A missing file reads as an empty string. Binary mode keeps the zero bytes of the pid file.
    std::string read(const char* name)
    {
        std::ifstream in(linkFilePath(folder, name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
};

TEST_F(LinkFilesTest, ParamsAndPidFilesAsTheClientWritesThem)
{
    ASSERT_TRUE(writeParamsFile(folder, 48000, 256));
    EXPECT_EQ(read(kParamsFileName), "rewire\n48000\n256\n");
    ParamsFile params;
    ASSERT_TRUE(readParamsFile(linkFilePath(folder, kParamsFileName), params));
    EXPECT_TRUE(params.rewire);
    EXPECT_EQ(params.sampleRate, 48000);
    EXPECT_EQ(params.blockSize, 256);

    ASSERT_TRUE(writePidFile(folder, 31337));
    const std::string pid = read(kPidFileName);
    // The file has a fixed size of 1000 bytes however short the number is.
    ASSERT_EQ(pid.size(), 1000u);
    // The explicit length 6 keeps the zero byte after the five digits in the comparison.
    EXPECT_EQ(pid.substr(0, 6), std::string("31337\0", 6));
    int64_t value = 0;
    ASSERT_TRUE(readPidFile(linkFilePath(folder, kPidFileName), value));
    EXPECT_EQ(value, 31337);
}

TEST_F(LinkFilesTest, MissingForeignAndLinkedFilesAreNotRead)
{
    // Starts at a value other than 0 to show that a failed read resets it.
    int64_t pid = 5;
    EXPECT_FALSE(readPidFile(linkFilePath(folder, kPidFileName), pid));
    EXPECT_EQ(pid, 0);

    // A link planted in the file's place is refused, not followed.
    std::ofstream(folder + "/elsewhere") << "1234";
    ASSERT_EQ(::symlink((folder + "/elsewhere").c_str(), linkFilePath(folder, kPidFileName).c_str()), 0);
    EXPECT_FALSE(readPidFile(linkFilePath(folder, kPidFileName), pid));
    int64_t seconds = 0;
    // Asking for the file's time must not follow the link either.
    EXPECT_FALSE(fileTimeSeconds(linkFilePath(folder, kPidFileName), seconds));

    // Reading succeeds in all four cases; unusable content shows as pid 0. 99999999999 is beyond a
    // 32-bit pid, and in the last case leading blanks are skipped and parsing stops at the first
    // letter.
    struct Case {
        const char* text;
        int64_t pid;
    } cases[] = {{"-12", 0}, {"99999999999", 0}, {"abc", 0}, {"  77junk", 77}};
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on file before
        // it is read, and opening it cuts off the previous case's text.
        std::ofstream(folder + "/pid") << c.text;
        ASSERT_TRUE(readPidFile(folder + "/pid", pid));
        EXPECT_EQ(pid, c.pid) << c.text;
    }
    // A first line other than rewire clears the flag, a negative rate becomes 0, and so does the
    // absent block size.
    std::ofstream(folder + "/params") << "other\n-44100\n";
    ParamsFile params;
    ASSERT_TRUE(readParamsFile(folder + "/params", params));
    EXPECT_FALSE(params.rewire);
    EXPECT_EQ(params.sampleRate, 0);
    EXPECT_EQ(params.blockSize, 0);
}

} // namespace
} // namespace tarvik::link
