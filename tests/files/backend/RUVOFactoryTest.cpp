#include "files/BackEnds.h"
#include "files/FileTools.h"
#include "files/HeaderBuilder.h"
#include "model/context/UserMessenger.h"
#include "platform/bundle/PBundle.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::BackEnds;
using test::ScratchFolder;

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Writes frames of a ramp through the factory in the given format.
void writeFile(RUVO::Factory& factory, const std::string& path, int32_t format, int frames = 64)
{
    AudioFileFormat record;
    record.clear();
    record.samplerate = 44100;
    record.channels = 1;
    record.format = format;
    AudioFileHandle* handle = factory.open_read(path, record, RUVO::Factory::Write);
    ASSERT_NE(handle, nullptr);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(i - frames / 2) / 128.0f;
    EXPECT_EQ(handle->writeFrames(samples.data(), frames), frames);
    EXPECT_TRUE(factory.close(handle));
}

// Records the commands sent through the libsndfile binding.
std::vector<int> sentCommands;
decltype(&::sf_command) realCommand = nullptr;

int recordingCommand(SNDFILE* file, int command, void* data, int size)
{
    sentCommands.push_back(command);
    return realCommand(file, command, data, size);
}

TEST(RUVOFactory, NormalisesOnlyIntegerSubtypes)
{
    BackEnds backEnds;
    ScratchFolder folder;
    Sndfile& binding = *Sndfile::existing();
    realCommand = binding.sf_command;
    struct Case {
        int32_t format;
        bool normalised;
    };
    const Case cases[] = {
        {AudioFileFormat::WAV | AudioFileFormat::PCM_16, true},
        {AudioFileFormat::WAV | AudioFileFormat::PCM_24, true},
        {AudioFileFormat::AIFF | AudioFileFormat::PCM_16, true},
        {AudioFileFormat::FLAC | AudioFileFormat::PCM_24, true},
        {AudioFileFormat::WAV | AudioFileFormat::FLOAT, false},
        {AudioFileFormat::WAV | AudioFileFormat::DOUBLE, false},
        {AudioFileFormat::W64 | AudioFileFormat::FLOAT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = folder / (std::to_string(c.format) + ".audio");
        writeFile(*backEnds.factory, path, c.format);
        AudioFileFormat record;
        record.clear();
        sentCommands.clear();
        binding.sf_command = recordingCommand;
        AudioFileHandle* handle = backEnds.factory->open_read(path, record, RUVO::Factory::Read);
        binding.sf_command = realCommand;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->kind, AudioFileHandle::Sndfile);
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), SFC_SET_NORM_FLOAT),
                  c.normalised ? 1 : 0);
        backEnds.factory->close(handle);
    }
}

TEST(RUVOFactory, InstrumentChunkFillsLoopsOfTheRecord)
{
    BackEnds backEnds;
    ScratchFolder folder;
    struct Case {
        std::string file;
        uint8_t loopCount;
        std::vector<AudioFileLoop> loops; // start, end, count, mode
    };
    const std::vector<int16_t> samples = test::ramp(1, 1000);
    const Case cases[] = {
        {test::makeWav(1, 44100, samples, {{0, 100, 400, 0}, {1, 500, 900, 3}}),
         2,
         // libsndfile counts a loop's end exclusively: one past the file's last frame.
         {{100, 401, 0, AudioFileLoop::Forward, {}}, {500, 901, 3, AudioFileLoop::Alternating, {}}}},
        {test::makeWav(1, 44100, samples, {{2, 10, 20, 1}}),
         1,
         {{10, 21, 1, AudioFileLoop::Backward, {}}}},
        {test::makeAiff(1, 44100, samples, true, 200, 700),
         1,
         {{200, 700, 0, AudioFileLoop::Forward, {}}}},
        {test::makeWav(1, 44100, samples), 0, {}},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const std::string path = folder.write(std::to_string(++serial) + ".audio", c.file);
        AudioFileFormat record;
        record.clear();
        AudioFileHandle* handle = backEnds.factory->open_read(path, record, RUVO::Factory::Read);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(record.frames, 1000);
        ASSERT_EQ(record.loopCount, c.loopCount);
        for (size_t i = 0; i < c.loops.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(record.loopList[i].start, c.loops[i].start);
            EXPECT_EQ(record.loopList[i].end, c.loops[i].end);
            EXPECT_EQ(record.loopList[i].count, c.loops[i].count);
            EXPECT_EQ(record.loopList[i].mode, c.loops[i].mode);
        }
        if (c.loopCount == 0) {
            AudioFileFormat cleared;
            cleared.clear();
            EXPECT_EQ(std::memcmp(&record.baseNote, &cleared.baseNote,
                                  sizeof record - offsetof(AudioFileFormat, baseNote)),
                      0);
        }
        backEnds.factory->close(handle);
    }
}

TEST(RUVOFactory, LoopModesMapOntoTheRecord)
{
    const std::pair<int32_t, uint8_t> cases[] = {
        {800, 0}, {801, 1}, {802, 2}, {803, 3}, {804, 9}, {0, 9}, {-1, 9}};
    for (auto [mode, stored] : cases)
        EXPECT_EQ(RUVO::Factory::loopModeFromSndfile(mode, 9), stored) << mode;
}

class CompressedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::toolAvailable("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
        m4a = folder / "tone.m4a";
        ASSERT_TRUE(test::runTool({"ffmpeg", "-nostdin", "-threads", "1", "-v", "error", "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=0.5:sample_rate=44100", "-ac", "2",
                                   "-c:a", "aac", "-b:a", "128k", m4a}));
    }

    ScratchFolder folder;
    std::string m4a;
};

TEST_F(CompressedFile, OpensThroughTheBundleWhenLibsndfileRefuses)
{
    BackEnds backEnds;
    for (int32_t mode : {int32_t(RUVO::Factory::Read), int32_t(RUVO::Factory::StreamRead)}) {
        AudioFileFormat record;
        record.clear();
        AudioFileHandle* handle = backEnds.factory->open_read(m4a, record, mode);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->kind, AudioFileHandle::RUVO);
        EXPECT_EQ(record.samplerate, 44100);
        EXPECT_EQ(record.channels, 2);
        EXPECT_NEAR(double(record.frames), 22050.0, 2048.0);
        EXPECT_EQ(record.subtype(), AudioFileFormat::FLOAT);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(record.bundleInfo())).find("aac"),
                  std::string::npos);
        EXPECT_TRUE(backEnds.factory->close(handle));
    }
}

TEST_F(CompressedFile, WritesAndAppendsNeverGoToTheBundle)
{
    {
        BackEnds both;
        test::LogCapture log;
        AudioFileFormat record;
        record.clear();
        // Append has bit 0 set like a read: it must still fail rather than
        // open the file read-only and lose the recording.
        EXPECT_EQ(both.factory->open_read(m4a, record, RUVO::Factory::Append), nullptr);
        EXPECT_TRUE(contains(log.errors(), "::OpenHeader() RUVO::Factory::instance().open_read *" +
                                               m4a + "* failed with error: "));
        EXPECT_FALSE(contains(log.infos(), "RUVO: opened"));
    }
    {
        BackEnds bundleOnly(false, true);
        test::LogCapture log;
        for (int32_t mode : {int32_t(RUVO::Factory::Write), int32_t(RUVO::Factory::Append)}) {
            AudioFileFormat record;
            record.clear();
            record.samplerate = 44100;
            record.channels = 1;
            record.format = AudioFileFormat::WAV | AudioFileFormat::PCM_16;
            EXPECT_EQ(bundleOnly.factory->open_read(m4a, record, mode), nullptr);
        }
        const std::vector<std::string> errors = log.errors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(),
                             "libsndfile is not there, currently cannot write through RUVO"),
                  2);
    }
}

TEST_F(CompressedFile, SeeksLandOnTheFrameAsked)
{
    const std::string longer = folder / "long.m4a";
    ASSERT_TRUE(test::runTool({"ffmpeg", "-nostdin", "-threads", "1", "-v", "error", "-f", "lavfi", "-i",
                               "sine=frequency=220:duration=6:sample_rate=44100", "-af",
                               "volume=0.5", "-c:a", "aac", "-b:a", "160k", longer}));
    BackEnds backEnds;
    AudioFileFormat record;
    record.clear();
    AudioFileHandle* handle = backEnds.factory->open_read(longer, record, RUVO::Factory::StreamRead);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->kind, AudioFileHandle::RUVO);
    const int64_t frames = record.frames;
    std::vector<float> whole(static_cast<size_t>(frames));
    ASSERT_EQ(handle->readFloat(whole.data(), frames), frames);
    float past[4];
    EXPECT_EQ(handle->readFloat(past, 4), 0);

    // Backwards near the start, backwards far, forwards a little, forwards
    // far: each read after the seek matches the file read straight through
    // (seeks that jump land a second early and decode up to the frame).
    for (int64_t at : {int64_t(0), int64_t(3000), int64_t(200000), int64_t(150000),
                       int64_t(151000), int64_t(44100), int64_t(250000)}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(handle->seek(at), at);
        std::vector<float> part(4096);
        const int64_t n = handle->readFloat(part.data(), 4096);
        ASSERT_EQ(n, std::min<int64_t>(4096, frames - at));
        double worst = 0;
        for (int64_t i = 0; i < n; ++i)
            worst = std::max(worst, double(std::abs(part[size_t(i)] - whole[size_t(at + i)])));
        EXPECT_LE(worst, 1e-3);
    }
    EXPECT_EQ(handle->seek(frames + 10), -1);

    ASSERT_EQ(handle->seek(1000), 1000);
    int16_t shorts[64];
    ASSERT_EQ(handle->readShort(shorts, 64), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(shorts[i], whole[size_t(1000 + i)] * 32768.0f, 1.0f);
    backEnds.factory->close(handle);
}

TEST(RUVOFactory, FailedOpensLogLibsndfileDiagnostics)
{
    BackEnds backEnds(true, false);
    ScratchFolder folder;
    test::LogCapture log;
    AudioFileFormat record;
    record.clear();
    const std::string text = folder.write("notes.wav", "RIFF this is not audio at all");
    EXPECT_EQ(backEnds.factory->open_read(text, record, RUVO::Factory::Read), nullptr);
    EXPECT_TRUE(contains(log.infos(), "trying to extract some juice out of it from parsing log:"));
    EXPECT_TRUE(contains(log.infos(), std::string(79, '-')));

    record.clear();
    record.samplerate = 44100;
    record.channels = 1;
    record.format = AudioFileFormat::WAV | AudioFileFormat::PCM_16;
    EXPECT_EQ(backEnds.factory->open_read(folder / "missing/out.wav", record, RUVO::Factory::Write),
              nullptr);
    EXPECT_TRUE(contains(log.errors(), "::OpenHeader() RUVO::Factory::instance().open_read *" +
                                           folder / "missing/out.wav" + "* failed with error: "));
}

TEST(RUVOFactory, ClosingNullOrUnopenedHandlesCallsNoBackEnd)
{
    BackEnds backEnds;
    EXPECT_TRUE(backEnds.factory->close(nullptr));
    EXPECT_TRUE(backEnds.factory->close(new AudioFileHandle));
    AudioFileHandle none;
    float buffer[4];
    EXPECT_EQ(none.readFloat(buffer, 4), 0);
    EXPECT_EQ(none.writeFrames(buffer, 4), 0);
    EXPECT_EQ(none.seek(0), -1);
}

TEST(RUVOFactory, LogCallbackWritesErrorAndInformationLines)
{
    test::LogCapture log;
    RUVO::Factory::logCallback("bad", 3);
    RUVO::Factory::logCallback("fine", 0);
    RUVO::Factory::logCallback("chatty", 1);
    RUVO::Factory::logCallback(nullptr, 3);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"RUVO:bad"});
    EXPECT_EQ(log.infos(), std::vector<std::string>{"RUVO:fine"});
}

TEST(RUVOFactory, BundleLoadingNamesWhatIsMissing)
{
    ScratchFolder folder;
    PBundle::setMainFolder(folder.path());
    RUVO::Factory::destroy();
    RUVO::Factory* factory = RUVO::Factory::instance();
    {
        test::LogCapture log;
        EXPECT_FALSE(factory->loadBundle());
        EXPECT_EQ(log.errors(), std::vector<std::string>{"bundleURL failed for RUVO mainBundle"});
    }
    {
        // A library without the entry points: each missing name is logged.
        test::LogCapture log;
        EXPECT_FALSE(factory->loadBundle(Sndfile::kSystemLibrary));
        EXPECT_EQ(log.errors().size(), 9u);
        EXPECT_TRUE(contains(log.errors(), "CFBundleGetFunctionPointerForName failed for Open"));
        EXPECT_TRUE(contains(log.errors(), "CFBundleGetFunctionPointerForName failed for SetLogCallback"));
        EXPECT_FALSE(factory->isBundleLoaded());
    }
    {
        test::LogCapture log;
        folder.write("RUVO.bundle", "not a library");
        EXPECT_FALSE(factory->loadBundle());
        EXPECT_TRUE(contains(log.errors(), "CFBundleCreate failed for RUVO"));
    }
    RUVO::Factory::destroy();
    PBundle::setMainFolder(PBundle::executableFolder());
}

struct RecordingMessenger : UserMessenger {
    std::vector<std::string> shown;
    bool showMessage(const std::string& text, Kind, int, bool force) override
    {
        shown.push_back(text + (force ? " (at once)" : ""));
        return true;
    }
    void showAlert(const std::string&, const std::string&, Kind) override {}
};

TEST(RUVOFactory, StartUpWithoutEitherBackEndSaysSoAndFails)
{
    ScratchFolder folder;
    folder.write("libsndfile.bundle", "not a library either");
    RecordingMessenger messenger;
    UserMessenger* previous = UserMessenger::installed();
    UserMessenger::install(&messenger);
    PBundle::setMainFolder(folder.path());
    RUVO::Factory::destroy();
    EXPECT_FALSE(RUVO::Factory::startUp());
    EXPECT_EQ(messenger.shown, std::vector<std::string>{"RUVO nor libsndfile found!, Please Reinstall Nodlet! (at once)"});
    RUVO::Factory::destroy();
    UserMessenger::install(previous);
    PBundle::setMainFolder(PBundle::executableFolder());
}

TEST(RUVOFactory, StartUpFindsTheBundleAmongTheResources)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "Resources");
    std::filesystem::create_directory_symlink(NODLET_RUVO_BUNDLE, folder / "Resources/RUVO.bundle");
    PBundle::setMainFolder(folder.path());
    RUVO::Factory::destroy();
    EXPECT_TRUE(RUVO::Factory::startUp());
    EXPECT_TRUE(RUVO::Factory::existing()->isBundleLoaded());
    EXPECT_TRUE(RUVO::Factory::existing()->isSndfileLoaded());
    RUVO::Factory::destroy();
    PBundle::setMainFolder(PBundle::executableFolder());
}

} // namespace
} // namespace tarvik
