#include "files/provider/AudioContextProviderListener.h"
#include "util/SyncInfo.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/loopers/AudioRegionStreamer.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/players/PlayerFiles.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::test {
namespace audio_file_looper2_test {

using L2 = AudioFileLooper2;

// A looper on a bench of 64-frame blocks at 44.1 kHz, with a pool of its own.
struct Looper2Rig {
    explicit Looper2Rig(int32_t block = 64) : bench(44100, block) { looper = &bench.load(new L2()); }
    void choose(const std::string& name) { chooseText(bench, L2::AudioFile, name); }
    PooledWavFiles files;
    ModuleBench bench;
    L2* looper;
};

// frames + 1 samples: the pool reads a file without loop information as the
// loop 0 .. frames (its last frame is the Out Point).
std::vector<float> ramp(size_t frames, float scale = 1.0f / 65536.0f)
{
    std::vector<float> v(frames + 1);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 65536) * scale;
    return v;
}

using Region = std::tuple<int32_t, double, double>; // kind, start, length

std::vector<Region> regionsOf(const L2& looper)
{
    std::vector<Region> out;
    for (const BarRegion& r : looper.layout().regions())
        out.emplace_back(r.kind, r.start, r.length);
    return out;
}

// A 4-beat 4/4 loop of 88200 frames at 120 BPM runs free at the file's own
// speed as one region of 4 quarter notes; "Orig.BPM" 60 makes it 2 beats;
// halving the loop halves the beats.
TEST(AudioFileLooper2, FreeLoopPlaysAtItsOwnSpeed)
{
    Looper2Rig rig;
    const std::vector<float> file = ramp(88200);
    rig.choose(rig.files.add("loop.wav", {file}));
    EXPECT_EQ(rig.bench.parameterInt(L2::OutPoint), 88200);
    rig.bench.setParameter(L2::NumberOfBeats, 4);
    rig.bench.setParameter(L2::Interpolation, 2);
    rig.bench.runBlocks(88200 / 64 + 40);
    EXPECT_EQ(regionsOf(*rig.looper), (std::vector<Region>{{BarRegion::kAudio, 0.0, 4.0}}));
    const auto& left = rig.bench.output(0);
    const auto& right = rig.bench.output(1);
    // Past the fade-in from silence every output frame is the file's frame,
    // up to the block that wraps (and fades out towards the wrap).
    for (size_t i = 2000; i < 88192; ++i) {
        ASSERT_NEAR(left[i], file[i], 1e-6) << i;
        ASSERT_EQ(right[i], left[i]) << "a mono file plays the same on both outputs";
    }
    // The loop comes round at frame 88200 and starts over with a fade-in.
    EXPECT_NEAR(left[88200 + 2000], file[2000], 1e-6);

    rig.bench.setParameter(L2::OrigBPM, 60);
    EXPECT_DOUBLE_EQ(rig.bench.parameter(L2::NumberOfBeats), 2.0);
    rig.bench.setParameter(L2::OrigBPM, 120);
    EXPECT_DOUBLE_EQ(rig.bench.parameter(L2::NumberOfBeats), 4.0);
    rig.bench.setParameter(L2::OutPoint, 44100);
    EXPECT_DOUBLE_EQ(rig.bench.parameter(L2::NumberOfBeats), 2.0);
    EXPECT_EQ(rig.looper->editInfo().outPoint, 44100);
    rig.bench.runBlocks(1);
    EXPECT_EQ(regionsOf(*rig.looper), (std::vector<Region>{{BarRegion::kAudio, 0.0, 2.0}}));
}

// The play cursor for wave views: the streamer's read position as a
// fraction of the file, reported to listeners at most every 50 ms when it
// moved.
TEST(AudioFileLooper2, PlayCursorFollowsTheReadPosition)
{
    struct Cursors : AudioContextProviderListener {
        void contextProviderChanged(const AudioContextEvent& e) override { kinds.push_back(e.kind); }
        std::vector<int32_t> kinds;
    } cursors;
    Looper2Rig rig;
    rig.looper->addListener(&cursors);
    EXPECT_EQ(rig.looper->getNumCursors(), 1);
    EXPECT_EQ(rig.looper->getCursorPosition(0), 0.0f);
    rig.choose(rig.files.add("c.wav", {ramp(44100)}));
    rig.bench.runBlocks(100); // 6400 frames at the file's own speed
    rig.looper->OnIdle(30.0);
    EXPECT_TRUE(cursors.kinds.empty());
    rig.looper->OnIdle(30.0);
    EXPECT_EQ(cursors.kinds, std::vector<int32_t>{AudioContextEvent::CursorsMoved});
    const float at = rig.looper->getCursorPosition(0);
    EXPECT_NEAR(at, rig.looper->streamer()->readPosition() / 44101.0, 1e-6);
    EXPECT_GT(at, 0.0f);
    EXPECT_LT(at, 6400.0f / 44101.0f);
    rig.looper->OnIdle(60.0); // not moved since it was read
    EXPECT_EQ(cursors.kinds.size(), 1u);
    rig.looper->removeListener(&cursors);
}

// Following a transport with "Trunc-n-Mute", a 3/4 loop of two bars is
// padded to 4/4 bars and cut to 2/4 bars; while the transport stops the
// outputs are silent and the loop position holds; without a source it runs.
TEST(AudioFileLooper2, BarsFollowTheTransportMeter)
{
    Looper2Rig rig;
    rig.choose(rig.files.add("waltz.wav", {std::vector<float>(66151, 0.25f)}));
    rig.bench.setParameter(L2::TimeSigNum, 2); // 3/4
    rig.bench.setParameter(L2::NumberOfBeats, 6);
    rig.bench.runBlocks(2);
    EXPECT_EQ(regionsOf(*rig.looper), (std::vector<Region>{{BarRegion::kAudio, 0.0, 6.0}}));
    const double freePosition = rig.looper->loopPosition();
    EXPECT_GT(freePosition, 0.0);

    constexpr int32_t A = BarRegion::kAudio, S = BarRegion::kSilence;
    struct Case {
        int32_t numerator;
        std::vector<Region> expected;
    };
    const Case cases[] = {
        {4, {{A, 0, 3}, {S, 3, 1}, {A, 4, 3}, {S, 7, 1}}},
        {2, {{A, 0, 2}, {A, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numerator);
        FollowedTransport transport(*rig.looper);
        SyncInfo& info = transport.getSourceSyncInfo();
        info.timeSigNumerator = c.numerator;
        info.prepare(64, 44100, "transport");
        transport.connectListeners();
        rig.bench.runBlocks(1); // the block that sees the meter lays it out
        EXPECT_EQ(regionsOf(*rig.looper), c.expected);
        // Each audio region starts at the beginning of its bar.
        EXPECT_EQ(rig.looper->layout()[0].firstFrame, 0.0);
        EXPECT_EQ(rig.looper->layout().regions().back().kind == A ? rig.looper->layout().regions().back().firstFrame
                                                                     : rig.looper->layout()[2].firstFrame,
                  33075.0);
        rig.bench.clearOutputs();
        rig.bench.runBlocks(20);
        EXPECT_NE(rig.bench.output(0)[1000], 0.0);
        const double running = rig.looper->loopPosition();
        transport.set(120, false);
        info.prepare(64, 44100, "transport");
        transport.connectListeners();
        rig.bench.clearOutputs();
        rig.bench.runBlocks(4);
        EXPECT_EQ(rig.looper->loopPosition(), running);
        for (const Sample s : rig.bench.output(0))
            ASSERT_EQ(s, 0.0);
    }
    // No source again: free running.
    rig.bench.runBlocks(1);
    const double before = rig.looper->loopPosition();
    rig.bench.runBlocks(2);
    EXPECT_GT(rig.looper->loopPosition(), before);
    EXPECT_EQ(regionsOf(*rig.looper), (std::vector<Region>{{BarRegion::kAudio, 0.0, 6.0}}));
}

// Switching files brings each file's own settings back, and the In/Out
// maxima follow the file's length; "Pitch Shift" and "Stretch Grain Size"
// are enabled exactly with a stretch type.
TEST(AudioFileLooper2, FileSwitchRestoresThatFilesSettings)
{
    Looper2Rig rig;
    const std::string a = rig.files.add("a.wav", {std::vector<float>(10001, 0.5f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(5001, 0.25f), std::vector<float>(5001, -0.25f)});
    auto enabled = [&](int id) { return rig.looper->getParameter(id)->getState(); };
    EXPECT_FALSE(enabled(L2::PitchShift));
    EXPECT_FALSE(enabled(L2::StretchGrainSize));
    rig.choose(a);
    EXPECT_EQ(rig.looper->getParameter(L2::OutPoint)->getUserMax(), 10000.0);
    EXPECT_EQ(rig.looper->getParameter(L2::InPoint)->getUserMax(), 9999.0);
    const std::vector<std::pair<int, double>> settings = {
        {L2::FileAmplitude, 0.5}, {L2::Interpolation, 1},  {L2::TimeSigNum, 6},       {L2::TimeSigDenom, 3},
        {L2::OrigBPM, 90},        {L2::NumberOfBeats, 14}, {L2::InPoint, 100},        {L2::OutPoint, 9000},
        {L2::MeterAdaptation, 0}, {L2::StretchType, 1},    {L2::StretchGrainSize, 1000}, {L2::PitchShift, -700},
    };
    for (const auto& [id, value] : settings)
        rig.bench.setParameter(id, value);
    const double beats = rig.bench.parameter(L2::NumberOfBeats);
    EXPECT_TRUE(enabled(L2::PitchShift));
    EXPECT_TRUE(enabled(L2::StretchGrainSize));
    rig.bench.runBlocks(2);

    rig.choose(b);
    EXPECT_EQ(rig.looper->getParameter(L2::OutPoint)->getUserMax(), 5000.0);
    EXPECT_EQ(rig.looper->getParameter(L2::InPoint)->getUserMax(), 4999.0);
    EXPECT_EQ(rig.bench.parameterInt(L2::InPoint), 0);
    EXPECT_EQ(rig.bench.parameterInt(L2::OutPoint), 5000);
    EXPECT_EQ(rig.bench.parameter(L2::FileAmplitude), 1.0);
    EXPECT_EQ(rig.bench.parameter(L2::StretchType), 0.0);
    EXPECT_FALSE(enabled(L2::PitchShift));
    rig.bench.runBlocks(4);
    const auto& left = rig.bench.output(0);
    const auto& right = rig.bench.output(1);
    EXPECT_GT(left.back(), 0.1); // a stereo file keeps its channels apart
    EXPECT_LT(right.back(), -0.1);

    rig.choose(a);
    EXPECT_EQ(rig.looper->getParameter(L2::OutPoint)->getUserMax(), 10000.0);
    for (const auto& [id, value] : settings) {
        SCOPED_TRACE(id);
        EXPECT_DOUBLE_EQ(rig.bench.parameter(id), id == L2::NumberOfBeats ? beats : value);
    }
    EXPECT_TRUE(enabled(L2::PitchShift));
    FileLoopInfo stored;
    ASSERT_TRUE(rig.looper->fileLoopInfo(a, stored));
    EXPECT_EQ(std::tie(stored.timeSigNumerator, stored.timeSigDenominator, stored.inPoint, stored.outPoint),
              std::make_tuple(7, 8, 100, 9000));
    EXPECT_EQ(stored.stretchType, 1);
    EXPECT_EQ(rig.looper->editInfo(), stored);

    // None silences the outputs and gives every pool reference back.
    rig.choose(L2::kNone);
    rig.bench.clearOutputs();
    rig.bench.runBlocks(2);
    for (const Sample s : rig.bench.output(0))
        ASSERT_EQ(s, 0.0);
    EXPECT_EQ(rig.looper->currentFile(), nullptr);
    EXPECT_EQ(rig.files.pool->getRefCount(rig.files.folder / "a.wav"), 0);
    EXPECT_EQ(rig.files.pool->getRefCount(rig.files.folder / "b.wav"), 0);
}

// Loop points outside the file are logged and kept inside it, never read
// from outside its samples.
TEST(AudioFileLooper2, LoopPointsOutOfBoundAreKeptInTheFile)
{
    LogCapture log;
    Looper2Rig rig;
    rig.choose(rig.files.add("short.wav", {std::vector<float>(1001, 0.5f)}));
    Parameter* out = rig.looper->getParameter(L2::OutPoint);
    out->setValue(2000000000);
    rig.looper->parameterChanged(L2::OutPoint, out);
    EXPECT_TRUE(log.contains("10 out of bound [0;2000000000] :1000"));
    EXPECT_EQ(rig.bench.parameterInt(L2::OutPoint), 1000);
    EXPECT_EQ(rig.looper->editInfo().outPoint, 1000);
    Parameter* in = rig.looper->getParameter(L2::InPoint);
    in->setValue(-50);
    rig.looper->parameterChanged(L2::InPoint, in);
    EXPECT_EQ(rig.looper->editInfo().inPoint, 0);
    rig.bench.runBlocks(40);
    const auto& left = rig.bench.output(0);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_GE(left[i], 0.0) << i;
        ASSERT_LE(left[i], 0.5) << i; // only the file's samples, faded at the wraps
    }
    EXPECT_NEAR(left[1500], 0.5, 1e-3);
}

// Points at the top of the 32-bit range, under a range maximum past it (as
// OSC can set): the loop keeps its order and length and the beats stay
// finite.
TEST(AudioFileLooper2, LoopPointsAtTheTopOfTheRangeKeepTheirOrder)
{
    LogCapture log;
    Looper2Rig rig;
    rig.choose(rig.files.add("short.wav", {std::vector<float>(1001, 0.5f)}));
    Parameter* in = rig.looper->getParameter(L2::InPoint);
    Parameter* out = rig.looper->getParameter(L2::OutPoint);
    for (Parameter* p : {in, out}) {
        p->setMax(4294967296.0);
        p->setUserMax(4294967296.0);
    }
    struct Case {
        int inPoint, outPoint;
        int32_t wantIn, wantOut;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX - 1, INT32_MAX},
        {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX - 1, INT32_MAX},
        {0, INT32_MAX, 0, INT32_MAX},
        {INT32_MAX, 0, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inPoint);
        in->setValue(c.inPoint);
        out->setValue(c.outPoint);
        rig.looper->parameterChanged(L2::OutPoint, out);
        const FileLoopInfo info = rig.looper->editInfo();
        EXPECT_EQ(info.inPoint, c.wantIn);
        EXPECT_EQ(info.outPoint, c.wantOut);
        EXPECT_TRUE(std::isfinite(info.numBeats));
        EXPECT_GT(info.numBeats, 0.0);
    }
}

// The file loop map is saved as "FileLoopInfos", three files in name
// order, and a patch's text is read back checked: bad items are logged and
// loop points kept inside their file.
TEST(AudioFileLooper2, LoopInfosAreSavedAndLoadedChecked)
{
    LogCapture log;
    Looper2Rig rig;
    const std::string c = rig.files.add("c.wav", {std::vector<float>(3001, 0.1f)});
    const std::string a = rig.files.add("a.wav", {std::vector<float>(1001, 0.1f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(2001, 0.1f)});
    rig.choose(b);
    rig.bench.setParameter(L2::OutPoint, 1500);
    rig.looper->preSave();
    const std::string saved = rig.looper->getProperty(L2::kLoopInfosKey);
    // The pool guesses the beats of files without loop information from
    // their length at 120 BPM; moving Out scales them.
    EXPECT_EQ(saved, "a.wav;1;5;4;4;0.0453968;120;0;1000;1;0;0;800;\n"
                     "b.wav;1;5;4;4;0.0680612;120;0;1500;1;0;0;800;\n"
                     "c.wav;1;5;4;4;0.1361;120;0;3000;1;0;0;800;\n");

    rig.looper->setProperty(L2::kLoopInfosKey, "b.wav;0.5;2;3;4;3;100;500;999999;0;1;50;;\n"
                                               "a.wav;wrong;\n");
    rig.looper->postLoad();
    EXPECT_TRUE(log.contains("AudioFileLooper2::postLoad()fileamp decoding"));
    EXPECT_TRUE(log.contains("AudioFileLooper2::postLoad()stretch0 decoding"));
    EXPECT_TRUE(log.contains("loop points out of bound"));
    // b is selected: its record is the working one.
    const FileLoopInfo edit = rig.looper->editInfo();
    EXPECT_EQ(std::tie(edit.inPoint, edit.outPoint), std::make_tuple(500, 2000));
    EXPECT_EQ(edit.grainSize, 800.0f);
    EXPECT_EQ(rig.bench.parameterInt(L2::OutPoint), 2000);
    EXPECT_EQ(rig.bench.parameter(L2::TimeSigNum), 2.0);
    EXPECT_EQ(rig.bench.parameter(L2::FileAmplitude), 0.5);
    FileLoopInfo stored;
    ASSERT_TRUE(rig.looper->fileLoopInfo(a, stored));
    EXPECT_EQ(stored.fileAmplitude, 0.0f);
    rig.bench.runBlocks(4);
}

// Every edit is laid out by the next block, which plays it at once: In,
// Out, beats, meter, a file switch and a transport meter change each give a
// block with sound (the loop has sound everywhere) and the new layout.
TEST(AudioFileLooper2, EditsPlayInTheirFirstBlock)
{
    Looper2Rig rig;
    const std::string a = rig.files.add("a.wav", {std::vector<float>(44101, 0.5f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(30001, -0.5f)});
    rig.choose(a);
    rig.bench.setParameter(L2::MeterAdaptation, 0);
    rig.bench.runBlocks(50);
    auto heard = [&] {
        Sample peak = 0;
        for (const Sample s : rig.bench.output(0))
            peak = std::max(peak, std::abs(s));
        return peak;
    };
    auto first = [&] { return rig.looper->layout()[0]; };
    struct Edit {
        const char* what;
        std::function<void()> apply;
        std::function<bool()> laidOut;
    };
    const Edit edits[] = {
        {"In", [&] { rig.bench.setParameter(L2::InPoint, 1000); }, [&] { return first().firstFrame == 1000; }},
        {"Out", [&] { rig.bench.setParameter(L2::OutPoint, 40000); }, [&] { return first().endFrame == 40000; }},
        {"beats", [&] { rig.bench.setParameter(L2::NumberOfBeats, 3); }, [&] { return first().length == 3.0; }},
        {"meter", [&] { rig.bench.setParameter(L2::TimeSigDenom, 3); }, [&] { return first().length == 1.5; }},
        {"file", [&] { rig.choose(b); }, [&] { return first().endFrame == 30000; }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.apply();
        rig.bench.clearOutputs();
        rig.bench.runBlocks(1);
        EXPECT_TRUE(e.laidOut());
        EXPECT_GT(heard(), 0.1);
    }

    // Following a transport: its meter change is laid out by the block that
    // sees it.
    rig.bench.setParameter(L2::MeterAdaptation, 1);
    rig.bench.setParameter(L2::TimeSigDenom, 2);
    rig.bench.setParameter(L2::NumberOfBeats, 8); // two 4/4 bars
    FollowedTransport transport(*rig.looper);
    SyncInfo& info = transport.getSourceSyncInfo();
    info.prepare(64, 44100, "transport");
    transport.connectListeners();
    rig.bench.runBlocks(20);
    EXPECT_EQ(rig.looper->layout().totalLength(), 8.0);
    info.timeSigNumerator = 3;
    info.prepare(64, 44100, "transport");
    transport.connectListeners();
    rig.bench.clearOutputs();
    rig.bench.runBlocks(1);
    EXPECT_EQ(first().length, 3.0); // 4/4 bars cut to the transport's 3/4
    EXPECT_EQ(rig.looper->layout().totalLength(), 6.0);
    EXPECT_GT(heard(), 0.1);
}

// New DSP settings in the middle of the fade-in end the fade: the loop goes
// on at its full gain, not at the level the fade had reached.
TEST(AudioFileLooper2, SettingsChangeDuringTheFadeEndsItAtTheFullGain)
{
    Looper2Rig rig;
    rig.choose(rig.files.add("flat.wav", {std::vector<float>(44101, 0.5f)}));
    rig.bench.runBlocks(1); // 64 of the fade's 256 samples
    ASSERT_LT(std::abs(rig.bench.output(0).back()), 0.2);
    rig.bench.changeSettings(48000, 64);
    rig.bench.clearOutputs();
    rig.bench.runBlocks(40);
    // The new streamer starts its reading softly; past that the file plays
    // as it is.
    const auto& left = rig.bench.output(0);
    for (size_t i = 2000; i < left.size(); ++i)
        ASSERT_NEAR(left[i], 0.5, 1e-6) << i;
}

// No block allocates: file switches, loop and meter edits, stretch
// settings and transport changes included.
TEST(AudioFileLooper2, BlocksAllocateNothing)
{
    Looper2Rig rig;
    const std::string a = rig.files.add("a.wav", {std::vector<float>(20001, 0.5f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(7001, 0.5f), std::vector<float>(7001, 0.5f)});
    rig.choose(a);
    rig.bench.runBlocks(3);
    FollowedTransport transport(*rig.looper);
    SyncInfo& info = transport.getSourceSyncInfo();
    for (int round = 0; round < 6; ++round) {
        rig.choose(round % 2 ? a : b);
        rig.bench.runBlocks(2);
        rig.bench.setParameter(L2::TimeSigNum, 2 + round % 3);
        rig.bench.setParameter(L2::StretchType, round % 2);
        rig.bench.setParameter(L2::OutPoint, 3000 + 100 * round);
        rig.bench.runBlocks(2);
        info.timeSigNumerator = 2 + round;
        info.playing = round % 3 != 2;
        info.ppqPos += 1.0;
        info.prepare(64, 44100, "transport");
        transport.connectListeners();
        rig.bench.runBlocks(2);
        info.timeSigNumerator = 3;
        info.prepare(64, 44100, "transport");
        rig.bench.runBlocks(1);
        rig.bench.setParameter(L2::InPoint, 10 * round);
        rig.bench.setParameter(L2::NumberOfBeats, 1 + round);
        rig.bench.runBlocks(2);
    }
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
    EXPECT_EQ(rig.bench.processingFrees(), 0u);
}

} // namespace audio_file_looper2_test
} // namespace tarvik::test
