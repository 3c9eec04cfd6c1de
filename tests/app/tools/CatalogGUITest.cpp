/*
 * Drives the group catalog window against a scratch group folder and a loopback HTTP server that
 * plays the remote side. SetUp installs one local group, Echo 1.0, and points the catalog address
 * at the server; a test then decides with publish() what is offered, opens the window and calls
 * its fetch, download and remove methods directly. Results are read back from the two lists, the
 * status text, the recorded messages and the files on disk. GroupFactory is shared by the whole
 * process, so it is destroyed and given the scratch folder before a test and put back on its
 * standard folders afterwards.
 */
#include "app/tools/CatalogGUI.h"
#include "app/tools/ToolTestSupport.h"
#include "document/catalog/GroupFactory.h"
#include "model/registry/FactoryEntry.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "widgets/buttons/PButton.h"
#include "widgets/dialogs/TextEntryDialog.h"

#include <filesystem>

namespace tarvik {
namespace {

// The attributes go in verbatim, so callers pass complete name="value" pairs that are already
// valid XML. Leaving out version, as the Verb download does, gives a group file without that
// attribute.
std::string groupText(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n<NodletGroup id=\"UID_901\" " + attributes +
           "/>\n</BoardLayout>\n";
}

// The url is relative to the catalog's own address: with the catalog at /cat/catalog.xml,
// "groups/Verb.ngrp" is requested as /cat/groups/Verb.ngrp, which is the key a test must use in
// server.replies.
std::string entryLine(const std::string& name, const std::string& type, const std::string& url,
                      const std::string& version)
{
    return "\t<CatalogEntry type=\"" + type + "\" name=\"" + name + "\" author=\"Ann\" url=\"" + url +
           "\" email=\"ann@example.org\" version=\"" + version + "\">About " + name + "</CatalogEntry>\n";
}

class CatalogGUITest : public test::ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        GroupFactory::destroy();
        GroupFactory::setFolders({"", {folder / "app", ""}});
        echo = folder.write("app/groups/Echo.ngrp",
                            groupText("displayName=\"Echo\" type=\"com.x.Echo\" version=\"1.0\""));
        // Builds the library now that Echo.ngrp is on disk, so its scan finds the file. Messages
        // shown up to this point are dropped by the next line, and a test starts with an empty
        // record.
        GroupFactory::instance();
        messages.shown.clear();
        writeConfigStringValue("Catalog.URL", server.url("/cat/catalog.xml"));
    }
    void TearDown() override
    {
        ToolWindowTest::TearDown();
        // Without these two calls the next test in the process would inherit a library that still
        // points into this test's scratch folder.
        GroupFactory::destroy();
        GroupFactory::useStandardFolders();
    }
    // Replaces the whole catalog, so a test lists all its entries in one call. It has to run
    // before getRemoteCatalog(), which is what requests the page.
    void publish(const std::string& entries)
    {
        const std::string text = "<?xml version=\"1.0\"?>\n<Catalog>\n" + entries + "</Catalog>\n";
        server.replies["/cat/catalog.xml"] = {200, text, "", 0, false};
    }
    // The local list is filled when the window is shown, not when it is constructed, hence Show()
    // and the pump before the pointer is handed out. The window belongs to wxWidgets, so tests end
    // it with Destroy() and not with delete.
    CatalogGUI* open()
    {
        auto* window = new CatalogGUI(frame);
        window->Show();
        pump(50);
        return window;
    }
    // selectRows() only adds to a selection, so the rows are cleared first. The other list of the
    // window is not touched here.
    void selectOnly(wxListCtrl* list, long row)
    {
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        selectRows(list, {row});
    }

    test::LoopbackHttpServer server;
    test::LogCapture log;
    // Full path of the installed group file, used to check whether it was kept, overwritten or
    // deleted.
    std::string echo;
};

TEST_F(CatalogGUITest, RowsEnableTheButtonsOfTheirKind)
{
    // Verb is published first but expected second, so the order check below cannot pass on catalog
    // order alone. Echo 1.1 is newer than the local 1.0 and counts as an upgrade; Verb has no
    // local group and counts as missing.
    publish(entryLine("Verb", "com.x.Verb", "groups/Verb.ngrp", "1.0") +
            entryLine("Echo", "com.x.Echo", "groups/Echo.ngrp", "1.1"));
    CatalogGUI* window = open();
    EXPECT_EQ(column(window->localList(), 0), std::vector<std::string>{"Echo"});
    window->getRemoteCatalog();
    EXPECT_EQ(window->status(), "Remote catalog fetched");
    EXPECT_TRUE(messages.shown.empty());
    // Upgradable rows above the missing ones.
    EXPECT_EQ(column(window->remoteList(), 0), (std::vector<std::string>{"Echo", "Verb"}));
    EXPECT_EQ(column(window->remoteList(), 1), (std::vector<std::string>{"1.1", "1.0"}));

    struct Case {
        wxListCtrl* list;
        long row;
        bool upgrade, download, remove;
    };
    // The cases depend on their order, because selectOnly() clears one list only: the third runs
    // after remote row 1 was selected and expects download to be enabled together with remove.
    const Case cases[] = {{window->remoteList(), 0, true, false, false},
                          {window->remoteList(), 1, false, true, false},
                          {window->localList(), 0, false, true, true}};
    for (const Case& c : cases) {
        selectOnly(c.list, c.row);
        EXPECT_EQ(window->upgradeButton()->IsEnabled(), c.upgrade) << c.row;
        EXPECT_EQ(window->downloadButton()->IsEnabled(), c.download) << c.row;
        EXPECT_EQ(window->removeButton()->IsEnabled(), c.remove) << c.row;
    }
    selectOnly(window->remoteList(), 1);
    EXPECT_EQ(window->description(), "Verb\nBy Ann <ann@example.org>\n\nAbout Verb");
    pump(100);
    EXPECT_FALSE(screenshot(window, "group-manager").empty());
    window->Destroy();
}

TEST_F(CatalogGUITest, DownloadsStoreTheBareFileNameAskBeforeOverwritingAndLeaveNothingOnFailure)
{
    publish(entryLine("Verb", "com.x.Verb", "groups/Verb.ngrp", "1.0") +
            entryLine("Echo", "com.x.Echo", "sub/Echo.ngrp", "1.1") +
            entryLine("Broken", "com.x.Broken", "groups/Broken.ngrp", "1.0"));
    const std::string verb = groupText("displayName=\"Verb\" type=\"com.x.Verb\"");
    const std::string newer = groupText("displayName=\"Echo\" type=\"com.x.Echo\" version=\"1.1\"");
    server.replies["/cat/groups/Verb.ngrp"] = {200, verb, "", 0, false};
    // The catalog keeps this file under sub/, yet its bare name Echo.ngrp is that of the installed
    // file, which is what brings up the overwrite question below.
    server.replies["/cat/sub/Echo.ngrp"] = {200, newer, "", 0, false};
    // This reply differs from the others in its six-character body and the 4000 in its fourth
    // field; it is the transfer that the last part of the test expects to fail.
    server.replies["/cat/groups/Broken.ngrp"] = {200, "<Board", "", 4000, false};
    CatalogGUI* window = open();
    window->getRemoteCatalog();
    // The steps below address rows by index, so the test stops here if the order is not the
    // expected one.
    ASSERT_EQ(column(window->remoteList(), 0), (std::vector<std::string>{"Echo", "Verb", "Broken"}));
    const std::string groups = folder / "app/groups";

    // A relative address with a folder lands under its bare name.
    selectOnly(window->remoteList(), 1);
    window->downloadSelected();
    EXPECT_TRUE(std::filesystem::exists(groups + "/Verb.ngrp"));
    EXPECT_EQ(window->status(), "Group downloaded");
    EXPECT_EQ(column(window->localList(), 0), (std::vector<std::string>{"Echo", "Verb"}));
    EXPECT_EQ(column(window->remoteList(), 0), (std::vector<std::string>{"Echo", "Broken"}));

    // Upgrading over the installed file asks first; Cancel keeps it.
    messages.answer = false;
    messages.shown.clear();
    selectOnly(window->remoteList(), 0);
    window->downloadSelected();
    EXPECT_EQ(messages.shown, std::vector<std::string>{groups + "/Echo.ngrp exists, Overwrite?"});
    // Compares the content and not just the existence, since a file overwritten with version 1.1
    // would exist as well.
    EXPECT_EQ(test::readFile(echo), groupText("displayName=\"Echo\" type=\"com.x.Echo\" version=\"1.0\""));
    EXPECT_EQ(column(window->remoteList(), 0), (std::vector<std::string>{"Echo", "Broken"}));

    // A transfer cut short leaves no file and says why.
    messages.answer = true;
    messages.shown.clear();
    // Verb left the remote list after its download, so Broken has moved up from row 2 to row 1.
    selectOnly(window->remoteList(), 1);
    window->downloadSelected();
    EXPECT_FALSE(std::filesystem::exists(groups + "/Broken.ngrp"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].rfind("Unable to download group\n", 0), 0u) << messages.shown[0];
    EXPECT_EQ(column(window->remoteList(), 0), (std::vector<std::string>{"Echo", "Broken"}));
    // Lists the whole folder, so a partial file left under some other name would be noticed too.
    // The names are sorted because directory_iterator gives no fixed order.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(groups))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Echo.ngrp", "Verb.ngrp"}));
    window->Destroy();
}

TEST_F(CatalogGUITest, FetchReportsUpToDateAndFailures)
{
    publish(entryLine("Echo", "com.x.Echo", "groups/Echo.ngrp", "1.0"));
    CatalogGUI* window = open();
    window->getRemoteCatalog();
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Everything is up to date"});
    EXPECT_EQ(window->remoteList()->GetItemCount(), 0);

    // Messages accumulate in the record, so it is emptied before a step that counts them.
    messages.shown.clear();
    writeConfigStringValue("Catalog.URL", server.url("/nowhere.xml"));
    server.replies["/nowhere.xml"] = {404, "gone", "", 0, false};
    window->getRemoteCatalog();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(window->status(), "");

    // "Set remote catalog" stores what the user typed, empty included.
    onNextDialog([&](wxDialog* dialog) {
        auto* entry = dynamic_cast<TextEntryDialog*>(dialog);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->textCtrl->GetValue().utf8_string(), server.url("/nowhere.xml"));
        screenshot(dialog, "group-manager-catalog-url");
        entry->textCtrl->SetValue("");
        key(entry->textCtrl, WXK_RETURN);
    });
    // The dialog is answered by the handler registered above, which therefore has to be in place
    // before this call.
    window->setRemoteCatalog();
    std::string stored = "unset";
    readConfigStringValue("Catalog.URL", stored);
    EXPECT_EQ(stored, "");
    // Only the tail from /catalog/ on is compared, which leaves the host out. If that part were
    // absent, find() would return npos and substr() would throw, failing the test.
    EXPECT_EQ(CatalogLists::catalogURL().substr(CatalogLists::catalogURL().find("/catalog/")),
              "/catalog/0.9766/catalog.xml");
    window->Destroy();
}

TEST_F(CatalogGUITest, TheLibraryIsReadOnlyOnceTheWindowIsOpened)
{
    // Built hidden at start-up, the window must not start the library's
    // first scan (and its messages) before anyone asked for it.
    GroupFactory::destroy();
    auto* window = new CatalogGUI(frame);
    pump(20);
    // existing() reports the current library or null without building one. Calling instance() here
    // would create the library and defeat the check.
    EXPECT_EQ(GroupFactory::existing(), nullptr);
    EXPECT_EQ(window->localList()->GetItemCount(), 0);
    window->Show();
    pump(50);
    ASSERT_NE(GroupFactory::existing(), nullptr);
    EXPECT_EQ(column(window->localList(), 0), std::vector<std::string>{"Echo"});
    window->Destroy();
}

TEST_F(CatalogGUITest, RemoveAsksAndDeletesTheGroupFile)
{
    CatalogGUI* window = open();
    selectOnly(window->localList(), 0);
    messages.answer = false;
    window->removeSelected();
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Delete this group?: Echo"});
    EXPECT_TRUE(std::filesystem::exists(echo));
    EXPECT_EQ(column(window->localList(), 0), std::vector<std::string>{"Echo"});

    messages.answer = true;
    selectOnly(window->localList(), 0);
    window->removeSelected();
    EXPECT_FALSE(std::filesystem::exists(echo));
    EXPECT_EQ(window->localList()->GetItemCount(), 0);
    // Asks the library as well as the disk: the group must be gone from the catalog in memory, not
    // only from its folder.
    EXPECT_TRUE(GroupFactory::instance()->getCatalog().empty());
    EXPECT_FALSE(window->removeButton()->IsEnabled());
    window->Destroy();
}

// Calls the window's registry callbacks directly. Entries that are not group files and an empty
// list leave the counter at 0; one group added and one removed bring it to 2. Opening the window
// does not count as a refresh.
TEST_F(CatalogGUITest, OnlyGroupChangesOfTheRegistryRefresh)
{
    CatalogGUI* window = open();
    const std::vector<FactoryEntry> plugin{FactoryEntry("com.x.Plugin", "Plugin", "Effects")};
    const std::vector<FactoryEntry> group{FactoryEntry("com.x.G", "G", "", "", FactoryEntry::kGroupFile)};
    window->entriesAdded(plugin);
    window->entriesRemoved(plugin);
    window->entriesAdded({});
    EXPECT_EQ(window->refreshCount(), 0);
    window->entriesAdded(group);
    window->entriesRemoved(group);
    EXPECT_EQ(window->refreshCount(), 2);
    window->Destroy();
}

} // namespace
} // namespace tarvik
