/*
 * Compares the samples PxAudioFile loads with those that sox or ffmpeg decodes from the same file.
 * The first test writes its files through the factory of the back ends and also knows the samples
 * that went in; the other two have sox or ffmpeg make the files. The reference samples then go
 * with the loaded file to expectSamples, which does the comparing. Every test builds its BackEnds
 * object before it opens a file.
 */
#include "files/BackEnds.h"
#include "files/FileTools.h"
#include "files/media/PxAudioFile.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tarvik {
namespace {

using test::BackEnds;
using test::ScratchFolder;

// Expects the loaded file to hold the interleaved samples another program
// decoded (or that were written), within tolerance, from firstFrame on; as
// many frames as there are samples, or up to padding frames fewer (a
// decoder that does not cut the encoder's padding at the end gives more).
void expectSamples(PxAudioFile& file, const std::vector<float>& decoded, uint32_t channels,
                   double tolerance, size_t firstFrame = 0, size_t padding = 0)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next
    // statement.
    ASSERT_EQ(file.getNumChannels(), channels);
    ASSERT_EQ(decoded.size() % channels, 0u);
    const size_t frames = file.getNumFrames();
    // Comes before the subtraction below, which is unsigned and would wrap round if the file held
    // more frames than decoded.
    ASSERT_LE(frames, decoded.size() / channels);
    ASSERT_LE(decoded.size() / channels - frames, padding);
    // One largest difference is kept and checked once, so a bad file gives one failure and not one
    // for each sample.
    double worst = 0.0;
    for (size_t f = firstFrame; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            worst = std::max(worst, std::abs(double(file.getChannelData(c)[f]) -
                                             double(decoded[f * channels + c])));
    EXPECT_LE(worst, tolerance);
}

TEST(WrittenFormats, ReadBackWithTheSameSamples)
{
    BackEnds backEnds;
    ScratchFolder folder;
    struct Major {
        int32_t code;
        const char* extension;
    };
    const Major majors[] = {{AudioFileFormat::WAV, "wav"},
                            {AudioFileFormat::WAVEX, "wav"},
                            {AudioFileFormat::AIFF, "aiff"},
                            {AudioFileFormat::FLAC, "flac"},
                            {AudioFileFormat::W64, "w64"}};
    // The second value is the number of steps from zero to full scale; 0.0 marks float, which has
    // no such grid.
    const std::pair<int32_t, double> subtypes[] = {{AudioFileFormat::PCM_16, 32768.0},
                                                   {AudioFileFormat::PCM_24, 8388608.0},
                                                   {AudioFileFormat::FLOAT, 0.0}};
    constexpr int kChannels = 3;
    constexpr int kFrames = 3000;
    std::mt19937 random(21);
    for (const Major& major : majors) {
        for (auto [subtype, scale] : subtypes) {
            // FLAC stores integers only, so there is no float variant to write.
            if (major.code == AudioFileFormat::FLAC && subtype == AudioFileFormat::FLOAT)
                continue;
            SCOPED_TRACE(major.code | subtype);
            // Values on the grid of the width read back exactly, from
            // integer files as from float files (values beyond 1.0 too).
            std::vector<float> samples(kChannels * kFrames);
            // Staying within 0.95 keeps rounding away from full scale: at 16 bits 0.95 * 32768 is
            // 31129.6, so the largest step is 31130.
            std::uniform_real_distribution<double> spread(-0.95, 0.95);
            for (float& s : samples)
                s = scale > 0 ? float(std::round(spread(random) * scale) / scale)
                              : float(spread(random));
            // A value beyond full scale shows that float files are not clipped. It sits in frame
            // 0, the one frame the sox comparison leaves out for float.
            if (scale == 0)
                samples[0] = 1.25f;
            // WAV and WAVEX share an extension, so the format number keeps their file names apart.
            const std::string path =
                folder / (std::to_string(major.code | subtype) + "." + major.extension);
            AudioFileFormat record;
            record.clear();
            record.samplerate = 48000;
            record.channels = kChannels;
            record.format = major.code | subtype;
            AudioFileHandle* handle = backEnds.factory->open_read(path, record, RUVO::Factory::Write);
            ASSERT_NE(handle, nullptr);
            ASSERT_EQ(handle->writeFrames(samples.data(), kFrames), kFrames);
            ASSERT_TRUE(backEnds.factory->close(handle));

            PxAudioFile file(path);
            ASSERT_EQ(file.load(), PxAudioFile::Loaded);
            EXPECT_EQ(file.format.format, major.code | subtype);
            expectSamples(file, samples, kChannels, 0.0);

            // Other programs read the very samples we read. sox clips the
            // out-of-range first frame of a float file, rounds floats through
            // its 32-bit integers, and scales float Wave64 files by their peak.
            if (scale == 0 && major.code == AudioFileFormat::W64)
                continue;
            std::string decoded;
            ASSERT_TRUE(test::runTool({"sox", path, "-t", "f32", "-"}, &decoded));
            // Integer files must match exactly from frame 0. Float files may differ by 2^-24,
            // about 6e-8, and are compared from frame 1.
            expectSamples(file, test::floatsOf(decoded), kChannels, scale > 0 ? 0.0 : 0x1p-24,
                          scale > 0 ? 0 : 1);
        }
    }
}

TEST(FilesOfOtherPrograms, SoxFilesMatchSoxDecoding)
{
    BackEnds backEnds;
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        uint32_t channels;
    };
    const Case cases[] = {
        {"a.wav", {"-b", "16"}, 2},
        {"b.aiff", {"-b", "24"}, 1},
        {"c.flac", {"-b", "16"}, 2},
        {"d.flac", {"-b", "24"}, 3},
        {"e.wav", {"-e", "floating-point", "-b", "32"}, 2},
        {"f.w64", {"-b", "24"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        std::vector<std::string> make = {"sox", "-n", "-r", "44100", "-c", std::to_string(c.channels)};
        make.insert(make.end(), c.options.begin(), c.options.end());
        for (const char* word : {"synth", "0.7", "sine", "440", "sine", "1000", "pinknoise", "gain", "-2"})
            make.push_back(word);
        // The path goes after the six fixed words and the options, before "synth": sox takes the
        // options as those of the output file and the words after it as effects. With two options
        // it lands at index 8.
        make.insert(make.begin() + 6 + long(c.options.size()), path);
        ASSERT_TRUE(test::runTool(make));
        std::string decoded;
        ASSERT_TRUE(test::runTool({"sox", path, "-t", "f32", "-"}, &decoded));

        PxAudioFile file(path);
        ASSERT_EQ(file.load(), PxAudioFile::Loaded);
        EXPECT_EQ(file.format.samplerate, 44100);
        // The tolerance is below one 24-bit step (2^-23, about 1.19e-7), so being off by a single
        // step fails.
        expectSamples(file, test::floatsOf(decoded), c.channels, 1e-7);
    }
}

TEST(FilesOfOtherPrograms, CompressedFilesMatchTheirDecoding)
{
    // Without ffmpeg the test is skipped, not failed; the sox tests have no such check.
    if (!test::toolAvailable("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    BackEnds backEnds;
    ScratchFolder folder;
    const std::pair<const char*, const char*> cases[] = {{"tone.m4a", "aac"}, {"tone.wma", "wmav2"}};
    for (auto [name, codec] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        ASSERT_TRUE(test::runTool({"ffmpeg", "-nostdin", "-threads", "1", "-v", "error", "-f", "lavfi", "-i",
                                   "sine=frequency=330:duration=1.5:sample_rate=48000", "-ac", "2",
                                   "-c:a", codec, path}));
        std::string decoded;
        ASSERT_TRUE(test::runTool({"ffmpeg", "-nostdin", "-threads", "1", "-v", "error", "-i", path, "-f", "f32le",
                                   "-c:a", "pcm_f32le", "-"},
                                  &decoded));
        PxAudioFile file(path);
        ASSERT_EQ(file.load(), PxAudioFile::Loaded);
        EXPECT_EQ(file.format.samplerate, 48000);
        // The codecs are lossy, so the reference is ffmpeg's decoding and not the original sine.
        // Its output may run up to 2048 frames longer than the loaded file.
        expectSamples(file, test::floatsOf(decoded), 2, 1e-6, 0, 2048);
        // Ties the length to what was made, 1.5 s * 48000 = 72000 frames, since expectSamples only
        // compares two decodings with each other.
        EXPECT_NEAR(double(file.getNumFrames()), 72000.0, 2048.0);
    }
}

} // namespace
} // namespace tarvik
