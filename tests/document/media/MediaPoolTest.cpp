#include "document/ProgressListener.h"
#include "document/media/MediaPool.h"
#include "engine/services/MediaFiles.h"
#include "files/HeaderBuilder.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "files/midi/MIDIFile.h"
#include "files/midi/SMFBytes.h"
#include "files/pvoc/PVOCBytes.h"
#include "files/pvoc/PVOCFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tarvik {
namespace {

using test::ScratchFolder;

struct Told {
    std::string what, path, name;
    int32_t kind;
    bool operator==(const Told&) const = default;
};

class RecordingUser : public MediaPoolUser {
public:
    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override
    {
        told.push_back({"added", path, name, kind});
    }
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override
    {
        told.push_back({"removed", path, name, kind});
    }
    std::vector<Told> told;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class MediaPoolTest : public ::testing::Test {
protected:
    MediaPoolTest()
    {
        RUVO::Factory::destroy();
        RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary);
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    ~MediaPoolTest() override
    {
        MediaPool::destroy();
        RUVO::Factory::destroy();
    }

    std::string wav(const std::string& relative, int frames = 100, const std::string& chunks = {})
    {
        return folder.write(relative, test::makeWav(1, 44100, test::ramp(1, frames), {}, chunks));
    }

    ScratchFolder folder;
    MediaPool* pool = nullptr;
};

TEST_F(MediaPoolTest, SameFileNamesGetNumberedNamesInLoadOrder)
{
    const std::string a = wav("a/kick.wav"), b = wav("b/kick.wav"), c = wav("c/kick.wav");
    ASSERT_EQ(pool->loadFile(a), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(b), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(c), MediaPool::Loaded);
    EXPECT_EQ(pool->makeUniqueName(a), "kick.wav");
    EXPECT_EQ(pool->makeUniqueName(b), "kick.wav_1");
    EXPECT_EQ(pool->makeUniqueName(c), "kick.wav_2");
    EXPECT_EQ(pool->findFileByName("kick.wav_2"), pool->snapshot().findPath(c)->file.get());

    // A freed plain name goes to the next file of that name.
    ASSERT_TRUE(pool->removeFile(a));
    const std::string d = wav("d/kick.wav");
    ASSERT_EQ(pool->loadFile(d), MediaPool::Loaded);
    EXPECT_EQ(pool->makeUniqueName(d), "kick.wav");
    EXPECT_EQ(pool->makeUniqueName(b), "kick.wav_1");
    std::vector<std::string> paths;
    pool->getFileNames(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{b, c, d}));
    EXPECT_EQ(MediaFile::poolName(c), "kick.wav_2");
}

TEST_F(MediaPoolTest, UsersHearOfFilesOfTheirKindAndHeldFilesStay)
{
    RecordingUser audioUser, pvocUser;
    pool->addUser(MediaPool::Audio, &audioUser);
    pool->addUser(MediaPool::PVOC, &pvocUser);
    const std::string kick = wav("kick.wav");
    const std::string analysis = folder.write("freeze.pv", test::PVOCBytes(16, 2).bytes());
    ASSERT_EQ(pool->loadFile(kick), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(analysis), MediaPool::Loaded);
    EXPECT_EQ(audioUser.told, (std::vector<Told>{{"added", kick, "kick.wav", 0}}));
    EXPECT_EQ(pvocUser.told, (std::vector<Told>{{"added", analysis, "freeze.pv", 2}}));
    ASSERT_NE(pool->snapshot().findPath(analysis)->pvoc(), nullptr);

    EXPECT_EQ(pool->loadFile(kick), MediaPool::AlreadyPooled);
    EXPECT_EQ(audioUser.told.size(), 1u);

    ASSERT_TRUE(pool->addRef(kick));
    EXPECT_EQ(pool->getRefCount(kick), 1);
    EXPECT_FALSE(pool->removeFile(kick));
    EXPECT_EQ(pool->snapshot().list(MediaPool::Audio).size(), 1u);
    EXPECT_EQ(pool->makeUniqueName(kick), "kick.wav");
    EXPECT_EQ(audioUser.told.size(), 1u);

    ASSERT_TRUE(pool->removeRef(kick));
    ASSERT_TRUE(pool->removeRef(kick));  // never below 0
    EXPECT_EQ(pool->getRefCount(kick), 0);
    EXPECT_TRUE(pool->removeFile(kick));
    EXPECT_EQ(audioUser.told.back(), (Told{"removed", kick, "kick.wav", 0}));
    EXPECT_EQ(pool->getRefCount(kick), -1);
    EXPECT_FALSE(pool->removeFile(kick));
    EXPECT_EQ(pvocUser.told.size(), 1u);

    test::LogCapture log;
    EXPECT_FALSE(pool->addRef(kick));
    EXPECT_FALSE(pool->removeRef(kick));
    EXPECT_TRUE(hasLine(log.errors(), "MediaPool::removeRef - can't find ref for: " + kick));
    pool->removeUser(MediaPool::Audio, &audioUser);
    pool->removeUser(MediaPool::PVOC, &pvocUser);
}

TEST_F(MediaPoolTest, LoadStatuses)
{
    struct Listener : ProgressListener {
        void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override
        {
            began = title + "|" + message + "|" + std::to_string(maximum) + (look == Look::Cancellable ? "|cancel" : "");
        }
        bool update(int64_t, const std::string&) override { return false; }
        void end() override { ended = true; }
        std::string began;
        bool ended = false;
    } listener;
    ProgressListener::install(&listener);
    RecordingUser user;
    pool->addUser(MediaPool::Audio, &user);
    test::PVOCBytes badFormat(16, 1);
    badFormat.header.frameFormat = 6;
    const std::string longFile = wav("long.wav", 196608);
    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {folder / "missing.wav", MediaPool::NotFound},
        {folder / "missing.pv", MediaPool::NotFound},
        {folder.write("text.wav", "no audio here"), MediaPool::NotAudio},
        {folder.write("bad.pv", badFormat.bytes()), MediaPool::LoadFailed},
        {folder.write("notes.pv", "not an analysis at all, but long enough for a header........"), MediaPool::LoadFailed},
        {longFile, MediaPool::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pool->loadFile(c.path), c.status);
    }
    EXPECT_EQ(listener.began, "MediaPool loading...|" + longFile + "|196608|cancel");
    EXPECT_TRUE(listener.ended);
    EXPECT_TRUE(user.told.empty());
    EXPECT_EQ(pool->snapshot().size(), 0u);
    ProgressListener::install(nullptr);
    EXPECT_EQ(pool->loadFile(longFile), MediaPool::Loaded);
    pool->removeUser(MediaPool::Audio, &user);
}

TEST_F(MediaPoolTest, MIDIFilesLoadWithWhatCouldBeRead)
{
    using test::SMFBytes;
    RecordingUser user;
    pool->addUser(MediaPool::MIDI, &user);
    const std::string song = folder.write(
        "song.mid", SMFBytes::header(0, 1, 96) +
                        SMFBytes::track(SMFBytes::bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}) + SMFBytes::endOfTrack()));
    const std::string notMIDI = folder.write("notes.midi", "no MIDI here");
    ASSERT_EQ(pool->loadFile(song), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(notMIDI), MediaPool::Loaded);
    EXPECT_EQ(user.told, (std::vector<Told>{{"added", song, "song.mid", 1}, {"added", notMIDI, "notes.midi", 1}}));
    const MIDIFile* read = pool->snapshot().findPath(song)->midi();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numTracks, 1u);
    EXPECT_FALSE(read->mergedTrack.events.empty());
    const MIDIFile* empty = pool->snapshot().findPath(notMIDI)->midi();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->numTracks, 0u);
    pool->removeUser(MediaPool::MIDI, &user);
}

TEST_F(MediaPoolTest, AudioFilesCarryLoopAndTempo)
{
    const std::string plain = wav("plain.wav", 88200);
    const std::string guessed = wav("guessed.wav", 88200, test::acidChunk(false, 60, 0, 3, 4, 90.0f));
    ASSERT_EQ(pool->loadFile(plain), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(guessed), MediaPool::Loaded);
    const PxAudioFile* file = pool->snapshot().findPath(plain)->audio();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->loopInfo.timeSigNumerator, 4);
    EXPECT_EQ(file->loopInfo.timeSigDenominator, 4);
    EXPECT_EQ(file->loopInfo.bpm, 120.0);
    EXPECT_EQ(file->loopInfo.numBeats, 4.0);
    EXPECT_TRUE(file->loopInfo.loops);
    EXPECT_EQ(file->loopInfo.loopStart, 0u);
    EXPECT_EQ(file->loopInfo.loopEnd, 88199);
    const PxAudioFile* beats = pool->snapshot().findPath(guessed)->audio();
    EXPECT_EQ(beats->loopInfo.bpm, 90.0);
    EXPECT_EQ(beats->loopInfo.numBeats, 3.0);
}

TEST_F(MediaPoolTest, KindsAndFilters)
{
    struct Case {
        const char* path;
        int32_t kind;
    } cases[] = {{"/a/Kick.WAV", 0}, {"/a/readme", 0}, {"/a/notes.txt", 0}, {"/a/song.mid", 1},
                 {"/a/Song.MIDI", 1}, {"/a/freeze.pv", 2}, {"/a/x.pv.wav", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(pool->getFileKind(c.path), c.kind) << c.path;

    pool->buildWildcards();
    std::string out;
    pool->getMIDIWildcard(out, false);
    EXPECT_EQ(out, "MIDI files (*.mid)|*.mid|MIDI files (*.midi)|*.midi");
    pool->getPVOCWildcard(out, true);
    EXPECT_EQ(out, "All Files|*.*|PVOC files (*.pv)|*.pv");
    pool->getAudioWildcard(out, false);
    EXPECT_NE(out.find("|*.wav"), std::string::npos);
    EXPECT_NE(out.find("|*.flac"), std::string::npos);
    EXPECT_NE(out.find("AIFF (*.aif)|*.aif"), std::string::npos);
    pool->getMediaWildcard(out);
    EXPECT_EQ(out.rfind("All Files|*.*|", 0), 0u);
    EXPECT_NE(out.find("|*.midi|PVOC files (*.pv)|*.pv"), std::string::npos);

    RUVO::Factory::destroy();
    Sndfile::destroy();
    pool->buildWildcards();
    pool->getAudioWildcard(out, true);
    EXPECT_EQ(out, "All Files|*.*|AIFF (*.aif)|*.aif");
}

TEST_F(MediaPoolTest, SeamsReachThePool)
{
    const std::string kick = wav("kick.wav");
    ASSERT_EQ(MediaPoolAccess::installed(), pool);
    EXPECT_EQ(MediaPoolAccess::installed()->loadFile(kick), MediaPool::Loaded);
    ASSERT_NE(MediaFiles::installed(), nullptr);
    MediaFiles::installed()->removeFile("kick.wav");
    EXPECT_EQ(pool->snapshot().size(), 0u);

    const std::string held = wav("held.wav");
    ASSERT_EQ(pool->loadFile(held), MediaPool::Loaded);
    ASSERT_EQ(pool->loadFile(kick), MediaPool::Loaded);
    pool->addRef(held);
    pool->unloadAll();
    std::vector<std::string> left;
    pool->getFileNames(left);
    EXPECT_EQ(left, std::vector<std::string>{held});
    pool->removeRef(held);

    MediaPool::destroy();
    EXPECT_EQ(MediaPoolAccess::installed(), nullptr);
    EXPECT_EQ(MediaFiles::installed(), nullptr);
    EXPECT_EQ(MediaFile::poolName("/x/kick.wav"), "kick.wav");
}

TEST_F(MediaPoolTest, ReplacedSnapshotsWaitForTheirReaders)
{
    const std::string kick = wav("kick.wav");
    ASSERT_EQ(pool->loadFile(kick), MediaPool::Loaded);
    pool->reclaim();
    {
        MediaPool::Reader reader(*pool);
        const MediaPoolRecord* record = reader->findPath(kick);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(pool->removeFile(kick));
        // The reader's snapshot and the removed file are still there.
        EXPECT_EQ(pool->retiredCount(), 1u);
        EXPECT_EQ(record->audio()->getNumFrames(), 100u);
        EXPECT_EQ(reader->findPath(kick), record);
        EXPECT_FALSE(pool->addRef(kick));
    }
    pool->reclaim();
    EXPECT_EQ(pool->retiredCount(), 0u);
}

// Processing threads count and read while the GUI thread loads and removes.
TEST_F(MediaPoolTest, ReadersOnOtherThreadsNeverWaitOrSeeFreedFiles)
{
    const std::string a = wav("a.wav"), b = wav("b.wav");
    std::atomic<bool> stop{false};
    std::atomic<int64_t> reads{0};
    auto reader = [&] {
        while (!stop.load(std::memory_order_acquire)) {
            for (const std::string* path : {&a, &b}) {
                if (pool->addRef(*path)) {
                    MediaPool::Reader r(*pool);
                    if (const MediaPoolRecord* record = r->findPath(*path))
                        reads += record->audio()->getChannelData(0) != nullptr;
                    pool->removeRef(*path);
                }
            }
        }
    };
    std::thread t1(reader), t2(reader);
    for (int i = 0; i < 200; ++i) {
        pool->loadFile(i % 2 ? a : b);
        pool->removeFile(i % 2 ? b : a);
        pool->reclaim();
    }
    stop = true;
    t1.join();
    t2.join();
    pool->reclaim();
    EXPECT_EQ(pool->retiredCount(), 0u);
    EXPECT_LE(pool->snapshot().size(), 2u);
}

} // namespace
} // namespace tarvik
