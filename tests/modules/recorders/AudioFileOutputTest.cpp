/*
 * Checks a multichannel file recorder end to end: known signals go in, takes are recorded block by
 * block, and the files on disk are read back through libsndfile or sox. Rig feeds the inputs and
 * supplies the bench and the recorder, and the fixture attaches the sound library and resets the
 * disk preferences around each test. Most tests set the file options, then give a name, then
 * record, because naming a file already opens it for writing. The rest cover take names,
 * appending, refused names, muting, layout changes, remote naming and allocation in real-time use.
 */
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/stream/Streamer.h"
#include "model/context/InstanceEvent.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioFileOutput.h"
#include "platform/preferences/Settings.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/RecorderRig.h"
#include "support/ScratchFolder.h"
#include "support/SoxFiles.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace audio_file_output_test {

using AFO = AudioFileOutput;

// Frames per processing block; expected file lengths are multiples of it, so a take of 5 blocks is
// 320 frames.
constexpr uint32_t kBlock = 64;

// Input c carries (c + 1) / 8 + k / 4096 at sample k: exact in 16 bits.
std::vector<Sample> ramp(uint32_t c, size_t length)
{
    std::vector<Sample> s(length);
    // The rising part stays below 512 / 4096 = 1 / 8, the distance between two inputs, so no two
    // inputs share a value and swapped channels show up. One step of 1 / 4096 is 8 steps of 16-bit
    // PCM: input 0 at sample 1 is 4104 / 32768. From c = 7 on the values would reach full scale.
    for (size_t k = 0; k < length; ++k)
        s[k] = static_cast<Sample>((c + 1) / 8.0 + static_cast<double>(k % 512) / 4096.0);
    return s;
}

// A recorder of n channels fed by ramps.
struct Rig : RecorderRig {
    explicit Rig(int32_t n, bool offline = true) : RecorderRig(n, offline, kBlock)
    {
        for (int32_t c = 0; c < n; ++c)
            bench.setInput(static_cast<size_t>(c), ramp(static_cast<uint32_t>(c), 4096));
    }
};

// The two preferences outlive a single test, so they are set on both sides: a test that changes
// them neither inherits nor leaves behind another value.
class AudioFileOutputFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
        writeConfigIntValue("DiskIO.preferredFormat", 0);
        writeConfigIntValue("DiskIO.wavex", 1);
    }
    void TearDown() override
    {
        writeConfigIntValue("DiskIO.preferredFormat", 0);
        writeConfigIntValue("DiskIO.wavex", 1);
    }
    ScratchFolder folder;
    LogCapture log;
};

// The names a take is written under, by the three file options.
TEST_F(AudioFileOutputFiles, TakeNamesByOption)
{
    struct Case {
        const char* label;
        int32_t channels;
        bool numbered, multiple, stereo;
        int32_t preferred;
        const char* file;
        std::vector<std::vector<std::string>> takes; // the files of each take
    };
    // An extension in the name wins over the preference, which only fills in a missing one. Take
    // numbers start at 1 with four digits, file indices at 0, and the take number comes first: the
    // second file of take 2 is a_0002_1.wav. Four channels make four mono or two stereo files. The
    // last case has its only dot in the folder part, which must not count as an extension.
    const std::vector<Case> cases = {
        {"plain, aiff by preference", 1, false, false, false, 0, "take", {{"take.aiff"}}},
        {"plain, wav by preference", 1, false, false, false, 1, "take", {{"take.wav"}}},
        {"numbered", 1, true, false, false, 0, "a.aiff", {{"a_0001.aiff"}, {"a_0002.aiff"}, {"a_0003.aiff"}}},
        {"mono files", 4, false, true, false, 0, "a.wav", {{"a_0.wav", "a_1.wav", "a_2.wav", "a_3.wav"}}},
        {"stereo files", 4, false, true, true, 0, "a.wav", {{"a_0.wav", "a_1.wav"}}},
        {"numbered mono files", 2, true, true, false, 0, "a.wav", {{"a_0001_0.wav", "a_0001_1.wav"}, {"a_0002_0.wav", "a_0002_1.wav"}}},
        {"dot in a folder name", 1, false, false, false, 1, "d.x/take", {{"d.x/take.wav"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so that the count of files below sees this case's takes
        // alone.
        ScratchFolder here;
        std::filesystem::create_directories(here / "d.x");
        writeConfigIntValue("DiskIO.preferredFormat", c.preferred);
        Rig rig(c.channels);
        rig.bench.setParameter(AFO::NewFilePerRecord, c.numbered);
        rig.bench.setParameter(AFO::MultipleFiles, c.multiple);
        rig.bench.setParameter(AFO::ChannelsPerFile, c.stereo);
        rig.name(here / c.file);
        size_t files = 0;
        for (const auto& take : c.takes) {
            rig.take(2);
            for (const std::string& f : take)
                EXPECT_TRUE(std::filesystem::exists(here / f)) << f;
            files += take.size();
        }
        // Finding the expected names would not reveal an extra file, so the regular files are
        // counted as well; the numbered mono case must give 2 + 2 = 4. The folder d.x itself is
        // not counted.
        size_t onDisk = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(here.path()))
            onDisk += entry.is_regular_file();
        EXPECT_EQ(onDisk, files);
    }
}

// A take in each format reads back with sox as the inputs were: 16 bits
// exactly (the ramps are exact there), FLAC at "32 bits float" as 24-bit
// PCM, WAV with the extensible header by "DiskIO.wavex".
TEST_F(AudioFileOutputFiles, FormatsReadBackWithSox)
{
    // bitChoice is the value of the bit depth parameter: 0 gives 16 bits, 1 gives 24 bits and 2
    // gives float where the format has it. extensible says that the WAV header must be the
    // extensible one.
    struct Case {
        const char* file;
        int bitChoice;
        int32_t wavex;
        int channels;
        int format, subtype;
        bool extensible;
    };
    // With wavex at 1 a 16-bit stereo WAV keeps the plain header, while 24 bits or a third channel
    // bring the extensible one; at 2 even 16-bit stereo gets it. The upper-case extension must be
    // recognised too.
    const std::vector<Case> cases = {
        {"t.wav", 0, 1, 2, SF_FORMAT_WAV, SF_FORMAT_PCM_16, false},
        {"t24.wav", 1, 1, 2, SF_FORMAT_WAV, SF_FORMAT_PCM_24, true},
        {"tx.wav", 0, 2, 2, SF_FORMAT_WAV, SF_FORMAT_PCM_16, true},
        {"t3.wav", 0, 1, 3, SF_FORMAT_WAV, SF_FORMAT_PCM_16, true},
        {"t.AIF", 2, 1, 2, SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false},
        {"t.flac", 2, 1, 2, SF_FORMAT_FLAC, SF_FORMAT_PCM_24, false},
        {"t.w64", 0, 1, 1, SF_FORMAT_W64, SF_FORMAT_PCM_16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeConfigIntValue("DiskIO.wavex", c.wavex);
        Rig rig(c.channels);
        rig.bench.setParameter(AFO::BitDepth, c.bitChoice);
        rig.name(folder / c.file);
        // Eight blocks are 512 frames, exactly one period of the ramp, so no value repeats within
        // a channel and a lost, doubled or shifted block is noticed.
        rig.take(8);
        SF_INFO info;
        const std::vector<float> read = readWave(folder / c.file, info);
        // libsndfile packs container and sample type into one number, hence the masks. The
        // extensible header has a container code of its own, different from SF_FORMAT_WAV.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.extensible ? SF_FORMAT_WAVEX : c.format);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.subtype);
        EXPECT_EQ(info.channels, c.channels);
        const std::vector<float> sox = soxSamples(folder / c.file);
        // Must stop the test on a mismatch, since the loop below indexes up to this size. Samples
        // are interleaved: in stereo, frame 5 of channel 1 is at index 11 and holds 2 / 8 + 5 /
        // 4096.
        ASSERT_EQ(sox.size(), size_t(8 * kBlock) * c.channels);
        for (size_t k = 0; k < 8 * kBlock; ++k)
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(sox[k * c.channels + ch], static_cast<float>(ramp(ch, 4096)[k])) << k << "/" << ch;
    }
}

// Two takes on one name append; "Never append to files" and a stamped take
// do not; "Never overwrite files" stamps an existing name.
TEST_F(AudioFileOutputFiles, AppendAndNeverOverwrite)
{
    SF_INFO info;
    {
        // This recorder lives in its own scope because a recorder holds its file open for writing;
        // the second one below could not take the same name while it exists.
        Rig rig(1);
        rig.name(folder / "a.wav");
        rig.take(2);
        rig.take(3);
        readWave(folder / "a.wav", info);
        EXPECT_EQ(info.frames, 5 * kBlock);
        // From here a take replaces the file: the 5 blocks recorded so far give way to a single
        // one.
        rig.bench.setParameter(AFO::NeverAppend, 1);
        rig.take(1);
        readWave(folder / "a.wav", info);
        EXPECT_EQ(info.frames, kBlock);
    }
    Rig rig(1);
    rig.bench.setParameter(AFO::NeverOverwrite, 1);
    rig.name(folder / "a.wav");
    rig.take(4);
    readWave(folder / "a.wav", info);
    EXPECT_EQ(info.frames, kBlock) << "the existing file is kept";
    size_t stamped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // The stamp differs from run to run, so only the prefix and the length are compared; the
        // name in the code merely supplies the length of 25 characters. The file a.wav does not
        // match the prefix.
        if (name.rfind("a_", 0) == 0 && name.size() == std::string("a_2026-12-18_07-00-00.wav").size()) {
            ++stamped;
            readWave(entry.path().string(), info);
            EXPECT_EQ(info.frames, 4 * kBlock);
        }
    }
    EXPECT_EQ(stamped, 1u);
}

// Numbered takes continue past takes already on disk instead of replacing
// them.
TEST_F(AudioFileOutputFiles, NumberedTakesNeverReplaceFilesOnDisk)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // recorder looks. It is no valid WAV data, and any rewriting of the file would change it.
    std::ofstream(folder / "a_0001.wav") << "keep";
    Rig rig(1);
    rig.bench.setParameter(AFO::NewFilePerRecord, 1);
    rig.name(folder / "a.wav");
    rig.take(1);
    std::ifstream kept(folder / "a_0001.wav");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(std::filesystem::exists(folder / "a_0002.wav"));
}

// A name another module writes is refused with "No Selection"; an empty
// name or a file that cannot be created leaves "Recording" off.
TEST_F(AudioFileOutputFiles, BusyNamesAndFailures)
{
    // Has to keep its name until the second recorder has been refused, as the refusal depends on
    // the file being open.
    Rig first(1);
    first.name(folder / "busy.wav");
    Parameter* recording = first.recorder->getParameter(AFO::Recording);
    // getState tells whether the parameter can be used, not whether it is on. Naming the file is
    // enough to open it; no take has been started yet.
    EXPECT_TRUE(recording->getState());
    EXPECT_TRUE(Streamer::instance()->isFileOpenedInWrite(folder / "busy.wav"));

    Rig second(1);
    second.name(folder / "busy.wav");
    EXPECT_EQ(textOf(*second.recorder, AFO::File), "No Selection");
    EXPECT_FALSE(second.recorder->getParameter(AFO::Recording)->getState());
    // The loop below would pass without any message at all, so the count is asserted first.
    ASSERT_EQ(errorMessages(second.bench), 1u);
    for (const InstanceEvent& e : second.bench.pushedEvents())
        if (e.kind == InstanceEvent::ErrorMessage) {
            EXPECT_EQ(e.longText(), "File is already opened for writing");
        }

    Rig empty(1);
    empty.bench.setParameter(AFO::Recording, 1);
    EXPECT_EQ(empty.bench.parameter(AFO::Recording), 0);
    EXPECT_FALSE(empty.recorder->isRecording());

    Rig nowhere(1);
    // The folder "missing" is never created, so opening the file fails, and this is reported by
    // exactly one message.
    nowhere.name(folder / "missing/x.wav");
    nowhere.bench.setParameter(AFO::Recording, 1);
    EXPECT_FALSE(nowhere.recorder->isRecording());
    EXPECT_EQ(nowhere.bench.parameter(AFO::Recording), 0);
    EXPECT_EQ(errorMessages(nowhere.bench), 1u);
    first.name("");
}

// Recording state, the rec badge, mute, and clipping of fixed-point takes.
TEST_F(AudioFileOutputFiles, RecordingStateMuteAndClipping)
{
    Rig rig(1);
    // Replaces the ramp by a level beyond full scale. Scaled to 16 bits, 1.5 is 49152, which would
    // wrap to -16384 if it were not limited to 32767.
    rig.bench.setInput(0, std::vector<Sample>(4096, Sample(1.5)));
    rig.name(folder / "c.wav");
    rig.bench.setParameter(AFO::Recording, 1);
    EXPECT_TRUE(rig.recorder->isRecording());
    // These settings decide how the open file is laid out or named, so they are locked during a
    // take; the file name is usable again once it ends.
    for (int id : {AFO::BitDepth, AFO::File, AFO::MultipleFiles, AFO::ChannelsPerFile})
        EXPECT_FALSE(rig.recorder->getParameter(id)->getState()) << id;
    rig.run(2);
    // Muted blocks are left out of the take rather than written as silence: of 2 + 3 blocks only
    // the first 2, or 128 frames, are counted and found in the file.
    rig.recorder->setProcessingMode(Nodlet::ModeMute, false);
    rig.run(3);
    rig.recorder->setProcessingMode(Nodlet::ModeProcess, false);
    EXPECT_EQ(rig.recorder->framesRecorded(), 2 * kBlock);
    rig.bench.setParameter(AFO::Recording, 0);
    EXPECT_FALSE(rig.recorder->isRecording());
    EXPECT_TRUE(rig.recorder->getParameter(AFO::File)->getState());
    const std::vector<float> sox = soxSamples(folder / "c.wav");
    ASSERT_EQ(sox.size(), 2 * kBlock);
    EXPECT_FLOAT_EQ(sox[5], 32767.0f / 32768.0f);
}

// A layout change during a take waits for its end: the take's files stay
// open and keep receiving blocks.
TEST_F(AudioFileOutputFiles, LayoutChangeWaitsForTheTakesEnd)
{
    Rig rig(2);
    rig.name(folder / "l.wav");
    rig.bench.setParameter(AFO::Recording, 1);
    rig.run(2);
    // Asks for one file per channel, which would make two files. The count stays at 1 until the
    // take stops and only then becomes 2, so all four blocks end up in the one stereo file.
    rig.bench.setParameter(AFO::MultipleFiles, 1);
    EXPECT_EQ(rig.recorder->fileCount(), 1u);
    EXPECT_TRUE(rig.recorder->isRecording());
    rig.run(2);
    rig.bench.setParameter(AFO::Recording, 0);
    EXPECT_EQ(rig.recorder->fileCount(), 2u);
    SF_INFO info;
    readWave(folder / "l.wav", info);
    EXPECT_EQ(info.frames, 4 * kBlock);
    EXPECT_EQ(info.channels, 2);
}

// "filename_set" takes a plain name into the user's recordings folder and
// refuses anything else; "File" is not a remote parameter.
TEST_F(AudioFileOutputFiles, RemoteNamesStayInTheRecordingsFolder)
{
    ScratchFolder home;
    // Declared after home, so it is destroyed first, while the folder still exists.
    DataHome data(home.path());
    Rig rig(1);
    auto send = [&](const std::string& name) {
        rig.recorder->oscMessage("/Rec/filename_set", {OSCArgument{OSCArgument::String, 0, 0, name}});
    };
    send("take.wav");
    const std::string inFolder = home / "Tarvik/Nodlet/Recordings/take.wav";
    EXPECT_EQ(textOf(*rig.recorder, AFO::File), inFolder);
    // A parent path, an absolute path, a subfolder, a bare parent and an empty name: each must
    // leave the name accepted before in place.
    for (const char* refused : {"../take.wav", "/tmp/take.wav", "sub/take.wav", "..", ""}) {
        send(refused);
        EXPECT_EQ(textOf(*rig.recorder, AFO::File), inFolder) << refused;
    }
    std::vector<Parameter*> remote;
    rig.recorder->getRemoteParameters(remote);
    for (Parameter* p : remote)
        EXPECT_NE(p->getId(), AFO::File);
    std::vector<std::string> methods;
    rig.recorder->getOSCMethods(methods);
    // Relies on the recorder listing this method last; another one added behind it breaks the
    // check.
    EXPECT_EQ(methods.back(), "filename_set");
    std::string help;
    EXPECT_TRUE(rig.recorder->getOSCMethodHelp("filename_set", help));
    EXPECT_EQ(help, "Set the filename for recording:\n[string]");
}

// The display shows the elapsed time once per second; the per-block write
// in real-time operation allocates nothing.
TEST_F(AudioFileOutputFiles, DisplayAndNoAllocationPerBlock)
{
    Rig rig(2, false);
    rig.name(folder / "rt.wav");
    rig.bench.setParameter(AFO::Recording, 1);
    // The first block runs before counting starts, so whatever it sets up once is not held against
    // the later ones.
    rig.run(1);
    uint64_t allocations = 0;
    for (int b = 0; b < 700; ++b) {
        rig.bench.runBlocks(1);
        // Only the recorder's own tick lies between the two readings; the bench's work in
        // runBlocks may allocate. With the block before the loop there are 701 blocks or 44864
        // frames, which at 44100 Hz is just over one second, as the display must show.
        const uint64_t before = AllocationGuard::allocations();
        {
            AllocationGuard guard;
            rig.recorder->clockTick(rig.bench.stamp(), 0);
        }
        allocations += AllocationGuard::allocations() - before;
    }
    EXPECT_EQ(allocations, 0u);
    rig.bench.runIdle();
    EXPECT_EQ(textOf(*rig.recorder, AFO::ElapsedTime), "00:00:01");
    rig.bench.setParameter(AFO::Recording, 0);
}

} // namespace audio_file_output_test
} // namespace tarvik::test
