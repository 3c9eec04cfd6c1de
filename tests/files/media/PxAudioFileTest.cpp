/*
 * Loads, describes and writes files with PxAudioFile and checks the samples, public fields, result
 * codes and log lines that follow. The LoadedFile tests make a file in a scratch folder, load it
 * and look at the channel data with its guard samples, at the loop information or at the way a
 * load is refused. The PxAudioFileInfo tests read the rows of getInfo, and the PxAudioFileWrite
 * tests go through openForWrite, write and closeHandle. Tests that open files need a BackEnds
 * object first, and a LogCapture must exist before the call whose messages it is to hold.
 */
#include "files/BackEnds.h"
#include "files/HeaderBuilder.h"
#include "files/media/PxAudioFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace tarvik {
namespace {

using test::BackEnds;
using test::ScratchFolder;

// Looks for text anywhere inside a line, so a test can name just the telling part of a message.
bool logHas(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The divisor is a power of two, so the quotient is exact and can be compared with EXPECT_EQ:
// 16384 gives 0.5 and -32768 gives -1.0.
Sample valueOf(int16_t sample)
{
    return Sample(sample) / Sample(32768);
}

// Both members are made anew for each test. Files declared in a test body are destroyed before
// them, and the folder goes before the back ends.
class LoadedFile : public ::testing::Test {
protected:
    BackEnds backEnds;
    ScratchFolder folder;
};

TEST_F(LoadedFile, GuardsRepeatTheEndsOfAHundredFrameFile)
{
    const std::vector<int16_t> samples = test::ramp(1, 100);
    PxAudioFile file(folder.write("hundred.wav", test::makeWav(1, 44100, samples)));
    ASSERT_EQ(file.load(), PxAudioFile::Loaded);
    ASSERT_EQ(file.getNumFrames(), 100u);
    // The pointer is to frame 0 inside a larger buffer, so the negative indexes below and those
    // past the last frame reach the guard samples.
    const Sample* data = file.getChannelData(0);
    EXPECT_EQ(data[-2], valueOf(samples[98]));
    EXPECT_EQ(data[-1], valueOf(samples[99]));
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ(data[f], valueOf(samples[size_t(f)])) << f;
    // The 39 samples after the end repeat the start: data[100] is frame 0 and data[138] is frame
    // 38.
    for (int k = 0; k < 39; ++k)
        EXPECT_EQ(data[100 + k], valueOf(samples[size_t(k)])) << k;
    EXPECT_FALSE(file.handleOpen);
    EXPECT_EQ(file.handle, nullptr);
}

TEST_F(LoadedFile, GuardsOfShortFilesWrapRound)
{
    // The lengths lie round two limits: 8 frames, below which the guards are not filled, and 39,
    // the size of the rear guard.
    for (int frames : {1, 7, 8, 9, 20, 38, 39}) {
        SCOPED_TRACE(frames);
        const std::vector<int16_t> samples = test::ramp(2, frames);
        PxAudioFile file(folder.write(std::to_string(frames) + ".wav",
                                      test::makeWav(2, 44100, samples)));
        ASSERT_EQ(file.load(), PxAudioFile::Loaded);
        for (uint32_t c = 0; c < 2; ++c) {
            const Sample* data = file.getChannelData(c);
            auto frame = [&](int f) { return valueOf(samples[size_t(f * 2 + int(c))]); };
            // Below 8 frames the guards stay zero and nothing is repeated.
            if (frames < 8) {
                EXPECT_EQ(data[-1], 0.0);
                EXPECT_EQ(data[frames], 0.0);
                continue;
            }
            EXPECT_EQ(data[-2], frame(frames - 2));
            EXPECT_EQ(data[-1], frame(frames - 1));
            // A file shorter than the guard is repeated as often as needed: with 8 frames, k = 8
            // is frame 0 again and the last, k = 38, is frame 6.
            for (int k = 0; k < 39; ++k)
                EXPECT_EQ(data[frames + k], frame(k % frames)) << k;
        }
    }
}

TEST_F(LoadedFile, LoopInformationOrItsDefaults)
{
    struct Case {
        std::string chunks;
        int32_t numerator, denominator;
        double bpm, beats;
        bool loops;
        const char* error;
    };
    // The file lasts 2 s, so without a chunk 120 BPM makes 4 beats. With 0 beats in the chunk, 90
    // BPM over 2 s makes 3. A zero denominator gives 4/4 and 120 BPM, yet the chunk's 8 beats
    // stay. In the last case the first argument turns looping off and the other values are kept.
    const Case cases[] = {
        {"", 4, 4, 120.0, 4.0, true, nullptr},
        {test::acidChunk(false, 60, 6, 3, 4, 90.0f), 3, 4, 90.0, 6.0, true, nullptr},
        {test::acidChunk(false, 60, 0, 3, 4, 90.0f), 3, 4, 90.0, 3.0, true, "bad num_beats:0"},
        {test::acidChunk(false, 60, 8, 4, 0, 1.0f), 4, 4, 120.0, 8.0, true, "bad time_sig_den:0"},
        {test::acidChunk(true, -1, 8, 4, 4, 100.0f), 4, 4, 100.0, 8.0, false, nullptr},
    };
    const std::vector<int16_t> samples = test::ramp(1, 88200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        test::LogCapture log;
        // Tempo and beats together differ from case to case, so no case overwrites another's file.
        PxAudioFile file(folder.write(std::to_string(c.bpm) + std::to_string(c.beats) + ".wav",
                                      test::makeWav(1, 44100, samples, {}, c.chunks)));
        ASSERT_EQ(file.load(), PxAudioFile::Loaded);
        EXPECT_EQ(file.loopInfo.timeSigNumerator, c.numerator);
        EXPECT_EQ(file.loopInfo.timeSigDenominator, c.denominator);
        EXPECT_DOUBLE_EQ(file.loopInfo.bpm, c.bpm);
        EXPECT_DOUBLE_EQ(file.loopInfo.numBeats, c.beats);
        EXPECT_EQ(file.loopInfo.loops, c.loops);
        EXPECT_EQ(file.loopInfo.loopStart, 0u);
        // The loop end is the last frame itself, not one past it: 88200 - 1.
        EXPECT_EQ(file.loopInfo.loopEnd, 88199);
        if (c.error) {
            EXPECT_TRUE(logHas(log.errors(), c.error));
        }
        if (c.chunks.empty()) {
            EXPECT_TRUE(logHas(log.infos(), "file does not contain loop info, using the defaults"));
        }
    }
}

TEST_F(LoadedFile, EmptyFileIsOneBeatAndNoLoop)
{
    // No frames is still a successful load. Unlike a file with sound and no chunk, it does not
    // loop, and its beat count is 1 and not 0.
    PxAudioFile file(folder.write("empty.wav", test::makeWav(1, 44100, {})));
    ASSERT_EQ(file.load(), PxAudioFile::Loaded);
    EXPECT_EQ(file.getNumFrames(), 0u);
    EXPECT_EQ(file.loopInfo.numBeats, 1.0);
    EXPECT_FALSE(file.loopInfo.loops);
}

TEST_F(LoadedFile, MoreThanSixtyFourChannelsKeepSixtyFourPointers)
{
    PxAudioFile wide(folder / "wide.wav");
    ASSERT_TRUE(wide.openForWrite(44100, 16, 80, 1));
    std::vector<float> frames(80 * 10);
    // Each channel holds its own number over 128, which 16 bits store exactly: channel 63 becomes
    // step 16128.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(i % 80) / 128.0f;
    ASSERT_TRUE(wide.write(frames.data(), 10));
    ASSERT_TRUE(wide.closeHandle());

    test::LogCapture log;
    PxAudioFile file(folder / "wide.wav");
    ASSERT_EQ(file.load(), PxAudioFile::Loaded);
    EXPECT_EQ(file.getNumChannels(), 64u);
    // Shows that frames are still stepped over by all 80 channels: frame 3 of channel 63 is sample
    // 3 * 80 + 63 = 303. A step of 64 would land on sample 255, which holds 15/128.
    EXPECT_EQ(file.getChannelData(63)[3], 63.0 / 128.0);
    EXPECT_EQ(file.getChannelData(64), nullptr);
    EXPECT_TRUE(logHas(log.errors(), "there is more than 64 channels!"));
}

TEST_F(LoadedFile, ProgressCanCancel)
{
    const std::vector<int16_t> samples = test::ramp(1, 100000);
    PxAudioFile file(folder.write("long.wav", test::makeWav(1, 44100, samples)));
    std::vector<int64_t> seen;
    // The callback gets the running total after each block of 32768 frames, and false stops the
    // load. Here the second call returns false, so the remaining 34464 frames are not reported.
    EXPECT_EQ(file.load([&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 100000);
        seen.push_back(done);
        return seen.size() < 2;
    }),
              PxAudioFile::NotLoaded);
    EXPECT_EQ(seen, (std::vector<int64_t>{32768, 65536}));
    // A cancelled load leaves no partly filled channels behind and closes its handle.
    EXPECT_EQ(file.getChannelData(0), nullptr);
    EXPECT_FALSE(file.handleOpen);
}

TEST_F(LoadedFile, HeaderClaimingMoreThanCanBeHeldIsRefused)
{
    // A FLAC file whose stream information claims 2^36 - 1 frames.
    PxAudioFile small(folder / "liar.flac");
    // A real file is written first, so that the frame count is the only thing wrong with it.
    ASSERT_TRUE(small.openForWrite(44100, 16, 1, 1));
    std::vector<float> silence(4096, 0.25f);
    ASSERT_TRUE(small.write(silence.data(), 4096));
    ASSERT_TRUE(small.closeHandle());
    std::string bytes = test::readFile(folder / "liar.flac");
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    // Bytes 18..25: 20 bits rate, 3 bits channels, 5 bits width, 36 bits frames.
    bytes[21] = char(bytes[21] | 0x0F);
    // These four bytes and the low half of byte 21 make up the 36 bits of the frame count.
    for (int i = 22; i < 26; ++i)
        bytes[size_t(i)] = char(0xFF);
    folder.write("liar.flac", bytes);

    test::LogCapture log;
    PxAudioFile file(folder / "liar.flac");
    // The back end does open this file, so the result is NotLoaded and not CannotOpen; the refusal
    // comes when room for the samples is wanted.
    EXPECT_EQ(file.load(), PxAudioFile::NotLoaded);
    EXPECT_TRUE(logHas(log.errors(), "internalizeIEEE - couldn't allocate: "));
    EXPECT_TRUE(logHas(log.errors(), "more than can be held"));
    EXPECT_EQ(file.getChannelData(0), nullptr);
}

TEST_F(LoadedFile, FilesNoBackEndOpensAreReported)
{
    // A missing file and one that holds no audio give the same result.
    PxAudioFile missing(folder / "missing.wav");
    EXPECT_EQ(missing.load(), PxAudioFile::CannotOpen);
    PxAudioFile text(folder.write("text.wav", "hello"));
    EXPECT_EQ(text.load(), PxAudioFile::CannotOpen);
}

TEST(PxAudioFileInfo, RowsDescribeTheFile)
{
    BackEnds backEnds;
    ScratchFolder folder;
    const std::vector<int16_t> samples = test::ramp(2, 1000);
    const std::string path = folder.write("info.wav", test::makeWav(2, 22050, samples));
    PxAudioFile file(path);
    ASSERT_EQ(file.load(), PxAudioFile::Loaded);
    std::vector<MediaInfoRow> rows;
    ASSERT_TRUE(file.getInfo(rows));
    ASSERT_EQ(rows.size(), 12u);
    const char* labels[] = {"File",     "Filename", "Type",      "Sample Rate", "Channels", "Encoding",
                            "Frames",   "File Size", "RAM Usage", "BPM",        "Time Sig", "Num Beats"};
    // Each id equals the row's position, which lets the checks below index the rows directly.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rows[size_t(i)].id, i);
        EXPECT_EQ(rows[size_t(i)].label, labels[i]);
    }
    EXPECT_EQ(rows[0].textValue, path);
    EXPECT_EQ(rows[1].display, "info.wav");
    EXPECT_EQ(rows[2].display, "WAV (Microsoft)");
    EXPECT_EQ(rows[3].intValue, 22050);
    EXPECT_EQ(rows[3].display, "22050");
    EXPECT_EQ(rows[4].display, "stereo");
    EXPECT_EQ(rows[5].display, "Signed 16 bit PCM");
    EXPECT_EQ(rows[6].intValue, 1000);
    // A 44-byte header and 1000 frames * 2 channels * 2 bytes make 4044 bytes; the text rounds
    // 3.95 down to 3.
    EXPECT_EQ(rows[7].intValue, 44 + 4000);
    EXPECT_EQ(rows[7].display, "3 kilobytes");
    // Counts the samples of the frames alone, without the guards.
    EXPECT_EQ(rows[8].intValue, int64_t(2000 * sizeof(Sample)));
    EXPECT_EQ(rows[9].intValue, 120);
    EXPECT_EQ(rows[9].display, "120.000000");
    EXPECT_EQ(rows[10].intValue, 32);
    EXPECT_EQ(rows[10].display, "4/4");

    // getInfo reads loopInfo at the time of the call, so a changed field shows without loading
    // again.
    file.loopInfo.timeSigNumerator = 3;
    rows.clear();
    file.getInfo(rows);
    EXPECT_EQ(rows[10].intValue, 0);
    EXPECT_EQ(rows[10].display, "3/4");
}

TEST(PxAudioFileInfo, ChannelAndSizeTexts)
{
    // Nothing is loaded here: getInfo works from the fields as set, and a file that does not exist
    // has size 0 with an empty text.
    PxAudioFile file("/nonexistent/x.wav");
    const std::pair<int32_t, const char*> channels[] = {{1, "mono"}, {2, "stereo"}, {6, "6 channels"},
                                                        {80, "64 channels"}};
    for (auto [count, text] : channels) {
        file.format.channels = count;
        std::vector<MediaInfoRow> rows;
        file.getInfo(rows);
        EXPECT_EQ(rows[4].display, text);
        EXPECT_EQ(rows[7].intValue, 0);
        EXPECT_EQ(rows[7].display, "");
        EXPECT_EQ(rows[2].display, "Unknown");
    }
    // The unit changes exactly at 1024 and 1048576, and fractions are dropped: 1048575 bytes are
    // still 1023 kilobytes.
    const std::pair<uint64_t, const char*> sizes[] = {{0, "0 bytes"},
                                                      {1023, "1023 bytes"},
                                                      {1024, "1 kilobytes"},
                                                      {1048575, "1023 kilobytes"},
                                                      {1048576, "1 megabytes"}};
    for (auto [bytes, text] : sizes)
        EXPECT_EQ(PxAudioFile::sizeText(bytes), text);
}

TEST(PxAudioFileWrite, FormatFollowsExtensionBitsAndWavexMode)
{
    BackEnds backEnds;
    ScratchFolder folder;
    struct Case {
        const char* name;
        int32_t bits, channels, wavex;
        int32_t format; // 0: refused
    };
    // With wavex 1, a wav file becomes WAVEX at 24 bits or with 3 channels, but not at 16 bits in
    // stereo. With 2 it is WAVEX even then; with 0 or -1 it stays WAV. For wav and aiff 32 bits
    // means float, for FLAC it comes down to 24-bit integers. The case of the extension does not
    // matter.
    const Case cases[] = {
        {"X.WAV", 24, 1, 1, AudioFileFormat::WAVEX | AudioFileFormat::PCM_24},
        {"a.wav", 16, 2, 1, AudioFileFormat::WAV | AudioFileFormat::PCM_16},
        {"b.wav", 16, 3, 1, AudioFileFormat::WAVEX | AudioFileFormat::PCM_16},
        {"c.wav", 16, 2, 2, AudioFileFormat::WAVEX | AudioFileFormat::PCM_16},
        {"d.wav", 32, 4, 0, AudioFileFormat::WAV | AudioFileFormat::FLOAT},
        {"e.wav", 24, 2, -1, AudioFileFormat::WAV | AudioFileFormat::PCM_24},
        {"f.flac", 32, 2, 1, AudioFileFormat::FLAC | AudioFileFormat::PCM_24},
        {"g.aif", 32, 1, 1, AudioFileFormat::AIFF | AudioFileFormat::FLOAT},
        {"h.aiff", 16, 2, 1, AudioFileFormat::AIFF | AudioFileFormat::PCM_16},
        {"i.ogg", 16, 2, 1, 0},
        {"noextension", 16, 2, 1, 0},
        {"j.wav", 12, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PxAudioFile file(folder / c.name);
        const bool opened = file.openForWrite(48000, c.bits, c.channels, c.wavex);
        EXPECT_EQ(opened, c.format != 0);
        EXPECT_EQ(file.handleOpen, opened);
        // A refused format must leave no handle behind.
        if (!opened) {
            EXPECT_EQ(file.handle, nullptr);
            continue;
        }
        EXPECT_EQ(file.format.format, c.format);
        std::vector<float> frames(size_t(c.channels) * 16, 0.5f);
        EXPECT_TRUE(file.write(frames.data(), 16));
        EXPECT_TRUE(file.closeHandle());

        PxAudioFile back(folder / c.name);
        ASSERT_EQ(back.load(), PxAudioFile::Loaded);
        EXPECT_EQ(back.format.format, c.format);
        EXPECT_EQ(back.format.samplerate, 48000);
        // Frame 15 is the last one written, and 0.5 is exact at every width in the table.
        EXPECT_EQ(back.getChannelData(0)[15], 0.5);
    }
}

TEST(PxAudioFileWrite, FailedWritesAreReported)
{
    BackEnds backEnds;
    ScratchFolder folder;
    PxAudioFile unopened(folder / "none.wav");
    float frame[2] = {0.1f, 0.2f};
    // Writing before openForWrite returns false.
    EXPECT_FALSE(unopened.write(frame, 1));

    PxAudioFile file(folder / "full.wav");
    ASSERT_TRUE(file.openForWrite(44100, 16, 2, 1));
    // A file-size limit stands in for a full disk.
    rlimit previous;
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 16384;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that can be reported.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // These frames need 44100 * 2 * 2 = 176400 bytes, far more than the 16384 allowed.
    std::vector<float> frames(2 * 44100, 0.25f);
    test::LogCapture log;
    const bool written = file.write(frames.data(), 44100);
    // The limit holds for the whole process, so it is lifted before anything is checked. The
    // signal handler comes back after that, when the limit can no longer raise the signal.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_TRUE(logHas(log.errors(), "Error while writing " + folder / "full.wav"));
    file.closeHandle();
}

TEST(PxAudioFileWrite, NoWritingWithoutLibsndfile)
{
    // Only the read-only library is present, so openForWrite has nothing to write with, though
    // name and format are valid.
    BackEnds bundleOnly(false, true);
    ScratchFolder folder;
    test::LogCapture log;
    PxAudioFile file(folder / "x.wav");
    EXPECT_FALSE(file.openForWrite(44100, 16, 2, 1));
    EXPECT_TRUE(logHas(log.errors(), "libsndfile is not there, currently cannot write through RUVO"));
}

} // namespace
} // namespace tarvik
