// A patch whose media file went away, opened through the real document and
// media pool with real files: the user hears which file is missing, the
// pool keeps it as a missing entry, the player keeps naming it, the patch
// is not marked modified, and a plain save writes the reference back.
#include "document/UserQuestions.h"
#include "document/media/MediaPool.h"
#include "engine/services/PatchDocument.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "files/stream/AudioFile.h"
#include "files/stream/IORequest.h"
#include "files/stream/Streamer.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/context/Clock.h"
#include "model/module/DataRecorder.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace tarvik::test {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeWave(const std::string& path)
{
    std::vector<float> samples(4410, 0.25f);
    PxAudioFile file(path);
    return file.openForWrite(44100, 32, 1, 0) && file.write(samples.data(), int64_t(samples.size()))
        && file.closeHandle();
}

Nodlet* player(NodletInstance& instance, const std::string& displayName = std::string())
{
    std::vector<Nodlet*> modules;
    instance.getDocument()->getRootGroup()->getChildren(modules);
    for (Nodlet* m : modules)
        if (m->getTypeId() == "com.tarvik.BasicAudioFilePlayer"
            && (displayName.empty() || m->getName() == displayName))
            return m;
    return nullptr;
}

// Answers yes to browsing and picks `chosen` ("": the dialog is cancelled).
class BrowseAnswers : public UserQuestions {
public:
    explicit BrowseAnswers(std::string chosen) : chosen_(std::move(chosen)) { install(this); }
    ~BrowseAnswers() override { install(nullptr); }
    bool askYesNo(const std::string&, const std::string&) override
    {
        ++asked;
        return true;
    }
    bool chooseFile(const std::string&, const std::string&, const std::string&, std::string& chosen) override
    {
        chosen = chosen_;
        return !chosen_.empty();
    }
    int asked = 0;

private:
    std::string chosen_;
};

// The audio file back end and a fresh media pool, both gone afterwards.
class MissingMediaFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RUVO::Factory::destroy();
        ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
        MediaPool::destroy();
    }
    void TearDown() override
    {
        MediaPool::destroy();
        RUVO::Factory::destroy();
    }
};

TEST_F(MissingMediaFileTest, AMissingFileIsNamedKeptAndSavedBack)
{
    ScratchFolder folder;
    const std::string kick = folder / "kick.wav";
    ASSERT_TRUE(writeWave(kick));
    const std::string patch = folder.write("song.nodlet",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n<MediaPool>\n"
        "<MediaEntry filename =\"" + kick + "\" />\n</MediaPool>\n"
        "<NodletGroup id=\"UID_1\" displayName=\"Song\">\n"
        "<Nodlet id=\"UID_2\" type=\"com.tarvik.BasicAudioFilePlayer\" displayName=\"Player\">\n"
        "<Parameter id=\"0\">kick.wav</Parameter>\n</Nodlet>\n</NodletGroup>\n</BoardLayout>\n");
    MediaPool& pool = *MediaPool::instance();
    pool.unloadAll();
    {
        // With the file in place the player names it: the fixture is sound.
        DocumentHost host(44100, 256);
        ASSERT_TRUE(host.open(patch));
        ASSERT_NE(player(host.instance()), nullptr);
        EXPECT_EQ(player(host.instance())->getParameter(0)->getStringValue(), "kick.wav");
    }
    pool.unloadAll();
    ASSERT_EQ(::unlink(kick.c_str()), 0);

    ShownTexts shown;
    UserMessenger::install(&shown);
    DocumentHost host(44100, 256);
    const bool opened = host.open(patch);
    UserMessenger::install(nullptr);
    ASSERT_TRUE(opened);
    bool named = false;
    for (const std::string& text : shown.shown)
        named = named || text.find(kick) != std::string::npos;
    EXPECT_TRUE(named) << "the user is not told which file is missing";
    EXPECT_TRUE(pool.isMissing(kick));
    EXPECT_EQ(pool.nameOf(kick), "kick.wav");
    Nodlet* p = player(host.instance());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParameter(0)->getStringValue(), "kick.wav");
    EXPECT_EQ(host.instance().getModifiedFlag(), 0);

    ASSERT_TRUE(host.instance().getDocument()->saveDocument(patch, nullptr, true, false));
    const std::string saved = readAll(patch);
    EXPECT_NE(saved.find("filename =\"" + kick + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(">kick.wav</Parameter>"), std::string::npos) << saved;

    // The file put back replaces the missing entry under its name.
    ASSERT_TRUE(writeWave(kick));
    EXPECT_EQ(pool.loadFile(kick), MediaPool::Loaded);
    EXPECT_FALSE(pool.isMissing(kick));
    EXPECT_EQ(pool.nameOf(kick), "kick.wav");
    pool.unloadAll();
}

// Two files of one file name in different folders, the first gone: it keeps
// its name "kick.wav" (player A's) and the second keeps "kick.wav_1"
// (player B's), whether the user declines to browse, cancels the dialog or
// picks the file somewhere else; a save lists the files in the same order.
TEST_F(MissingMediaFileTest, AMissingFileKeepsItsNameBeforeALaterFileOfTheSameName)
{
    ScratchFolder folder;
    const std::string a = folder / "a/kick.wav";
    const std::string b = folder / "b/kick.wav";
    const std::string moved = folder / "c/kick.wav";
    for (const char* made : {"a/kick.wav", "b/kick.wav", "c/kick.wav"})
        folder.write(made, "");
    ASSERT_TRUE(writeWave(b) && writeWave(moved));
    ASSERT_EQ(::unlink(a.c_str()), 0);
    const auto playerXml = [](int uid, const char* name, const char* file) {
        return "<Nodlet id=\"UID_" + std::to_string(uid) + "\" type=\"com.tarvik.BasicAudioFilePlayer\" "
               "displayName=\"" + name + "\">\n<Parameter id=\"0\">" + file + "</Parameter>\n</Nodlet>\n";
    };
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n"
                             "<MediaPool>\n<MediaEntry filename =\"" + a + "\" />\n<MediaEntry filename =\"" + b +
                             "\" />\n</MediaPool>\n<NodletGroup id=\"UID_1\" displayName=\"Song\">\n" +
                             playerXml(2, "A", "kick.wav") + playerXml(3, "B", "kick.wav_1") +
                             "</NodletGroup>\n</BoardLayout>\n";
    // The folders a missing file is looked for in stay out of it, and come
    // back afterwards (a browse sets the media folder).
    struct KeptFolders {
        KeptFolders()
        {
            readConfigStringValue("Application.mediaDir", media);
            readConfigStringValue("Application.baseDir", base);
        }
        ~KeptFolders()
        {
            writeConfigStringValue("Application.mediaDir", media);
            writeConfigStringValue("Application.baseDir", base);
        }
        std::string media, base;
    } kept;
    struct Case {
        const char* what;
        bool browse;
        std::string chosen;
        std::string first; // the path named "kick.wav" afterwards
    };
    for (const Case& c : {Case{"declined", false, "", a}, Case{"cancelled", true, "", a},
                          Case{"found elsewhere", true, moved, moved}}) {
        SCOPED_TRACE(c.what);
        writeConfigStringValue("Application.mediaDir", "");
        writeConfigStringValue("Application.baseDir", "");
        const std::string patch = folder.write("song.nodlet", text);
        MediaPool& pool = *MediaPool::instance();
        pool.unloadAll();
        ShownTexts shown;
        UserMessenger::install(&shown);
        std::unique_ptr<BrowseAnswers> answers;
        if (c.browse)
            answers = std::make_unique<BrowseAnswers>(c.chosen);
        {
            DocumentHost host(44100, 256);
            const bool opened = host.open(patch);
            answers.reset();
            UserMessenger::install(nullptr);
            ASSERT_TRUE(opened);
            // A file found elsewhere is saved under its new path: a change.
            EXPECT_EQ(host.instance().getModifiedFlag(), c.first == a ? 0 : 1);
            EXPECT_EQ(pool.isMissing(a), c.first == a);
            EXPECT_EQ(pool.nameOf(c.first), "kick.wav");
            EXPECT_EQ(pool.nameOf(b), "kick.wav_1");
            ASSERT_TRUE(player(host.instance(), "A") && player(host.instance(), "B"));
            EXPECT_EQ(player(host.instance(), "A")->getParameter(0)->getStringValue(), "kick.wav");
            EXPECT_EQ(player(host.instance(), "B")->getParameter(0)->getStringValue(), "kick.wav_1");

            ASSERT_TRUE(host.instance().getDocument()->saveDocument(patch, nullptr, true, false));
            const std::string saved = readAll(patch);
            const size_t first = saved.find("filename =\"" + c.first + "\"");
            ASSERT_NE(first, std::string::npos) << saved;
            EXPECT_LT(first, saved.find("filename =\"" + b + "\"")) << saved;
        }
        pool.unloadAll();
    }
}

// A file found in the media folder without asking is a change too, and the
// next open finds it under the saved new path.
TEST_F(MissingMediaFileTest, AFileFoundInTheMediaFolderMarksThePatch)
{
    ScratchFolder folder;
    const std::string moved = folder / "media/kick.wav";
    folder.write("media/kick.wav", "");
    ASSERT_TRUE(writeWave(moved));
    const std::string gone = folder / "gone/kick.wav";
    const std::string patch = folder.write("song.nodlet",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n<MediaPool>\n"
        "<MediaEntry filename =\"" + gone + "\" />\n</MediaPool>\n"
        "<NodletGroup id=\"UID_1\" displayName=\"Song\">\n</NodletGroup>\n</BoardLayout>\n");
    std::string media;
    readConfigStringValue("Application.mediaDir", media);
    writeConfigStringValue("Application.mediaDir", folder / "media");
    MediaPool& pool = *MediaPool::instance();
    pool.unloadAll();
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        DocumentHost host(44100, 256);
        ASSERT_TRUE(host.open(patch));
        EXPECT_EQ(pool.getRefCount(moved), 0);
        EXPECT_EQ(host.instance().getModifiedFlag(), open == 0 ? 1 : 0);
        ASSERT_TRUE(host.instance().getDocument()->saveDocument(patch, nullptr, true, true));
        EXPECT_NE(readAll(patch).find("filename =\"" + moved + "\""), std::string::npos);
        pool.unloadAll();
    }
    writeConfigStringValue("Application.mediaDir", media);
}

// Outside a load, every change of the pool's files is a change of the
// patch: a file added, a file removed, a missing entry whose file is back.
TEST_F(MissingMediaFileTest, PoolChangesMarkThePatch)
{
    ScratchFolder folder;
    const std::string kick = folder / "kick.wav";
    ASSERT_TRUE(writeWave(kick));
    const std::string snare = folder / "snare.wav";
    MediaPool& pool = *MediaPool::instance();
    DocumentHost host(44100, 256);
    NodletInstance& instance = host.instance();
    ASSERT_EQ(instance.getModifiedFlag(), 0);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"added", [&] { EXPECT_EQ(pool.loadFile(kick), MediaPool::Loaded); }},
        {"removed", [&] { EXPECT_TRUE(pool.removeFile(kick)); }},
        {"back", [&] {
             pool.noteMissing(snare);
             instance.setModifiedFlag(0);
             ASSERT_TRUE(writeWave(snare));
             EXPECT_EQ(pool.loadFile(snare), MediaPool::Loaded);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instance.setModifiedFlag(0);
        c.change();
        EXPECT_EQ(instance.getModifiedFlag(), 1);
    }
    // Asking for a file already pooled changes nothing.
    instance.setModifiedFlag(0);
    EXPECT_EQ(pool.loadFile(snare), MediaPool::AlreadyPooled);
    EXPECT_EQ(instance.getModifiedFlag(), 0);
    pool.unloadAll();
}

// A patch of one streamed player of file.
std::string streamerPatchXml(const std::string& file)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n"
           "<NodletGroup id=\"UID_1\" displayName=\"Song\">\n"
           "<Nodlet id=\"UID_2\" type=\"com.tarvik.AudioFileInput_2\" displayName=\"Streamer\">\n"
           "<Parameter id=\"0\">" + file + "</Parameter>\n</Nodlet>\n</NodletGroup>\n</BoardLayout>\n";
}

// Holds the disk thread inside one request until the holder goes; the
// streamer's work queued meanwhile waits behind it.
class DiskThreadHold {
public:
    DiskThreadHold() : file_(new HeldFile)
    {
        Streamer* streamer = Streamer::instance();
        streamer->addToRequestQueue(streamer->createReadRequest(file_, 0));
        const uint64_t until = PHostTimeNanos() + 10'000'000'000ull;
        while (!file_->entered.load() && PHostTimeNanos() < until)
            PmilliSleep(1);
    }
    ~DiskThreadHold()
    {
        release();
        // Waits for the held request, then deletes the file.
        IORequest::createCloseRequest(file_, true);
    }
    bool holding() const { return file_->entered.load(); }
    // Lets the disk thread go on; the held file stays until the holder goes.
    void release() { file_->released.store(true); }

private:
    struct HeldFile : AudioFile {
        HeldFile() : AudioFile("held", "held", 4) {}
        void processRequest(IORequest&) override
        {
            entered.store(true);
            while (!released.load())
                PmilliSleep(1);
        }
        void releaseBuffers() override {}
        void flush() override {}
        std::atomic<bool> entered{false};
        std::atomic<bool> released{false};
    };
    HeldFile* file_;
};

// True when this process has path open.
bool isOpenHere(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool open = false;
    while (const dirent* entry = ::readdir(fds)) {
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        open = open || (length > 0 && std::string(target, size_t(length)) == resolved);
    }
    ::closedir(fds);
    return open;
}

// A patch closed while the disk thread is busy leaves none of its streamed
// files open: the back end may go right after it.
TEST_F(MissingMediaFileTest, AClosedPatchLeavesNoStreamedFileOpen)
{
    ScratchFolder folder;
    const std::string hat = folder / "hat.wav";
    ASSERT_TRUE(writeWave(hat));
    const std::string patch = folder.write("song.nodlet", streamerPatchXml(hat));
    DiskThreadHold hold;
    ASSERT_TRUE(hold.holding());
    {
        DocumentHost host(44100, 256);
        ASSERT_TRUE(host.open(patch));
        ASSERT_TRUE(isOpenHere(hat)) << "the streamer did not open its file";
    }
    EXPECT_FALSE(isOpenHere(hat)) << "the patch is gone and its streamed file is still open";
}

// A patch closed while the disk thread is busy leaves its take closed and
// whole: the writes queued before are done first, then the rest, and the
// header names every frame.
TEST_F(MissingMediaFileTest, AClosedPatchLeavesItsRecordingFinishedAndClosed)
{
    constexpr int32_t kBlock = 256;
    constexpr int kRecorderFile = 1;
    constexpr int kRecorderRecording = 2;
    struct Case {
        size_t blocks;
        // A take past the writer's first buffer (two seconds) has a write
        // queued: the disk thread is let go while the patch is closed.
        bool queued;
    };
    for (const Case& c : {Case{40, false}, Case{400, true}}) {
        SCOPED_TRACE(c.blocks);
        ScratchFolder folder;
        const std::string take = folder / "take.wav";
        const std::string patch = folder.write("song.nodlet",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n"
            "<NodletGroup id=\"UID_1\" displayName=\"Song\">\n"
            "<Nodlet id=\"UID_2\" type=\"com.tarvik.AudioFileOutput_1\" displayName=\"Recorder\" />\n"
            "</NodletGroup>\n</BoardLayout>\n");
        DiskThreadHold hold;
        ASSERT_TRUE(hold.holding());
        std::thread releaser;
        {
            DocumentHost host(44100, kBlock);
            ASSERT_TRUE(host.open(patch));
            std::vector<Nodlet*> modules;
            host.instance().getDocument()->getRootGroup()->getChildren(modules);
            ASSERT_EQ(modules.size(), 1u);
            Nodlet* recorder = modules.front();
            auto* ticked = dynamic_cast<ClockListener*>(recorder);
            auto* taking = dynamic_cast<DataRecorder*>(recorder);
            ASSERT_TRUE(ticked && taking);
            // The recorder's "File", then "Recording" on, as the window sets them.
            Parameter* file = recorder->getParameter(kRecorderFile);
            recorder->setParameterString(file, take);
            recorder->fireParameterUpdate(file, true);
            Parameter* recording = recorder->getParameter(kRecorderRecording);
            recorder->setParameterBool(recording, true);
            recorder->fireParameterUpdate(recording, true);
            ASSERT_TRUE(taking->isRecording());
            // The test's thread runs the post-clock ticks as the processing
            // thread would.
            for (size_t b = 0; b < c.blocks; ++b)
                ticked->clockTick(uint64_t(b + 1) * kBlock, 0);
            if (c.queued)
                releaser = std::thread([&hold] {
                    PmilliSleep(100);
                    hold.release();
                });
            EXPECT_TRUE(isOpenHere(take)) << "the recorder did not open its file";
        }
        const bool open = isOpenHere(take);
        if (releaser.joinable())
            releaser.join();
        EXPECT_FALSE(open) << "the patch is gone and its take is still open";
        SF_INFO info;
        readWave(take, info);
        EXPECT_EQ(info.frames, int64_t(c.blocks) * kBlock) << "the take is short or its header is not final";
    }
}

// A player's own file located at load is saved under its new path: the
// patch is changed.
TEST_F(MissingMediaFileTest, AModulesLocatedFileMarksThePatch)
{
    ScratchFolder folder;
    const std::string moved = folder / "hat.wav";
    ASSERT_TRUE(writeWave(moved));
    const std::string patch = folder.write("song.nodlet", streamerPatchXml(folder / "gone/hat.wav"));
    BrowseAnswers answers(moved);
    DocumentHost host(44100, 256);
    ASSERT_TRUE(host.open(patch));
    std::vector<Nodlet*> modules;
    host.instance().getDocument()->getRootGroup()->getChildren(modules);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0]->getParameter(0)->getStringValue(), moved);
    EXPECT_EQ(host.instance().getModifiedFlag(), 1);
}

std::string playerXml(int uid, const std::string& name, const std::string& file)
{
    return "<Nodlet id=\"UID_" + std::to_string(uid) + "\" type=\"com.tarvik.BasicAudioFilePlayer\" displayName=\"" +
           name + "\">\n<Parameter id=\"0\">" + file + "</Parameter>\n</Nodlet>\n";
}

std::string patchXml(const std::vector<std::string>& entries, const std::string& modules)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout scaleFactor=\"-1\">\n<MediaPool>\n";
    for (const std::string& entry : entries)
        text += "<MediaEntry filename =\"" + entry + "\" />\n";
    return text + "</MediaPool>\n<NodletGroup id=\"UID_1\" displayName=\"Song\">\n" + modules +
           "</NodletGroup>\n</BoardLayout>\n";
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The folders a missing file is looked for in, empty for the test and put
// back afterwards.
struct NoSearchFolders {
    NoSearchFolders()
    {
        readConfigStringValue("Application.mediaDir", media);
        readConfigStringValue("Application.baseDir", base);
        writeConfigStringValue("Application.mediaDir", "");
        writeConfigStringValue("Application.baseDir", "");
    }
    ~NoSearchFolders()
    {
        writeConfigStringValue("Application.mediaDir", media);
        writeConfigStringValue("Application.baseDir", base);
    }
    std::string media, base;
};

// The file renamed, then located by the user: every module that named it
// takes the located file and holds it, and the save names it, so the next
// open finds everything without a question.
TEST_F(MissingMediaFileTest, AFileLocatedUnderANewNameGoesToEveryModuleThatNamedIt)
{
    ScratchFolder folder;
    NoSearchFolders noSearch;
    const std::string tone = folder / "tone.wav";
    const std::string renamed = folder / "tone-renamed.wav";
    ASSERT_TRUE(writeWave(tone));
    const std::string patch = folder.write("song.nodlet",
        patchXml({tone}, playerXml(2, "A", "tone.wav") + playerXml(3, "B", "tone.wav")));
    ASSERT_EQ(::rename(tone.c_str(), renamed.c_str()), 0);
    MediaPool& pool = *MediaPool::instance();
    pool.unloadAll();
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        BrowseAnswers answers(open == 0 ? renamed : "");
        DocumentHost host(44100, 256);
        ASSERT_TRUE(host.open(patch));
        EXPECT_EQ(answers.asked, open == 0 ? 1 : 0);
        EXPECT_EQ(pool.nameOf(renamed), "tone-renamed.wav");
        for (const char* name : {"A", "B"}) {
            ASSERT_NE(player(host.instance(), name), nullptr);
            EXPECT_EQ(player(host.instance(), name)->getParameter(0)->getStringValue(), "tone-renamed.wav") << name;
        }
        EXPECT_EQ(pool.getRefCount(renamed), 2);
        EXPECT_EQ(host.instance().getModifiedFlag(), open == 0 ? 1 : 0);
        ASSERT_TRUE(host.instance().getDocument()->saveDocument(patch, nullptr, true, false));
        const std::string saved = readAll(patch);
        EXPECT_NE(saved.find("filename =\"" + renamed + "\""), std::string::npos) << saved;
        EXPECT_EQ(count(saved, ">tone-renamed.wav</Parameter>"), 2u) << saved;
    }
    pool.unloadAll();
}

// A patch carried to another folder together with its files, some beside it
// and some in a folder of their own: they are found there without a question.
TEST_F(MissingMediaFileTest, APatchMovedWithItsFilesFindsThemBesideIt)
{
    ScratchFolder folder;
    NoSearchFolders noSearch;
    const std::string kick = folder / "moved/kick.wav";
    const std::string snare = folder / "moved/samples/snare.wav";
    for (const char* made : {"moved/kick.wav", "moved/samples/snare.wav"})
        folder.write(made, "");
    ASSERT_TRUE(writeWave(kick) && writeWave(snare));
    const std::string old = folder / "old/song";
    const std::string patch = folder.write("moved/song.nodlet",
        patchXml({old + "/kick.wav", old + "/samples/snare.wav"},
                 playerXml(2, "A", "kick.wav") + playerXml(3, "B", "snare.wav")));
    MediaPool& pool = *MediaPool::instance();
    pool.unloadAll();
    {
        BrowseAnswers answers("");
        DocumentHost host(44100, 256);
        ASSERT_TRUE(host.open(patch));
        EXPECT_EQ(answers.asked, 0);
        EXPECT_EQ(pool.nameOf(kick), "kick.wav");
        EXPECT_EQ(pool.nameOf(snare), "snare.wav");
        EXPECT_EQ(pool.getRefCount(kick), 1);
        EXPECT_EQ(pool.getRefCount(snare), 1);
        EXPECT_EQ(host.instance().getModifiedFlag(), 1);
    }
    pool.unloadAll();
}

} // namespace
} // namespace tarvik::test
