#include "files/BackEnds.h"
#include "files/FileTools.h"
#include "files/HeaderBuilder.h"
#include "files/media/PxAudioFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace tarvik {
namespace {

using test::ScratchFolder;

// One random change of a file: flipped bits, interesting bytes, a chunk size
// or count overwritten, bytes inserted or removed, or the file cut short.
void mutate(std::string& bytes, std::mt19937& random)
{
    if (bytes.empty())
        return;
    auto at = [&] { return std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random); };
    switch (random() % 6) {
    case 0:
        bytes[at()] ^= char(1u << (random() % 8));
        break;
    case 1: {
        static const unsigned char interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        bytes[at()] = char(interesting[random() % sizeof interesting]);
        break;
    }
    case 2: {
        // Sizes and counts sit on 4-byte boundaries in these formats.
        const size_t where = at() & ~size_t(3);
        static const uint32_t sizes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 16, 24};
        const uint32_t value = sizes[random() % (sizeof sizes / sizeof sizes[0])];
        for (size_t i = 0; i < 4 && where + i < bytes.size(); ++i)
            bytes[where + i] = char((value >> (8 * i)) & 0xFF);
        break;
    }
    case 3:
        bytes.insert(at(), std::string(1 + random() % 8, char(random())));
        break;
    case 4:
        bytes.erase(at(), 1 + random() % 8);
        break;
    default:
        bytes.resize(at());
        break;
    }
}

// Loads the bytes as a media file and reads its rows; only crashes and
// sanitizer reports fail.
void loadOnce(const ScratchFolder& folder, const std::string& name, const std::string& bytes)
{
    // A fresh file each time: truncating a file that was just written makes
    // the file system flush it first, which is slow.
    static int serial = 0;
    const std::string path = folder.write(std::to_string(++serial) + name, bytes);
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{path};
    PxAudioFile file(path);
    const int32_t status = file.load();
    ASSERT_TRUE(status == PxAudioFile::Loaded || status == PxAudioFile::NotLoaded ||
                status == PxAudioFile::CannotOpen);
    std::vector<MediaInfoRow> rows;
    file.getInfo(rows);
    ASSERT_EQ(rows.size(), 12u);
    ASSERT_LE(file.getNumChannels(), PxAudioFile::kMaxChannels);
    if (status == PxAudioFile::Loaded && file.getNumChannels() > 0) {
        const Sample* data = file.getChannelData(0);
        ASSERT_NE(data, nullptr);
        volatile Sample touch = data[-2] + data[int64_t(file.getNumFrames()) + 38];
        (void)touch;
    }
}

TEST(HeaderFuzz, MutatedWavAndAiffHeadersNeverCrash)
{
    test::BackEnds backEnds;
    ScratchFolder folder;
    const std::vector<int16_t> stereo = test::ramp(2, 200);
    const std::vector<int16_t> mono = test::ramp(1, 120);
    const std::pair<std::string, std::string> seeds[] = {
        {"seed.wav", test::makeWav(2, 44100, stereo, {{0, 10, 100, 0}, {1, 20, 90, 2}},
                                   test::acidChunk(false, 60, 4, 4, 4, 120.0f))},
        {"seed.wav", test::makeWav(1, 8000, mono)},
        {"seed.aiff", test::makeAiff(2, 48000, stereo, true, 5, 150)},
        {"seed.aiff", test::makeAiff(1, 22050, mono)},
    };
    test::LogCapture quiet;
    std::mt19937 random(0x5eed);
#if defined(__SANITIZE_ADDRESS__)
    // Every round writes and loads a file, which the sanitizer slows many
    // times over; the fuzz target over the same readers runs longer.
    constexpr int kRounds = 400;
#else
    constexpr int kRounds = 3000;
#endif
    for (int round = 0; round < kRounds; ++round) {
        const auto& [name, seed] = seeds[size_t(round) % std::size(seeds)];
        std::string bytes = seed;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            mutate(bytes, random);
        SCOPED_TRACE(round);
        loadOnce(folder, name, bytes);
        if (HasFatalFailure())
            return;
    }
}

TEST(HeaderFuzz, MutatedCompressedFilesNeverCrashTheReadOnlyLibrary)
{
    if (!test::toolAvailable("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::string m4a = folder / "seed.m4a";
    ASSERT_TRUE(test::runTool({"ffmpeg", "-nostdin", "-threads", "1", "-v", "error", "-f", "lavfi", "-i",
                               "sine=frequency=500:duration=0.2", "-ac", "2", "-c:a", "aac", m4a}));
    const std::string seed = test::readFile(m4a);
    test::BackEnds bundleOnly(false, true);
    test::LogCapture quiet;
    std::mt19937 random(0xacc);
    for (int round = 0; round < 250; ++round) {
        std::string bytes = seed;
        for (int i = 0; i < 1 + int(random() % 3); ++i)
            mutate(bytes, random);
        SCOPED_TRACE(round);
        loadOnce(folder, "mutant.m4a", bytes);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace tarvik
