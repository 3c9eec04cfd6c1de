#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/provider/AudioContextProviderListener.h"
#include "files/provider/AudioDataProviderListener.h"
#include "model/parameters/Parameter.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/SoxFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tarvik::test {
namespace buffer_takes_test {

using B2 = BasicAudioBuffer2;

// Recorded values stay within full scale (sox clips beyond) and exact in
// single precision.
constexpr float kScale = 1.0f / 2048.0f;

// An Ex buffer of n channels whose channel c holds ((c + 1) * 100 + k) *
// kScale at samples k = 0..63, loop range [first, last].
B2& recorded(ModuleBench& bench, uint32_t n, int first, int last, double sizeMs = 5000)
{
    auto& buffer = bench.load(new B2(n, true));
    if (sizeMs != 5000) {
        bench.setParameter(B2::SizeMs, sizeMs);
        bench.runIdle();
    }
    std::vector<Sample> at(64);
    for (size_t k = 0; k < 64; ++k)
        at[k] = static_cast<Sample>(k);
    for (uint32_t c = 0; c < n; ++c) {
        std::vector<Sample> input(64);
        for (size_t k = 0; k < 64; ++k)
            input[k] = static_cast<Sample>(((c + 1) * 100 + k) * kScale);
        bench.setInput(c, input);
    }
    bench.setInput(n + 3, at);
    bench.setInput(n + 2, std::vector<Sample>(64, 1.0));
    bench.runBlocks(1);
    bench.setParameter(B2::OutPoint, last);
    bench.setParameter(B2::InPoint, first);
    return buffer;
}

void save(ModuleBench& bench, const std::string& file)
{
    B2& buffer = static_cast<B2&>(bench.module());
    Parameter* p = buffer.getParameter(B2::File);
    buffer.setParameterString(p, file);
    buffer.fireParameterUpdate(p, true);
    bench.setParameter(B2::Save, 1);
    bench.runIdle();
}

std::vector<std::string> loaded(const ModuleBench& bench)
{
    std::vector<std::string> paths;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::LoadMedia)
            paths.emplace_back(e.longText());
    return paths;
}

SF_INFO header(const std::string& path)
{
    SF_INFO info{};
    Sndfile& sf = *Sndfile::instance();
    if (SNDFILE* file = sf.sf_open(path.c_str(), SFM_READ, &info))
        sf.sf_close(file);
    return info;
}

class BufferTakes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary)); }
    ScratchFolder folder;
    LogCapture log;
};

// A two-channel AIFF take of the loop range, in 32-bit float, read back by
// sox with the recorded samples; it goes to the media pool, and the next
// save takes the next number.
TEST_F(BufferTakes, StereoAiffTakeReadsBackAndTheNextTakeCounts)
{
    ModuleBench bench(44100, 64);
    recorded(bench, 2, 10, 20);
    save(bench, folder / "take.aiff");
    const std::string first = folder / "take_0000.aiff";
    const SF_INFO info = header(first);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 11);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    const std::vector<float> samples = soxSamples(first);
    ASSERT_EQ(samples.size(), 22u);
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(samples[2 * k], (110.0f + k) * kScale) << k;
        EXPECT_EQ(samples[2 * k + 1], (210.0f + k) * kScale) << k;
    }
    EXPECT_EQ(loaded(bench), std::vector<std::string>{first});
    EXPECT_EQ(bench.parameter(B2::Save), 0);
    save(bench, folder / "take.aiff");
    EXPECT_TRUE(std::filesystem::exists(folder / "take_0001.aiff"));
    EXPECT_EQ(static_cast<B2&>(bench.module()).takeCounter(), 2u);
}

// Names: no extension gives .wav; mono takes add the channel; numbering
// continues past takes already on disk, which are never replaced; with
// "Never overwrite files" a taken numbered name gets the time stamp.
TEST_F(BufferTakes, NamesContinuePastFilesOnDiskAndNeverOverwrite)
{
    {
        ModuleBench bench(44100, 64);
        recorded(bench, 1, 0, 3);
        folder.write("take_0000.wav", "an earlier session");
        save(bench, folder / "take");
        EXPECT_EQ(header(folder / "take_0001.wav").frames, 4);
        std::ifstream old(folder / "take_0000.wav");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an earlier session");
    }
    {
        ModuleBench bench(44100, 64);
        recorded(bench, 4, 0, 3);
        for (const char* earlier : {"x_0000_0.wav", "x_0001_0.wav", "x_0002_0.wav"})
            folder.write(earlier, "earlier");
        bench.setParameter(B2::SaveToMono, 1);
        save(bench, folder / "x.wav");
        for (int c = 0; c < 4; ++c) {
            const std::string take = folder / ("x_0003_" + std::to_string(c) + ".wav");
            EXPECT_EQ(header(take).channels, 1) << take;
            const std::vector<float> samples = soxSamples(take);
            ASSERT_EQ(samples.size(), 4u);
            EXPECT_EQ(samples[2], ((c + 1) * 100.0f + 2) * kScale);
        }
        EXPECT_EQ(loaded(bench).size(), 4u);
    }
    {
        ModuleBench bench(44100, 64);
        recorded(bench, 2, 0, 3);
        folder.write("y_0000_1.wav", "keep me");
        bench.setParameter(B2::SaveToMono, 1);
        bench.setParameter(B2::NeverOverwrite, 1);
        save(bench, folder / "y.wav");
        EXPECT_EQ(header(folder / "y_0000_0.wav").frames, 4);
        const std::regex stamped(R"(y_0000_1_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.wav)");
        int stamps = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            stamps += std::regex_match(entry.path().filename().string(), stamped) ? 1 : 0;
        EXPECT_EQ(stamps, 1);
        std::ifstream kept(folder / "y_0000_1.wav");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    }
    {
        // A reopened patch counts from 0 again: the taken name keeps its
        // number and gets the stamp, and the next save goes on counting.
        ModuleBench bench(44100, 64);
        recorded(bench, 1, 0, 3);
        folder.write("z_0000.wav", "keep me too");
        bench.setParameter(B2::NeverOverwrite, 1);
        save(bench, folder / "z.wav");
        const std::vector<std::string> paths = loaded(bench);
        ASSERT_EQ(paths.size(), 1u);
        const std::string leaf = std::filesystem::path(paths[0]).filename().string();
        EXPECT_TRUE(std::regex_match(leaf, std::regex(R"(z_0000_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.wav)"))) << leaf;
        EXPECT_EQ(header(paths[0]).frames, 4);
        EXPECT_FALSE(std::filesystem::exists(folder / "z_0001.wav"));
        save(bench, folder / "z.wav");
        EXPECT_EQ(header(folder / "z_0001.wav").frames, 4);
    }
}

// The loop range decides the frames: In 5 / Out 5 writes samples 5 and 6;
// both at the last sample writes it and the guard after it (sample 0).
// A take that cannot be written is reported, neither counted nor loaded,
// and leaves no file behind.
TEST_F(BufferTakes, LoopRangeFramesAndFailedTakes)
{
    ModuleBench bench(44100, 64);
    B2& buffer = recorded(bench, 1, 5, 5, 1.0);  // 44 frames
    ASSERT_EQ(buffer.sampleCount(), 44u);
    save(bench, folder / "five.wav");
    EXPECT_EQ(soxSamples(folder / "five_0000.wav"), (std::vector<float>{105 * kScale, 106 * kScale}));
    // Positions 44..63 lay outside the buffer; the guard after sample 43
    // repeats sample 0.
    bench.setParameter(B2::OutPoint, 43);
    bench.setParameter(B2::InPoint, 43);
    save(bench, folder / "end.wav");  // the module's second take
    EXPECT_EQ(soxSamples(folder / "end_0001.wav"), (std::vector<float>{143 * kScale, 100 * kScale}));
    const size_t before = loaded(bench).size();

    for (const std::string& bad : {folder / "take.mp3", folder / "missing/take.wav"}) {
        SCOPED_TRACE(bad);
        const uint64_t counter = buffer.takeCounter();
        save(bench, bad);
        EXPECT_EQ(buffer.takeCounter(), counter);
        EXPECT_EQ(loaded(bench).size(), before);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "take_0002.mp3"));
    EXPECT_FALSE(std::filesystem::exists(folder / "take_0002.mp3.partial.mp3"));
    size_t errors = 0;
    for (const InstanceEvent& e : bench.pushedEvents())
        errors += e.kind == InstanceEvent::ErrorMessage ? 1 : 0;
    EXPECT_EQ(errors, 2u);
    EXPECT_TRUE(log.contains("unable to write the take"));
}

struct NoticeCounter : AudioDataProviderListener, AudioContextProviderListener {
    void dataProviderChanged(const AudioDataEvent& event) override { data.push_back(event.kind); }
    void contextProviderChanged(const AudioContextEvent& event) override { cursors.push_back(event.kind); }
    std::vector<int32_t> data, cursors;
};

// The panel hears of recording (a data notice: kinds 0 then 1) and of
// playing (a cursor notice) at most every 50 ms, data first; a block that
// neither plays nor records leaves both cursors at 0.
TEST_F(BufferTakes, WaveViewNoticesAndCursors)
{
    ModuleBench bench(44100, 64);
    B2& buffer = recorded(bench, 1, 0, 99);
    B2::innerAudioDataProvider& provider = *buffer.dataProvider();
    EXPECT_EQ(provider.getNumFrames(), buffer.sampleCount());
    EXPECT_EQ(provider.getChannelData(0)[7], Sample(107 * kScale));
    EXPECT_EQ(provider.getChannelData(1), nullptr);
    NoticeCounter counter;
    static_cast<AudioDataProvider&>(provider).addListener(&counter);
    static_cast<AudioContextProvider&>(provider).addListener(&counter);
    EXPECT_FLOAT_EQ(provider.getCursorPosition(1), 63.0f / static_cast<float>(buffer.sampleCount()));

    bench.setInputConstant(4, 0);  // record gate
    bench.setInputConstant(2, 50);  // play position
    bench.setInputConstant(1, 1);   // play gate
    bench.runBlocks(1);
    EXPECT_FLOAT_EQ(provider.getCursorPosition(0), 50.0f / static_cast<float>(buffer.sampleCount()));
    EXPECT_EQ(provider.getCursorPosition(1), 0.0f);
    ASSERT_EQ(bench.context().guiIdleListeners.size(), 1u);
    GuiIdleListener& idle = *bench.context().guiIdleListeners.front();
    idle.OnIdle(30);
    EXPECT_TRUE(counter.data.empty());
    idle.OnIdle(20);
    EXPECT_EQ(counter.data, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(counter.cursors.empty());
    idle.OnIdle(50);
    EXPECT_EQ(counter.cursors, std::vector<int32_t>{1});
    idle.OnIdle(50);
    EXPECT_EQ(counter.cursors.size(), 1u);

    bench.setInputConstant(1, 0);
    bench.runBlocks(1);
    EXPECT_EQ(provider.getCursorPosition(0), 0.0f);
    EXPECT_EQ(provider.getCursorPosition(1), 0.0f);
    static_cast<AudioDataProvider&>(provider).removeListener(&counter);
    static_cast<AudioContextProvider&>(provider).removeListener(&counter);
}

} // namespace buffer_takes_test
} // namespace tarvik::test
