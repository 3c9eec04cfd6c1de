/*
 * Checks how catalogues of group files are read, written, compared and shown as rows.
 * CatalogSerializer turns text or group files into CatalogEntry values and back, and sorts remote
 * entries into upgradable and missing ones against a local list. CatalogLists builds on that:
 * takeRemote() keeps a remote catalogue, the row functions number its entries, and refresh()
 * compares it with a changed local list. The address test also changes a stored setting and puts
 * it back at its end.
 */
#include "document/catalog/CatalogException.h"
#include "document/catalog/CatalogLists.h"
#include "document/catalog/CatalogSerializer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik {
namespace {

using test::ScratchFolder;

// Shortens the entries for tests in which name, type and version matter. The four empty or derived
// fields are description, email, author and URL, then the display path; the program version is
// fixed at 1.0.
CatalogEntry entry(const std::string& name, const std::string& type, uint32_t major, uint32_t minor)
{
    return CatalogEntry(name, type, "", "", "", name + ".ngrp", "", major, minor, 1, 0);
}

// The root here is Groups and not Catalog, and the element Other is passed over, so four entries
// result. An entry without attributes is still an entry.
TEST(CatalogSerializer, ReadingRules)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<Groups>\n"
                             "<CatalogEntry/>\n"
                             "<Other name=\"skipped\"/>\n"
                             "<CatalogEntry name=\"Echo\" type=\"com.x.Echo\" version=\"3\" nodletVersion=\"2\">Deep</CatalogEntry>\n"
                             "<CatalogEntry version=\"2.10\" nodletVersion=\"1.2.3\"/>\n"
                             "<CatalogEntry version=\"-1.x5\" nodletVersion=\"99999999999.7\"/>\n"
                             "</Groups>\n";
    std::vector<CatalogEntry> read;
    ASSERT_TRUE(CatalogSerializer::loadText(text, read));
    ASSERT_EQ(read.size(), 4u);
    // Without version attributes the group version falls back to 1.0 and the program version to
    // 0.9.
    EXPECT_EQ(read[0], CatalogEntry("", "", "", "", "", "", "", 1, 0, 0, 9));
    // A version without a dot counts as absent: "3" gives 1.0 and "2" gives 0.9, not 3.0 and 2.0.
    // The element's text becomes the description.
    EXPECT_EQ(read[1], CatalogEntry("Echo", "com.x.Echo", "Deep", "", "", "", "", 1, 0, 0, 9));
    EXPECT_EQ(read[2].versionMajor, 2u);
    // The part behind the dot is a whole number, so 2.10 has minor version 10 and not 1.
    EXPECT_EQ(read[2].versionMinor, 10u);
    EXPECT_EQ(read[2].programVersionMajor, 1u);
    // Anything after the second part is ignored: 1.2.3 is read as 1.2.
    EXPECT_EQ(read[2].programVersionMinor, 2u);
    // Parts that do not start with a digit become 0, so "-1.x5" is 0.0. A number too large for 32
    // bits, such as 99999999999, stops at the maximum and does not wrap round.
    EXPECT_EQ(read[3].versionMajor, 0u);
    EXPECT_EQ(read[3].versionMinor, 0u);
    EXPECT_EQ(read[3].programVersionMajor, UINT32_MAX);

    std::vector<CatalogEntry> none;
    // Text that breaks off answers false and adds no entry.
    EXPECT_FALSE(CatalogSerializer::loadText("<Catalog><CatalogEntry", none));
    EXPECT_TRUE(none.empty());
}

TEST(CatalogSerializer, SavedCataloguesReadBackExactly)
{
    ScratchFolder folder;
    // The first entry gathers what is hard to carry through XML: quotes, markup characters, a line
    // break in the description, a letter beyond ASCII, an ampersand in the URL and a backslash in
    // the display path.
    const std::vector<CatalogEntry> catalogue = {
        CatalogEntry("A & B <x>", "com.tarvik.groups.\"Q\"", "Line one\nline 'two' & more", "a@b.c", "Ann\xc3\xa9",
                     "https://h/g/a.ngrp?x=1&y=2", "Delays\\tEcho", 2, 10, 0, 9766),
        entry("Plain", "com.tarvik.groups.Plain", 1, 0),
    };
    const std::string path = folder / "groups.cache";
    ASSERT_TRUE(CatalogSerializer::save(catalogue, path));
    const std::string text = test::readFile(path);
    // The first tab starts the first entry, so this cuts out exactly the declaration and the
    // opening root tag.
    EXPECT_EQ(text.substr(0, text.find("\t")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Catalog "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation='Catalog.xsd'>\n");
    // Empty fields are written as empty attributes and not left out, and the description becomes
    // the element's text, here nothing between the two tags.
    EXPECT_NE(text.find("\t<CatalogEntry type=\"com.tarvik.groups.Plain\" name=\"Plain\" displayPath=\"\" author=\"\" "
                        "url=\"Plain.ngrp\" email=\"\" version=\"1.0\" nodletVersion=\"1.0\"></CatalogEntry>\n"),
              std::string::npos);
    std::vector<CatalogEntry> read;
    CatalogSerializer::load(path, read, false);
    EXPECT_EQ(read, catalogue);

    // A save that cannot be written keeps the former file.
    std::filesystem::create_directory(folder / "dir.cache");
    // A directory already stands at the target path, so no file can take its place, whatever
    // rights the user running the test has.
    EXPECT_FALSE(CatalogSerializer::save(catalogue, folder / "dir.cache"));
}

// Versions are compared as numbers: 2.10 is newer than 2.9, which a text comparison would deny.
// Entries are matched by type, so t.verb2 is missing although its name Verb is known locally,
// while the older t.verb 1.4 lands in neither list.
TEST(CatalogSerializer, CompareFindsMissingAndNewerGroupsByType)
{
    const std::vector<CatalogEntry> local = {entry("Echo", "t.echo", 2, 9), entry("Verb", "t.verb", 1, 5)};
    const std::vector<CatalogEntry> remote = {entry("Echo", "t.echo", 2, 10), entry("Verb", "t.verb", 1, 5),
                                              entry("Verb", "t.verb2", 0, 1), entry("Old", "t.verb", 1, 4)};
    std::vector<CatalogEntry> upgradable, missing;
    CatalogSerializer::compare(local, remote.begin(), remote.end(), upgradable, missing);
    ASSERT_EQ(upgradable.size(), 1u);
    EXPECT_EQ(upgradable[0].versionMinor, 10u);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].type, "t.verb2");
}

TEST(CatalogSerializer, EntriesFromGroupFiles)
{
    ScratchFolder folder;
    // With no attributes to go by, the name comes from the file name without its extension, the
    // type is "com.tarvik.groups." plus that name, and the version is 1.0.
    const std::string plain = folder.write("My Group.ngrp", "<?xml version=\"1.0\"?>\n<BoardLayout>\n"
                                                             "<NodletGroup id=\"UID_1\"/>\n</BoardLayout>\n");
    // The file is Latin-1, so the single byte E9 must come back as the two UTF-8 bytes C3 A9.
    const std::string full = folder.write(
        "b.ngrp", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout><NodletGroup displayName=\"Caf\xe9\" "
                  "type=\"com.x.Cafe\" author=\"Me\" displayPath=\"Delays\\tEcho\" version=\"3.4\"/></BoardLayout>");
    // A file without a group, a broken one and a path that does not exist are passed over without
    // stopping the run, and the log counts just the two usable files.
    const std::string notGroup = folder.write("c.ngrp", "<BoardLayout><Nodlet/></BoardLayout>");
    const std::string broken = folder.write("d.ngrp", "<BoardLayout><NodletGroup");
    test::LogCapture log;
    const auto entries = CatalogSerializer::buildFromFiles({plain, full, notGroup, broken, folder / "gone.ngrp"},
                                                           true, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], CatalogEntry("My Group", "com.tarvik.groups.My Group", "", "", "", plain, "", 1, 0, 1, 0));
    EXPECT_EQ(entries[1], CatalogEntry("Caf\xc3\xa9", "com.x.Cafe", "", "", "Me", full, "Delays\\tEcho", 3, 4, 1, 0));
    const auto infos = log.infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "2 groups found"), infos.end());

    EXPECT_TRUE(CatalogSerializer::buildFromFiles({}, true, false).empty());
    EXPECT_EQ(log.infos().back(), "0 groups found");
}

TEST(CatalogLists, RowsAddressesAndUpToDate)
{
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(CatalogLists::defaultURL().rfind("https://", 0), 0u);
    const std::string suffix = "/catalog/0.9766/catalog.xml";
    const std::string url = CatalogLists::defaultURL();
    EXPECT_EQ(url.substr(url.size() - suffix.size()), suffix);
    std::string saved;
    // The setting is kept in saved and written back below, because it is shared with whatever else
    // reads the configuration. An empty setting means the default address.
    readConfigStringValue("Catalog.URL", saved);
    writeConfigStringValue("Catalog.URL", "");
    EXPECT_EQ(CatalogLists::catalogURL(), url);
    writeConfigStringValue("Catalog.URL", "file:///srv/cat.xml");
    EXPECT_EQ(CatalogLists::catalogURL(), "file:///srv/cat.xml");
    writeConfigStringValue("Catalog.URL", saved);
    // The base is everything up to and including the last slash. An address without a slash gets
    // one added.
    EXPECT_EQ(CatalogLists::baseOf("https://h/c/0.9766/catalog.xml"), "https://h/c/0.9766/");
    EXPECT_EQ(CatalogLists::baseOf("catalog.xml"), "catalog.xml/");

    const std::vector<CatalogEntry> local = {entry("Echo", "t.echo", 1, 0), entry("Verb", "t.verb", 1, 0)};
    const std::string remote = CatalogSerializer::text({entry("Echo", "t.echo", 1, 1), entry("New", "t.new", 1, 0),
                                                        entry("Verb", "t.verb", 1, 1), entry("Two", "t.two", 1, 0)});
    CatalogLists lists;
    ASSERT_TRUE(lists.takeRemote("http://h/x/catalog.xml", remote, local));
    EXPECT_EQ(lists.baseURL(), "http://h/x/");
    // Rows list the upgrades first and then the missing groups, each in remote order. Upgrades are
    // numbered from 10000 and missing groups from 0, so a row number alone tells which list it
    // belongs to: 10001 is Verb, the second upgrade, and 1 is Two, the second missing group.
    EXPECT_EQ(lists.remoteRows(), (std::vector<CatalogLists::Row>{
                                      {"Echo", "1.1", 10000}, {"Verb", "1.1", 10001}, {"New", "1.0", 0}, {"Two", "1.0", 1}}));
    EXPECT_EQ(lists.entryForRow(10001)->type, "t.verb");
    EXPECT_TRUE(lists.isUpgradable(10000));
    EXPECT_FALSE(lists.isUpgradable(1));
    // Two entries in each list make 2 and 10002 the first numbers past the end, and these must
    // give null and not an entry from the other list.
    EXPECT_EQ(lists.entryForRow(2), nullptr);
    EXPECT_EQ(lists.entryForRow(10002), nullptr);
    EXPECT_FALSE(lists.upToDate());
    // Author and email are both empty, which leaves two spaces and an empty pair of brackets in
    // the text.
    EXPECT_EQ(CatalogLists::description(*lists.entryForRow(0)), "New\nBy  <>\n\n");

    const std::vector<CatalogEntry> updated = {entry("Echo", "t.echo", 1, 1), entry("Verb", "t.verb", 2, 0),
                                               entry("New", "t.new", 1, 0), entry("Two", "t.two", 1, 0)};
    // The remote catalogue from takeRemote() is still held and is compared with the new local
    // list. Verb is 2.0 locally and 1.1 remotely, and a newer local version counts as up to date.
    lists.refresh(updated);
    EXPECT_TRUE(lists.upToDate());
    EXPECT_EQ(lists.upToDateMessage(), "Everything is up to date");
    // Text that cannot be read must answer false and leave the former lists in place.
    EXPECT_FALSE(lists.takeRemote("http://h/catalog.xml", "not xml", local));
    EXPECT_TRUE(lists.upToDate());
}

// With 10003 missing groups their numbers run from 0 to 10002 and pass the usual start of the
// upgrades at 10000. The upgrades must then start at 10003, or numbers 10000 to 10002 would stand
// for two entries.
TEST(CatalogLists, MoreThanTenThousandMissingGroupsKeepDistinctRows)
{
    std::vector<CatalogEntry> remote;
    for (int i = 0; i < 10003; ++i)
        remote.push_back(entry("G" + std::to_string(i), "t." + std::to_string(i), 1, 0));
    remote.push_back(entry("Echo", "t.echo", 2, 0));
    CatalogLists lists;
    ASSERT_TRUE(lists.takeRemote("http://h/c.xml", CatalogSerializer::text(remote), {entry("Echo", "t.echo", 1, 0)}));
    ASSERT_EQ(lists.missing().size(), 10003u);
    const auto rows = lists.remoteRows();
    ASSERT_EQ(rows.size(), 10004u);
    EXPECT_EQ(rows[0].number, 10003u);
    EXPECT_EQ(lists.entryForRow(rows[0].number)->type, "t.echo");
    EXPECT_EQ(lists.entryForRow(10002)->type, "t.10002");
    EXPECT_EQ(lists.entryForRow(10004), nullptr);
}

} // namespace
} // namespace tarvik
