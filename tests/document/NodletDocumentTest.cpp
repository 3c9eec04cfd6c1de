/*
 * Runs a real NodletDocument, made by a live NodletInstance, against files in a scratch folder.
 * SetUp builds the instance, whose makeDocument callback hands the fixture its document pointer;
 * the tests then open, save or clear and look at the returned bool, getPath(), the modules under
 * getRoot() and the texts caught by the MessageRecorder. Tests that need an empty layout get it by
 * opening a file that does not exist with a fallback name. User messages are mostly compared as a
 * whole list, so an extra notice fails a test just as a missing one does.
 */
#include "document/DocumentTestSupport.h"
#include "document/LoadTestSupport.h"
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "engine/walk/BlockRunner.h"
#include "engine/services/CommandProcessor.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/NodletInstance.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "model/registry/UnknownNodlet.h"
#include "platform/folders/Folders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarvik::test {
namespace {

// Drops whatever it is given. The tests change the model directly through addNodlet and
// linkNodlets, so no edit in them relies on a command being carried out.
class NoCommands : public CommandProcessor {
public:
    void setRedoAccelerator(const std::string&) override {}
    void submitChangeGroup(Nodlet*, Nodlet*) override {}
    void submitReplaceNodlet(Nodlet*, Nodlet*, const std::string&) override {}
};

// Member order matters: data is initialised from folder, so folder has to stay declared before it.
// The members outlive TearDown, which resets the instance itself while the folder, the environment
// setting and the recorder still exist.
class NodletDocumentTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    // Moves the data folder into the scratch folder, so a test neither reads nor writes the user's
    // own. DefaultPatchLookup relies on this value for applicationFolder().
    ScopedEnv data{"XDG_DATA_HOME", folder / "data"};
    MessageRecorder messages;
    std::unique_ptr<NodletInstance> instance;
    // Not owned: the makeDocument callback passes the unique_ptr on and keeps just this address.
    // Do not delete through it or use it once the instance is reset.
    NodletDocument* document = nullptr;

    void SetUp() override
    {
        forgetNodletTempDir();
        // The callback returns a constant 0.0, so what the timer gets from it does not vary
        // between runs. It is installed before the instance is built, and TearDown destroys the
        // timer after the instance.
        HostGUITimer::instance()->setup([] { return 0.0; });
        InstanceServices services;
        services.makeCommandProcessor = [] { return std::make_unique<NoCommands>(); };
        // Captures the fixture, because the address must be noted before the unique_ptr leaves the
        // callback; afterwards the fixture has no other way to the document here.
        services.makeDocument = [this](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
            auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
            document = made.get();
            return made;
        };
        instance = std::make_unique<NodletInstance>(services);
        instance->init(44100, 64, "", false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null document. TearDown still runs.
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override
    {
        instance.reset();
        HostGUITimer::destroy();
        forgetNodletTempDir();
    }
    // Needs a document that already has a root, as getRoot() is used unchecked. The module is
    // named and initialised before it joins the root; its type is not in the registry, so a saved
    // copy comes back as a placeholder.
    Nodlet* addModule(const std::string& name)
    {
        auto* module = new PresetModule();
        module->setInstanceName(name);
        module->init(instance.get(), instance->getDSPInfo());
        document->getRoot()->addNodlet(module);
        return module;
    }
};

TEST_F(NodletDocumentTest, SavesSafelyAndOpensAgain)
{
    const std::string untitled = "Untitled";
    LogCapture log;
    // The open fails, yet the document is left with a root and takes the fallback name as its
    // path. With nullptr as the name, a failed open leaves the path empty, as the next test shows.
    EXPECT_FALSE(document->openDocument(folder / "none.nodlet", &untitled));
    EXPECT_TRUE(log.contains("openDocument file:" + folder / "none.nodlet" + " not found!"));
    ASSERT_NE(document->getRoot(), nullptr);
    EXPECT_EQ(document->getPath(), "Untitled");
    addModule("Kept");

    const std::string path = folder / "song.nodlet";
    // Set by hand so that the 0 checked after the save shows that saving cleared it.
    instance->setModifiedFlag(1);
    ASSERT_TRUE(document->saveDocument(path, nullptr, true, true));
    EXPECT_EQ(document->getPath(), path);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    // Read before the second save, which has to move exactly this content to song.nodlet.previous.
    // That backup holds Kept alone, while the new file holds Kept and Later.
    const std::string first = readFile(path);
    addModule("Later");
    ASSERT_TRUE(document->saveDocument(path, nullptr, true, true));
    EXPECT_EQ(readFile(path + ".previous"), first);

    ASSERT_TRUE(document->openDocument(path, nullptr));
    EXPECT_EQ(document->getPath(), path);
    EXPECT_EQ(document->getRoot()->getChildMap().size(), 2u);
    // The test's modules are no type of the registry: they come back as
    // placeholders, and the user hears of their type once.
    EXPECT_EQ(messages.messages, std::vector<std::string>{std::string(XMLSerializer::kMissingTypes) +
                                                          "\nKept, Later (com.tarvik.test.Preset)"});
}

TEST_F(NodletDocumentTest, AFileThatCannotBeReadIsNeverTheDocumentsFile)
{
    const std::string path = folder.write("broken.nodlet", "<?xml version=\"1.0\"?>\n<BoardLayout><NodletGroup");
    EXPECT_FALSE(document->openDocument(path, nullptr));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "broken.nodlet is not a Nodlet patch (line 2)");
    EXPECT_EQ(document->getPath(), "");
    EXPECT_NE(document->getRoot(), nullptr);
    EXPECT_EQ(readFile(path), "<?xml version=\"1.0\"?>\n<BoardLayout><NodletGroup");

    // A failed save under a remembered name forgets the name; the file stays.
    const std::string kept = folder.write("kept.nodlet", "kept");
    ASSERT_TRUE(document->saveDocument(kept, nullptr, true, true));
    ASSERT_EQ(document->getPath(), kept);
    // The parent folders do not exist, so the file cannot be created. The path is emptied rather
    // than left at kept.nodlet, although that earlier file is still on disk.
    EXPECT_FALSE(document->saveDocument(folder / "no/such/folder.nodlet", nullptr, true, true));
    EXPECT_EQ(document->getPath(), "");
    EXPECT_TRUE(wrap_FileExists(kept));
}

TEST_F(NodletDocumentTest, AFileThatIsNoPatchIsNamedWithTheLineItFailedAt)
{
    // The text is a std::string and not a char pointer because the first case contains zero bytes.
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"take.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "take.wav is not a Nodlet patch (line 1)"},
        {"sel.nodlet", "<?xml version=\"1.0\"?>\n\n<NodletSelection/>", "sel.nodlet is not a Nodlet patch (line 3)"},
        {"empty.nodlet", "", "empty.nodlet is not a Nodlet patch"},
        {"nothing.nodlet", "<?xml version=\"1.0\"?>\n<BoardLayout/>", "nothing.nodlet is not a Nodlet patch"},
    };
    for (const Case& c : cases) {
        // One document and one recorder serve all the cases, so the list is emptied to compare
        // each case with its own message alone.
        messages.messages.clear();
        EXPECT_FALSE(document->openDocument(folder.write(c.name, c.text), nullptr));
        EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
    }
}

// The file is well-formed and its group holds a module, so the refusal is not a parse error and
// has its own message. No part of the group may remain: the root stays empty and the path is not
// taken over.
TEST_F(NodletDocumentTest, AGroupFileIsRefusedAsMainLayout)
{
    const std::string path = folder.write(
        "group.ngrp", "<?xml version=\"1.0\"?>\n<BoardLayout><NodletGroup id=\"UID_800001\">"
                      "<Channel index=\"0\" name=\"in\" direction=\"input\" type=\"samples\"/>"
                      "<Nodlet id=\"UID_800002\" type=\"com.tarvik.test.Preset\"/></NodletGroup></BoardLayout>");
    EXPECT_FALSE(document->openDocument(path, nullptr));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot open a group as main layout\n"
                                                          "Please add it as a regular nodlet from the palette"});
    EXPECT_TRUE(document->getRoot()->getChildMap().empty());
    EXPECT_EQ(document->getPath(), "");
}

// The first flag asks for an existence check, the second selects the defaultReWire name. With the
// check on, a missing plist file gives way to the app folder's default, and a missing app file to
// base/layouts. With it off, a path is returned even if nothing is there, as gone.nodlet shows.
// When the app folder equals base, the layouts subfolder is used.
TEST_F(NodletDocumentTest, DefaultPatchLookup)
{
    const std::string plist = folder.write("plist/mine.nodlet", "x");
    const std::string app = folder / "app";
    const std::string base = folder / "base";
    folder.write("app/default.nodlet", "x");
    EXPECT_EQ(NodletDocument::defaultLayoutPath(true, false, plist, app, base), plist);
    EXPECT_EQ(NodletDocument::defaultLayoutPath(true, false, folder / "gone.nodlet", app, base),
              app + "/default.nodlet");
    EXPECT_EQ(NodletDocument::defaultLayoutPath(false, false, folder / "gone.nodlet", app, base),
              folder / "gone.nodlet");
    EXPECT_EQ(NodletDocument::defaultLayoutPath(true, true, "", app, base), base + "/layouts/defaultReWire.nodlet");
    EXPECT_EQ(NodletDocument::defaultLayoutPath(false, true, "", app, base), app + "/defaultReWire.nodlet");
    EXPECT_EQ(NodletDocument::defaultLayoutPath(false, false, "", base, base), base + "/layouts/default.nodlet");
    EXPECT_EQ(NodletDocument::applicationFolder(), folder / "data/Tarvik/Nodlet");
}

TEST_F(NodletDocumentTest, APatchOfTooManyModulesIsRefusedWithItsReason)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
                       "<NodletGroup id=\"UID_1\" displayName=\"Huge\">\n";
    // The <= writes one module more than the limit: indices 0 to 100000 make 100001 elements. The
    // expected message spells out 100000, so a change of kMaxModules must change that text too.
    for (size_t i = 0; i <= XMLSerializer::kMaxModules; ++i)
        text += "<Nodlet id=\"UID_" + std::to_string(10 + i) + "\" type=\"com.tarvik.test.Preset\"/>\n";
    text += "</NodletGroup>\n</BoardLayout>\n";
    const std::string path = folder.write("huge.nodlet", text);
    LogCapture log;
    EXPECT_FALSE(document->openDocument(path, nullptr));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot open huge.nodlet"
                                                          ": the patch holds more than 100000 modules, the most a "
                                                          "patch may hold"});
    ASSERT_NE(document->getRoot(), nullptr);
    EXPECT_TRUE(document->getRoot()->getChildMap().empty());
    // UID_10 is the first module in the file. Not finding it shows that the refused load left no
    // module registered under that id, besides leaving the root empty.
    EXPECT_EQ(findNodletByUID("UID_10"), nullptr);
}

// A patch grown past what the reader takes (pastes, drops) is not written:
// the file could not be opened again. At the limit it saves as ever; a
// module inside a group counts as the reader counts it.
TEST_F(NodletDocumentTest, APatchOfMoreModulesThanItsReaderTakesIsNotSaved)
{
    // A patch at the limit, a group among its modules, read as the program
    // reads it (a module added at a time would compile the walks each time).
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
                       "<NodletGroup id=\"UID_1\" displayName=\"Full\">\n"
                       "<NodletGroup id=\"UID_2\" displayName=\"Inner\"></NodletGroup>\n";
    // Writes one module less than the limit, 99999, because the Inner group counts as one itself.
    // The root group does not count, so the total is exactly kMaxModules.
    for (size_t i = 0; i + 1 < XMLSerializer::kMaxModules; ++i)
        text += "<Nodlet id=\"UID_" + std::to_string(10 + i) + "\" type=\"com.tarvik.test.Preset\"/>\n";
    text += "</NodletGroup>\n</BoardLayout>\n";
    LogCapture log;
    ASSERT_TRUE(document->openDocument(folder.write("full.nodlet", text), nullptr));
    EXPECT_EQ(XMLSerializer::savedModuleCount(document->getRoot()), XMLSerializer::kMaxModules);
    messages.messages.clear();  // the test type's missing-type notice
    const std::string path = folder / "again.nodlet";
    ASSERT_TRUE(document->saveDocument(path, nullptr, true, true));
    EXPECT_TRUE(messages.messages.empty());

    auto* inner = dynamic_cast<NodletGroup*>(document->getRoot()->getNodlet("UID_2"));
    ASSERT_NE(inner, nullptr);
    auto* one = new PresetModule();
    one->init(instance.get(), instance->getDSPInfo());
    // The module that tips the count from 100000 to 100001 goes into the inner group, so a count
    // of the root's direct children alone would miss it.
    inner->addNodlet(one);
    // Raised first so that a refused save can be seen to leave the patch marked as modified.
    instance->setModifiedFlag(1);
    const std::string over = folder / "over.nodlet";
    EXPECT_FALSE(document->saveDocument(over, nullptr, true, true));
    EXPECT_FALSE(std::filesystem::exists(over));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test and the rest of
    // the message may change freely.
    EXPECT_EQ(messages.messages[0].rfind("The patch holds more than 100000 modules", 0), 0u) << messages.messages[0];
    // Nor does a save over the file it came from replace it.
    const auto size = std::filesystem::file_size(path);
    EXPECT_FALSE(document->saveDocument(path, nullptr, true, true));
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

// A module element without a type names nothing: it is not built, the
// registry is not asked for it, and no save writes a module of no type.
TEST_F(NodletDocumentTest, AModuleWithoutATypeIsNeitherBuiltNorSaved)
{
    LogCapture log;
    const std::string path = folder.write("typeless.nodlet",
                                          "<BoardLayout><NodletGroup id=\"UID_1\" displayName=\"Typeless\">"
                                          "<Nodlet id=\"UID_10\" type=\"\" displayName=\"\"/>"
                                          "<Nodlet id=\"UID_11\"/>"
                                          "<Nodlet id=\"UID_12\" type=\"com.tarvik.test.Preset\"/>"
                                          "</NodletGroup></BoardLayout>");
    ASSERT_TRUE(document->openDocument(path, nullptr));
    NodletGroup* root = document->getRoot();
    EXPECT_EQ(root->getChildMap().size(), 1u);
    EXPECT_EQ(root->getChildMap().count("UID_12"), 1u);
    EXPECT_FALSE(log.contains("newInstance nothing found for type:  returning unknown"));

    // One made some other way before: the save leaves it out.
    auto* typeless = new UnknownNodlet("");
    // Built directly, without the registry or the reader, which is how a typeless module can still
    // get into a layout and reach the save.
    typeless->init(instance.get(), instance->getDSPInfo());
    root->addNodlet(typeless);
    const std::string saved = folder / "saved.nodlet";
    ASSERT_TRUE(document->saveDocument(saved, nullptr, true, true));
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("type=\"\""), std::string::npos) << text;
    // The closing quote ends the id; without it, UID_1 would also be found inside UID_12.
    EXPECT_EQ(text.find(typeless->getUID() + "\""), std::string::npos);
    ASSERT_TRUE(document->openDocument(saved, nullptr));
    // Asks the document for its root again, since the reopen replaced the layout that the earlier
    // root pointer came from.
    EXPECT_EQ(document->getRoot()->getChildMap().size(), 1u);
}

// Closing a patch removes each module and link, in the main group and in a
// group inside it: nothing is compiled for any of them, as nothing remains.
TEST_F(NodletDocumentTest, AClearCompilesNoWalk)
{
    const std::string untitled = "Untitled";
    LogCapture log;
    document->openDocument(folder / "none.nodlet", &untitled);
    NodletGroup* root = document->getRoot();
    ASSERT_NE(root, nullptr);
    auto* inner = new NodletGroup(root);
    inner->init(instance.get(), root->getDSPInfo());
    root->addNodlet(inner);
    // Fills both levels alike: 40 modules each, chained by 39 links because the first module has
    // no predecessor. The clear thus has links to remove in the main group and in the nested one.
    for (NodletGroup* group : {root, inner}) {
        Nodlet* previous = nullptr;
        for (int i = 0; i < 40; ++i) {
            auto* module = new PresetModule();
            module->init(instance.get(), group->getDSPInfo());
            group->addNodlet(module);
            if (previous) {
                ASSERT_TRUE(group->linkNodlets(Link{previous->uidRef(), 0, module->uidRef(), 0}, true));
            }
            previous = module;
        }
    }
    // Building the groups may compile walks too, so the count is taken only now and compared as a
    // difference; just what clear() adds is measured.
    const uint64_t before = BlockRunner::compilationCount();
    document->clear();
    EXPECT_EQ(BlockRunner::compilationCount() - before, 0u);
}

TEST_F(NodletDocumentTest, TheShippedDefaultPatchLoads)
{
    // Must come before the open: with the standard setup the registry knows the shipped types,
    // which would otherwise load as placeholders and fail the count below.
    Factory::setSetup(FactorySetup::standard());
    // CTest names the source tree; the build tree may sit anywhere.
    const char* source = std::getenv("NODLET_SOURCE_DIR");
    // Stops the test here, as building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr) << "NODLET_SOURCE_DIR is not set (run the test through ctest)";
    const std::string path = std::string(source) + "/resources/layouts/default.nodlet";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    LogCapture log;
    ASSERT_TRUE(document->openDocument(path, nullptr));
    NodletGroup* root = document->getRoot();
    EXPECT_GE(root->getChildMap().size(), 3u);
    EXPECT_FALSE(root->getLinks().empty());
    size_t placeholders = 0;
    for (const auto& [uid, module] : root->getChildMap())
        placeholders += dynamic_cast<UnknownNodlet*>(module) ? 1 : 0;
    // Only the audio device waits for the device layer.
    EXPECT_LE(placeholders, 1u);
    // Stricter than the placeholder count: even if one module did load as a placeholder, the user
    // must not be shown a missing-type notice for the shipped patch.
    EXPECT_TRUE(messages.messages.empty());
    // The patch names no device it cannot find.
    EXPECT_FALSE(log.contains("nothing found")) << "the shipped patch names a device no machine has";
}

} // namespace
} // namespace tarvik::test
