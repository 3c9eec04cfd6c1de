/*
 * Installs skins from small zip archives written by the tests, by way of the User Interface page
 * and the confirmation dialog that opens on top of it. The fixture points the resource folders and
 * the shared Skin object at scratch folders and puts them back afterwards. Each test registers its
 * answer to the confirmation before it starts the installation, because that dialog runs a modal
 * loop inside the one of runDialog. The files on disk are checked after the preferences dialog has
 * closed.
 */
#include "PrefsFixture.h"

#include "app/SkinZip.h"
#include "app/preferences/SkinInstallDialog.h"
#include "app/preferences/UIPane.h"
#include "widgets/buttons/PButton.h"
#include "widgets/ResourceFolders.h"
#include "widgets/controls/Choice.h"
#include "widgets/skin/Skin.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/radiobox.h>

#include <filesystem>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

class SkinInstallTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        // wxFileSystem keeps its handlers for the whole process while SetUp runs for each test, so
        // the flag stops a second registration. wxFileSystem owns the handler it is given.
        static bool registered = false;
        if (!registered)
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
        fs::create_directories(services.appFolders[0] + "/Skins");
        ResourceFolders::setApplicationFolders(services.appFolders);
        Skin::instance()->rescan();
    }
    void TearDown() override
    {
        // A test may leave a skin loaded from the scratch folder. The folders are reset before the
        // rescan, and the default skin is loaded last, from the renewed list.
        ResourceFolders::reset();
        Skin::instance()->rescan();
        Skin::instance()->load("default");
        PrefsTest::TearDown();
    }
    std::string archive(const std::string& name, const ZipEntries& entries)
    {
        const std::string path = prefsFolder / name;
        writeZip(path, entries);
        return path;
    }
};

TEST_F(SkinInstallTest, InstallsTheArchivesOffersTheSkinsAndAppliesTheChosenOne)
{
    const std::string dark = archive("Dark.zip", {{"Dark Theme/skin", "name=Dark Theme\ncolor.22=20,20,20,255\n"},
                                                  {"Dark Theme/bg.png", "png"}});
    // This archive has no enclosing folder and spells its skin file in capitals; it must still end
    // up as Flat/skin.
    const std::string flat = archive("Flat.zip", {{"SKIN", "name=Flat\n"}, {"knob.png", "k"}});
    // The skin file lies two folders deep here, one more than in Dark.zip, and the archive is
    // refused.
    const std::string nested = archive("Nested.zip", {{"Outer/Inner/skin", "s"}});
    const std::string escape = archive("Escape.zip", {{"../x/skin", "s"}});
    runDialog([&](PrefDialog& dialog) {
        auto* ui = show<UIPane>(dialog, "User Interface");
        // Stands in for the file chooser, so the click on the install button gets these four paths
        // without another dialog.
        ui->chooseArchives = [&](wxWindow*) { return std::vector<std::string>{dark, flat, nested, escape}; };
        std::vector<std::string> offered;
        onNext<SkinInstallDialog>([&](SkinInstallDialog* confirm) {
            // No network folder: two choices.
            EXPECT_EQ(confirm->radioBox()->GetCount(), 2u);
            screenshot(confirm, "preferences-skin-install");
            click(confirm->FindWindow(wxID_OK));
        });
        click(ui->installButton);
        // Each of the two refused archives gives its own message and the two installed ones share
        // the closing message, which makes three.
        ASSERT_TRUE(waitUntil([&] { return messages.size() == 3; }));
        EXPECT_EQ(messages[0], nested + " is not a proper skin file");
        EXPECT_EQ(messages[1], escape + " is not a proper skin file");
        EXPECT_EQ(messages[2], "Skin files have been installed.");
        // The list in the open dialog must already offer the new skins, since one of them is
        // chosen and applied next.
        EXPECT_NE(ui->skinField->choice()->FindString("Dark Theme", true), wxNOT_FOUND);
        EXPECT_NE(ui->skinField->choice()->FindString("Flat", true), wxNOT_FOUND);
        chooseLabel(ui->skinField, "Dark Theme");
        screenshot(&dialog, "preferences-skin-chosen");
        pressApply(dialog);
    });
    const std::string skins = services.appFolders[0] + "/Skins/";
    EXPECT_TRUE(fs::is_regular_file(skins + "Dark Theme/skin"));
    EXPECT_TRUE(fs::is_regular_file(skins + "Dark Theme/bg.png"));
    EXPECT_TRUE(fs::is_regular_file(skins + "Flat/skin"));
    EXPECT_TRUE(fs::is_regular_file(skins + "Flat/knob.png"));
    EXPECT_FALSE(fs::exists(skins + "Nested"));
    // Unpacked below user/Skins, the entry ../x/skin would land in user/x; unpacked below user, it
    // would land in x. Both places must stay empty.
    EXPECT_FALSE(fs::exists(prefsFolder / "user/x"));
    EXPECT_FALSE(fs::exists(prefsFolder / "x"));
    EXPECT_EQ(storedText("Application.skinName"), "Dark Theme");
    EXPECT_EQ(Skin::instance()->name(), "Dark Theme");

    // The log names each skin, in name order, before the closing message.
    std::vector<std::string> installed;
    for (const std::string& line : log->infos())
        if (line.rfind("installed new skin: ", 0) == 0)
            installed.push_back(line);
    // Comparing the whole list also shows that neither refused archive was logged as installed.
    EXPECT_EQ(installed, (std::vector<std::string>{"installed new skin: Dark Theme", "installed new skin: Flat"}));
}

TEST_F(SkinInstallTest, CancellingTheConfirmationInstallsNothing)
{
    // All three folders are known here, hence three choices. The services have to change before
    // runDialog, which hands them to the dialog it builds.
    services.appFolders = {services.appFolders[0], services.appFolders[1], prefsFolder / "network"};
    const std::string dark = archive("Dark.zip", {{"Dark/skin", "s"}});
    runDialog([&](PrefDialog& dialog) {
        auto* ui = show<UIPane>(dialog, "User Interface");
        bool asked = false;
        onNext<SkinInstallDialog>([&](SkinInstallDialog* confirm) {
            asked = true;
            EXPECT_EQ(confirm->radioBox()->GetCount(), 3u);
            key(confirm, WXK_ESCAPE);
        });
        // Calls the installation directly, without button or chooser. It returns after the
        // confirmation has closed, so the flag can be checked at once.
        ui->installSkins({dark});
        EXPECT_TRUE(asked);
        // runDialog returns only when the preferences dialog closes, so the body has to end it.
        key(&dialog, WXK_ESCAPE);
    });
    EXPECT_FALSE(fs::exists(services.appFolders[0] + "/Skins/Dark"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinInstallTest, TheChosenDomainIsTheFolderTheSkinGoesTo)
{
    // Local folder unknown, network known: the second choice is the network.
    services.appFolders = {services.appFolders[0], "", prefsFolder / "network"};
    fs::create_directories(prefsFolder / "network/Skins");
    const std::string dark = archive("Dark.zip", {{"Dark/skin", "s"}});
    runDialog([&](PrefDialog& dialog) {
        auto* ui = show<UIPane>(dialog, "User Interface");
        onNext<SkinInstallDialog>([&](SkinInstallDialog* confirm) {
            ASSERT_EQ(confirm->radioBox()->GetCount(), 2u);
            // Network is entry 1 of the box but entry 2 of appFolders, because the empty local
            // folder is left out. The position in the box is therefore not the folder's index, and
            // the file check at the end depends on that being taken into account.
            EXPECT_EQ(confirm->radioBox()->GetString(1), "Network");
            // The toolkit does not tell where its buttons are: click down
            // the box until the second one takes.
            wxRadioBox* box = confirm->radioBox();
            // Clicks at 10, 16, 22 and so on. Hitting the first button on the way does no harm, as
            // the selection stays 0 and the loop goes on.
            for (int y = 10; y < box->GetSize().y && box->GetSelection() != 1; y += 6)
                click(box, wxPoint(16, y));
            EXPECT_EQ(box->GetSelection(), 1);
            key(confirm, WXK_RETURN);
        });
        ui->installSkins({dark});
        key(&dialog, WXK_ESCAPE);
    });
    EXPECT_TRUE(fs::is_regular_file(prefsFolder / "network/Skins/Dark/skin"));
    EXPECT_FALSE(fs::exists(services.appFolders[0] + "/Skins/Dark"));
}

} // namespace
} // namespace tarvik::test
