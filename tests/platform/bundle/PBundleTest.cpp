/*
 * Writes small property lists into a scratch folder and reads them back through the integer and
 * string readers, which consult the main bundle's Info.plist and then a side-car list beside the
 * bundle. Both lists hang on the process-wide main folder: it has to be set before the side-car is
 * loaded, and the tests that change it restore the executable's folder afterwards. The checks look
 * at the caller's variable as well as at the result, because a refused value may or may not write
 * to it.
 */
#include "platform/bundle/PBundle.h"
#include "support/ScratchFolder.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

std::string plist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

class InfoPlist : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries sit on both sides of the readers' limits: 4294967296 is 2^32 and too wide
        // for int32_t, and the two long texts have 1023 and 1024 bytes around the longest one
        // accepted.
        folder.write("Test.app/Contents/Info.plist",
                     plist("<key>SampleRate</key><integer>48000</integer>\n"
                           "<key>BufferSize</key><integer>-64</integer>\n"
                           "<key>FFTSize</key><integer>4294967296</integer>\n"
                           "<key>FFTOverlap</key><real>4</real>\n"
                           "<key>OSCServerPort</key><real>4.5</real>\n"
                           "<key>ReWireModeCheck</key><false/>\n"
                           "<key>CreateVirtualMIDIPorts</key><true/>\n"
                           "<key>MainWindowTitle</key><string>Nodlet &amp; Co</string>\n"
                           "<key>VirtualMIDIPortName</key><string></string>\n"
                           "<key>DefaultLayout</key><string>" + std::string(1023, 'x') +
                           "</string>\n"
                           "<key>LongText</key><string>" + std::string(1024, 'x') +
                           "</string>\n"
                           "<key>List</key><array><integer>1</integer></array>\n"));
        // SampleRate stands in both lists with different numbers, so the value read tells which
        // list answered. The Side keys exist here alone and prove the fallback.
        folder.write("Test.plist", plist("<key>SampleRate</key><integer>22050</integer>\n"
                                         "<key>SideOnly</key><integer>7</integer>\n"
                                         "<key>SideText</key><string>beside</string>\n"));
        // loadSideCar() takes no path, so the main folder must already point at Test.app for
        // Test.plist to be found.
        PBundle::setMainFolder(folder / "Test.app");
        ASSERT_TRUE(PBundle::loadSideCar());
    }
    // Runs even when the assertion in SetUp() fails, so a later test does not inherit the scratch
    // folder.
    void TearDown() override { PBundle::setMainFolder(PBundle::executableFolder()); }

    test::ScratchFolder folder;
};

TEST_F(InfoPlist, IntegerReaderTellsNumbersFromBooleans)
{
    struct Case {
        const char* key;
        bool result;
        int32_t value;
    };
    // Booleans are the odd case: the result is false, yet the variable receives 0 or 1. A caller
    // can thus tell them from a missing key, which leaves the 99 in place.
    const Case cases[] = {
        {"SampleRate", true, 48000},  // the bundle wins over the side-car
        {"BufferSize", true, -64},
        {"FFTSize", false, 99},       // does not fit 32 bits
        {"FFTOverlap", true, 4},      // a whole real converts
        {"OSCServerPort", false, 99}, // a fraction does not
        {"ReWireModeCheck", false, 0},
        {"CreateVirtualMIDIPorts", false, 1},
        {"MainWindowTitle", false, 99},
        {"List", false, 99},
        {"SideOnly", true, 7},
        {"Missing", false, 99},
    };
    for (const auto& c : cases) {
        int32_t value = 99;
        EXPECT_EQ(readInfoPlistIntValue(c.key, value), c.result) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST_F(InfoPlist, StringReaderTakesTextsUpTo1023Bytes)
{
    struct Case {
        const char* key;
        bool result;
        std::string value;
    };
    // An empty string is a found value and overwrites "keep", unlike a missing key. Numbers are
    // not turned into text.
    const Case cases[] = {
        {"MainWindowTitle", true, "Nodlet & Co"},
        {"VirtualMIDIPortName", true, ""},
        {"DefaultLayout", true, std::string(1023, 'x')},
        {"LongText", false, "keep"},
        {"SampleRate", false, "keep"},
        {"SideText", true, "beside"},
        {"Missing", false, "keep"},
        {"caf\xC3\xA9", false, "keep"},
    };
    for (const auto& c : cases) {
        std::string value = "keep";
        EXPECT_EQ(readInfoPlistStringValue(c.key, value), c.result) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST_F(InfoPlist, SideCarIsOnlyConsultedWhileLoaded)
{
    // SetUp() loaded the side-car; once it is released, the key that stands there alone must read
    // as missing and leave the variable at 1.
    PBundle::releaseSideCar();
    int32_t value = 1;
    EXPECT_FALSE(readInfoPlistIntValue("SideOnly", value));
    EXPECT_EQ(value, 1);
}

TEST(PBundle, SideCarSitsBesideTheBundleWithoutItsExtension)
{
    EXPECT_EQ(PBundle::sideCarPathFor("/opt/Nodlet.app"), "/opt/Nodlet.plist");
    EXPECT_EQ(PBundle::sideCarPathFor("/opt/nodlet/bin/"), "/opt/nodlet/bin.plist");
    // The root folder has no name to build a list's name from, so the answer is empty.
    EXPECT_EQ(PBundle::sideCarPathFor("/"), "");
}

TEST(PBundle, BrokenOrMissingInfoPlistReadsAsEmpty)
{
    test::ScratchFolder folder;
    // The text breaks off inside the integer. The 1 already seen must not come through as a value,
    // so the whole list counts as empty. The file also lies directly in the bundle folder, without
    // Contents.
    folder.write("Broken.app/Info.plist", "<plist><dict><key>SampleRate</key><integer>1");
    folder.write("Broken.plist", "<plist><array/></plist>");
    PBundle::setMainFolder(folder / "Broken.app");
    EXPECT_FALSE(PBundle::loadSideCar());
    int32_t value = 5;
    EXPECT_FALSE(readInfoPlistIntValue("SampleRate", value));
    EXPECT_EQ(value, 5);
    // This folder was not created at all; a missing list has to behave like a broken one.
    PBundle::setMainFolder(folder / "Empty.app");
    EXPECT_FALSE(readInfoPlistIntValue("SampleRate", value));
    EXPECT_EQ(value, 5);
    PBundle::setMainFolder(PBundle::executableFolder());
}

} // namespace
} // namespace tarvik
