// A patch whose media file went away, opened through the real document and
// media pool with real files: the user hears which file is missing, the
// pool keeps it as a missing entry, the player keeps naming it, the patch
// is not marked modified, and a plain save writes the reference back.
#include "document/media/MediaPool.h"
#include "engine/services/PatchDocument.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "support/DocumentHost.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

Nodlet* player(NodletInstance& instance)
{
    std::vector<Nodlet*> modules;
    instance.getDocument()->getRootGroup()->getChildren(modules);
    for (Nodlet* m : modules)
        if (m->getTypeId() == "com.tarvik.BasicAudioFilePlayer")
            return m;
    return nullptr;
}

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

} // namespace
} // namespace tarvik::test
