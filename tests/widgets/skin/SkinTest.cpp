/*
 * Tests how skin files are parsed, found and loaded, and what remains when parts of them are
 * missing or damaged. The parsing tests call static functions; the others work on the Skin
 * singleton with its folders redirected into a scratch folder. After writing a skin a test calls
 * rescan(), so that the index knows it, and then load(). Settings a skin lacks come from the
 * default skin, and the tests check the fallbacks through the log and the values left in place.
 */
#include "widgets/skin/Skin.h"

#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/ResourceFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvik;
using tarvik::test::ScratchFolder;

namespace {

// Looks for a part of a line, so messages can be checked without their full wording.
bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A resources folder and three application folders in a scratch folder; the
// resources hold a copy of the shipped default skin unless asked otherwise.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the next line, after which resourcesFolder() gives the scratch
        // folder.
        shipped = ResourceFolders::resourcesFolder() + "/Skins/default";
        ResourceFolders::setResourcesFolder(scratch / "resources");
        ResourceFolders::setApplicationFolders({scratch / "user", scratch / "local", ""});
        std::filesystem::create_directories(scratch / "resources/Skins");
        // Without the recursive option this copies the files directly in the folder, but no
        // subfolders.
        std::filesystem::copy(shipped, scratch / "resources/Skins/default");
    }
    void TearDown() override
    {
        // The skin and the folders are global to the process; left in place, they would carry this
        // test's scratch paths into the next one.
        Skin::destroy();
        ResourceFolders::reset();
    }

    Skin& skin() { return *Skin::instance(); }

    ScratchFolder scratch;
    std::string shipped;
};

TEST(SkinParsing, ColoursReadFourFieldsRepeatingTheLastAndDoNotClamp)
{
    // The factor is 1/255. A field that can't be read counts as 0, a fifth is dropped, and 300
    // stays above 1.0. As the last field is repeated, three fields take their alpha from blue:
    // "0,0,255" is opaque, while "10,20" has an alpha of 20/255.
    const float k = 0.003921569f;
    struct Case {
        const char* text;
        Skin::Colour expected;
    } cases[] = {
        {"0,0,255", {0.0f, 0.0f, 255 * k, 255 * k}},
        {"10,20", {10 * k, 20 * k, 20 * k, 20 * k}},
        {"1,2,3,4,5", {1 * k, 2 * k, 3 * k, 4 * k}},
        {"x,7", {0.0f, 7 * k, 7 * k, 7 * k}},
        {" 12 , 34,56,78", {12 * k, 34 * k, 56 * k, 78 * k}},
        {"300,0,0,255", {300 * k, 0.0f, 0.0f, 255 * k}},
        {"", {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Skin::Colour got = Skin::parseColour(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.text << " field " << i;
    }
    const Skin::Colour blue = Skin::parseColour("0,0,255");
    EXPECT_FLOAT_EQ(blue[2], 1.0f);
    EXPECT_FLOAT_EQ(blue[3], 1.0f);
}

TEST(SkinParsing, StipplesMatchExactNamesOnly)
{
    // Names are case sensitive; anything unknown gives 0xFFFF, all bits set, which is an unbroken
    // line.
    EXPECT_EQ(Skin::parseStipple("DOTTED"), 0x0101);
    EXPECT_EQ(Skin::parseStipple("DASHED"), 0x00FF);
    EXPECT_EQ(Skin::parseStipple("DASH_DOT_DASH"), 0x1C47);
    EXPECT_EQ(Skin::parseStipple("dotted"), 0xFFFF);
    EXPECT_EQ(Skin::parseStipple("SOLID"), 0xFFFF);
    EXPECT_EQ(Skin::parseStipple(""), 0xFFFF);
}

TEST(SkinParsing, LinesAreTrimmedAndCommentsNeedAHashInTheFirstColumn)
{
    Skin::KeyMap keys;
    // A lone \r ends a line too, so " #hidden=2" is a line of its own, and the space before its
    // hash makes it a key instead of a comment. The final true leaves out the window background
    // colour, and the last line counts without a line end.
    Skin::readSkinText("# comment=1\r\n  name  =  Blue Night \r #hidden=2\nnoequals\n\nname=Later\r\n"
                       "nodlet.window.background.color=1,2,3,4\nempty=",
                       keys, true);
    EXPECT_EQ(keys["name"], "Later");
    EXPECT_EQ(keys.count("# comment"), 0u);
    EXPECT_EQ(keys["#hidden"], "2");
    EXPECT_EQ(keys.count("noequals"), 0u);
    EXPECT_EQ(keys.count("nodlet.window.background.color"), 0u);
    EXPECT_EQ(keys["empty"], "");
}

TEST_F(SkinTest, ShippedDefaultSkinSetsEveryColourFontAndImage)
{
    Skin::KeyMap keys;
    // Read with false, so that the window background keys are kept; otherwise they would be
    // missing from the count below.
    ASSERT_TRUE(Skin::readSkinFile(shipped + "/skin", keys, false));
    for (int i = 0; i < Skin::kColourCount; ++i)
        EXPECT_EQ(keys.count(Skin::colourKey(i)), 1u) << Skin::colourKey(i);

    ASSERT_TRUE(skin().load("default"));
    EXPECT_EQ(skin().name(), "Default");
    EXPECT_NE(skin().getColour(Skin::kWindowBackground), *wxWHITE);
    EXPECT_EQ(skin().stipple(Skin::MidiStipple), 0x00FF);
    EXPECT_EQ(skin().inSpacing(), 8u);
    EXPECT_EQ(skin().buttonUpImage().GetWidth(), 20);
    EXPECT_TRUE(skin().buttonDownImage().IsOk());
    for (const std::string* font : {&skin().bodyFont(), &skin().stateFont(), &skin().hudFont(), &skin().groupsFont()})
        EXPECT_TRUE(std::filesystem::exists(*font)) << *font;
    EXPECT_NE(skin().bodyFont().find("DejaVuSans.ttf"), std::string::npos);

    // An index without a colour gives white instead of reading outside the table, negative ones
    // included.
    EXPECT_EQ(skin().getColour(49), *wxWHITE);
    EXPECT_EQ(skin().getColour(1000), *wxWHITE);
    EXPECT_EQ(skin().getColour(-1), *wxWHITE);
    const Skin::Colour& frequency = skin().colour(2);
    // Each part is cut to a whole number, not rounded, so the expected value has to be worked out
    // the same way.
    EXPECT_EQ(skin().getColour(2), wxColour(int(frequency[0] * 255), int(frequency[1] * 255),
                                            int(frequency[2] * 255)));
}

TEST_F(SkinTest, ASkinIsReadOverTheDefaultButNeverTakesItsWindowBackgrounds)
{
    scratch.write("user/Skins/Red/skin", "body.color.top=255,0,0,255\n");
    skin().rescan();
    ASSERT_TRUE(skin().load("default"));
    // A copy, not a reference, because the next load() fills the colours anew.
    const Skin::Colour cable = skin().colour(0);

    ASSERT_TRUE(skin().load("Red"));
    EXPECT_FLOAT_EQ(skin().colour(17)[0], 1.0f);
    EXPECT_FLOAT_EQ(skin().colour(17)[1], 0.0f);
    EXPECT_EQ(skin().colour(0), cable);
    // The default skin has a background other than white, so white here shows that its window
    // colours weren't carried over to Red.
    EXPECT_EQ(skin().getColour(Skin::kWindowBackground), *wxWHITE);
    EXPECT_EQ(skin().getColour(Skin::kApplicationBackground), *wxWHITE);
    // Red sets no name of its own, so the default's shows through, while the folder is already
    // that of Red.
    EXPECT_EQ(skin().name(), "Default");
    EXPECT_EQ(skin().skinFolder(), scratch / "user/Skins/Red");
}

TEST_F(SkinTest, IndexListsNestedSkinsAndTheResourcesCopyWins)
{
    scratch.write("user/Skins/default/skin", "name=User copy\n");
    scratch.write("local/Skins/Deep/inner/skin", "name=Inner\n");
    scratch.write("user/Skins/Night/skin", "name=Night\n");
    skin().rescan();
    std::vector<std::string> names;
    skin().getSkinNames(names);
    // A skin goes by the name of the folder that holds its skin file, so Deep isn't listed but
    // inner is. Capitals sort first.
    EXPECT_EQ(names, (std::vector<std::string>{"Night", "default", "inner"}));

    ASSERT_TRUE(skin().load("default"));
    EXPECT_EQ(skin().name(), "Default");

    test::LogCapture log;
    // Though listed, the nested skin isn't loaded from its folder. load() still returns true, as
    // it does for an unknown name, so the result alone doesn't tell which skin is in use.
    ASSERT_TRUE(skin().load("inner"));
    EXPECT_TRUE(contains(log.errors(), "Skin::load file doesn't exists, reverting to default"));
    EXPECT_EQ(skin().name(), "Default");
    EXPECT_TRUE(skin().load("no such skin"));
    EXPECT_EQ(skin().name(), "Default");
}

TEST_F(SkinTest, DamagedSkinFileGivesAClearErrorAndTheDefaultSkin)
{
    const char damaged[] = "name=Broken\nbody.color.top=1,2\0\0\x7f";
    // The length is passed because the text contains zero bytes, where a plain C string would end;
    // the -1 drops only the closing zero.
    scratch.write("user/Skins/Broken/skin", std::string(damaged, sizeof damaged - 1));
    skin().rescan();
    test::LogCapture log;
    // Unlike a missing skin, a damaged one makes load() return false, yet the default is fully in
    // place afterwards.
    EXPECT_FALSE(skin().load("Broken"));
    EXPECT_TRUE(contains(log.errors(), "Skin file is damaged (binary data): " + (scratch / "user/Skins/Broken/skin")));
    EXPECT_TRUE(contains(log.errors(), "Can't read Skin: "));
    EXPECT_EQ(skin().name(), "Default");
    EXPECT_NE(skin().getColour(Skin::kWindowBackground), *wxWHITE);
    EXPECT_EQ(skin().skinFolder(), scratch / "resources/Skins/default");
}

TEST_F(SkinTest, WithoutAnyDefaultSkinFileTheBuiltInCopyIsUsed)
{
    std::filesystem::remove_all(scratch / "resources/Skins");
    skin().rescan();
    test::LogCapture log;
    // Returns false although the skin is usable: name, font and colours now come from the copy
    // inside the program.
    EXPECT_FALSE(skin().load("default"));
    EXPECT_TRUE(contains(log.errors(), "_defaultSkin is empty?!"));
    EXPECT_TRUE(contains(log.errors(), "Can't read default Skin: " + (scratch / "resources/Skins/default/skin")));
    EXPECT_EQ(skin().name(), "Default");
    EXPECT_FALSE(skin().bodyFont().empty());
    Skin::KeyMap shippedKeys;
    // Only the scratch copy was removed, so the shipped file can still be read. Its background
    // colour and the built-in one must agree, so a change to one needs the same change in the
    // other.
    ASSERT_TRUE(Skin::readSkinFile(shipped + "/skin", shippedKeys, false));
    EXPECT_EQ(skin().colour(14), Skin::parseColour(shippedKeys["background.color"]));
}

TEST_F(SkinTest, MissingFontsFallBackToDejaVuAndTheProgramGoesOn)
{
    scratch.write("user/Skins/Odd/skin",
                  "font.body.normal.mac=NoSuchFont.dfont\nfont.HUD.mac=DejaVuSansMono.ttf\n"
                  "font.body.groups.mac=AlsoMissing.ttf\n");
    skin().rescan();
    ASSERT_TRUE(skin().load("Odd"));
    EXPECT_NE(skin().bodyFont().find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(skin().hudFont().find("DejaVuSansMono.ttf"), std::string::npos);
    // With neither the named font nor GRPFONT1.TTF to be found, the path stays empty; unlike the
    // body font, this one doesn't fall back to DejaVu.
    EXPECT_EQ(skin().groupsFont(), "");

    // The content isn't a real font: the lookup only needs the file to exist. No rescan() is
    // needed, as load() searches for fonts again.
    scratch.write("resources/images/GRPFONT1.TTF", "font");
    ASSERT_TRUE(skin().load("Odd"));
    EXPECT_EQ(skin().groupsFont(), scratch / "resources/images/GRPFONT1.TTF");

    EXPECT_EQ(Skin::findFont({"NoSuchFont.ttf"}), "");
    // The names are tried in order and the first one found wins.
    EXPECT_NE(Skin::findFont({"NoSuchFont.ttf", "DejaVuSans-Bold.ttf"}).find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_FALSE(Skin::fallbackFont("No Such Family").empty());
}

TEST_F(SkinTest, MissingButtonImageLeavesAnEmptyImageAndLogs)
{
    scratch.write("user/Skins/NoImages/skin", "pbutton.up=missing.png\n");
    skin().rescan();
    test::LogCapture log;
    ASSERT_TRUE(skin().load("NoImages"));
    EXPECT_FALSE(skin().buttonUpImage().IsOk());
    // The path in the message lies in the default skin's folder, not in that of NoImages. The
    // failure doesn't stop the load, and the other button image still arrives from the default
    // skin.
    EXPECT_TRUE(contains(log.errors(), "loading through stream failed! for: " + (scratch / "resources/Skins/default/missing.png")));
    EXPECT_TRUE(skin().buttonDownImage().IsOk());
}

} // namespace
