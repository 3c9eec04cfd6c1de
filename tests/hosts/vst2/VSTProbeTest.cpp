/*
 * Runs the plug-in probe in process against a test plug-in and checks the records, log lines and
 * exceptions that come out. A test first steers the plug-in through the shared `control` object,
 * then probes, then reads back both the records and the call counters the plug-in left in
 * `control`. Loops over several cases reset `control` at the top, so that one case's settings do
 * not leak into the next. The bundle's use count in the DLL cache is compared too, which shows
 * that a probe keeps no hold on it, even when it throws.
 */
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/common/VSTDLLCache.h"
#include "hosts/vst2/VSTLoadingException.h"
#include "hosts/vst2/VSTProbe.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class VSTProbeTest : public TestPluginTest {
protected:
    // Uses EXPECT and not ASSERT because a gtest ASSERT cannot return from a function with a
    // result. An exception from the probe passes straight through and skips the use count check,
    // so tests that await one call `queryPlugin` themselves.
    std::vector<VSTCacheRecord> probe(const std::string& path = NODLET_TEST_VST)
    {
        std::vector<VSTCacheRecord> out;
        VSTProbe::queryPlugin(path, out);
        EXPECT_EQ(VSTDLLCache::instance()->useCount(path), 0) << "the probe gives the bundle back";
        return out;
    }
    static std::vector<std::string> typeIds(const std::vector<VSTCacheRecord>& records)
    {
        std::vector<std::string> ids;
        for (const VSTCacheRecord& r : records)
            ids.push_back(r.typeId);
        return ids;
    }
    LogCapture log;
};

TEST_F(VSTProbeTest, APlainPluginGivesOneRecordOfItsNamesAndIdentifier)
{
    // With the arrangements refused the probe has no pairs to list, which leaves the single plain
    // record.
    control->acceptArrangements = false;
    const std::vector<VSTCacheRecord> records = probe();
    ASSERT_EQ(records.size(), 1u);
    const VSTCacheRecord& r = records[0];
    EXPECT_EQ(r.bundlePath, NODLET_TEST_VST);
    EXPECT_EQ(r.bundleName, "nodlet_testvst");
    EXPECT_EQ(r.pluginName, "TestGain");
    EXPECT_EQ(r.vendor, "Test Vendor");
    EXPECT_EQ(r.typeId, "4242");
    // 4242 is 0x00001092; none of its bytes 00, 00, 10 and 92 is a printable character, so each
    // becomes an underscore. The log line below shows the same number in hexadecimal.
    EXPECT_EQ(r.uniqueIdText, "____");
    EXPECT_FALSE(r.isSynth);
    EXPECT_EQ(r.hasIOConfig, 0u);
    EXPECT_EQ(control->closeCalls, 1) << "the effect was closed again";
    EXPECT_TRUE(log.has(",1092,____,Test Vendor,TestGain,Test Product,3,2,2,0,1,1,0,0,1"));
}

TEST_F(VSTProbeTest, SpeakerArrangementsGiveOneEntryPerAcceptedPair)
{
    // The suffixes are compared in order, and the order is not numerical: `_2_2` comes after
    // `_2_8`. Refusing the 5.1 input in the second case removes `_6_6` and leaves `_0_6` as the
    // last entry.
    struct Case {
        int32_t inputs, outputs;
        uint32_t acceptMask;
        bool refuse51Input;
        std::vector<std::string> suffixes;  // after the default entry; empty: one plain record
    } cases[] = {
        {2, 8, ~0u, false, {"_1_1", "_1_2", "_1_6", "_1_8", "_2_6", "_2_8", "_2_2", "_4_4", "_6_6", "_8_8"}},
        {2, 6, ~0u, true, {"_1_1", "_1_2", "_1_6", "_1_8", "_2_6", "_2_8", "_2_2", "_4_4", "_0_6"}},
        // Only the second test accepted: a single pair is dropped.
        {2, 2, 1u << 1, false, {}},
        {0, 6, ~0u, false, {"_0_1", "_0_2", "_0_4", "_0_6"}},
    };
    for (const Case& c : cases) {
        control->reset();
        control->numInputs = c.inputs;
        control->numOutputs = c.outputs;
        control->acceptMask = c.acceptMask;
        control->refuse51Input = c.refuse51Input;
        const std::vector<VSTCacheRecord> records = probe();
        std::vector<std::string> expected = {"4242"};
        for (const std::string& s : c.suffixes)
            expected.push_back("4242" + s);
        EXPECT_EQ(typeIds(records), expected) << c.inputs << " ins " << c.outputs << " outs";
        // The lines below index the first record, so an empty result has to end the test here.
        ASSERT_FALSE(records.empty());
        if (c.suffixes.empty()) {
            EXPECT_EQ(records[0].hasIOConfig, 0u);
            continue;
        }
        const std::string line = records[0].line();
        // The tail is 11 characters long and holds the last four fields: no synth, has an I/O
        // configuration, and -1 for both channel counts. A plain record ends in zeros there
        // instead.
        EXPECT_EQ(line.substr(line.size() - 11), ";0;1;-1;-1;") << "the default entry";
        EXPECT_EQ(records[1].hasIOConfig, 1u);
        // The type id must agree with the record's own counts, as in `4242_8_8` for the first
        // case.
        EXPECT_EQ("4242_" + std::to_string(records.back().numIns) + "_" + std::to_string(records.back().numOuts), records.back().typeId);
    }
}

// The type id is the identifier printed as a signed decimal: 'play' is 0x706c6179, hence
// 1886151033, and 0x80000001 turns negative.
TEST_F(VSTProbeTest, IdentifiersVersionsAndVendorsThatSkipTheArrangementProbe)
{
    struct Case {
        int32_t id;
        intptr_t vstVersion;
        const char* vendor;
        intptr_t vendorVersion;
        const char* typeId;
        const char* chars;
    } cases[] = {
        {vst2::fourCC('p', 'l', 'a', 'y'), 2400, "Test Vendor", 1, "1886151033", "play"},
        {static_cast<int32_t>(0x80000001u), 2300, "Test Vendor", 1, "-2147483647", "____"},
        {4242, 2400, "ina-grm", 198148, "4242", "____"},
        {4242, 2400, "Flux:: / Ircam", 2999, "4242", "____"},
    };
    for (const Case& c : cases) {
        control->reset();
        control->uniqueID = c.id;
        control->vstVersion = c.vstVersion;
        std::strcpy(control->vendorName, c.vendor);
        control->vendorVersion = c.vendorVersion;
        const std::vector<VSTCacheRecord> records = probe();
        ASSERT_EQ(records.size(), 1u) << c.typeId;
        EXPECT_EQ(records[0].typeId, c.typeId);
        EXPECT_EQ(records[0].uniqueIdText, c.chars);
        // One record alone would not prove the skip, since a plug-in that refuses the pairs gives
        // one as well. The counter shows it was not even asked.
        EXPECT_EQ(control->arrangementCalls, 0) << c.typeId << " " << c.vendor;
    }
    // One version past the known-bad one is probed.
    control->reset();
    std::strcpy(control->vendorName, "INA-GRM");
    control->vendorVersion = 198149;
    EXPECT_GT(probe().size(), 1u);
}

TEST_F(VSTProbeTest, NamesFallBackToTheProductAndAnUnknownVendor)
{
    control->acceptArrangements = false;
    control->effectName[0] = '\0';
    control->vendorName[0] = '\0';
    // Or-ed in, so the flags the plug-in already reports stay set.
    control->flags |= vst2::effFlagsIsSynth;
    const std::vector<VSTCacheRecord> records = probe();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pluginName, "Test Product");
    EXPECT_EQ(records[0].vendor, "Unknown vendor");
    EXPECT_TRUE(records[0].isSynth);
    // The whole line pins the field order. The field between vendor and type id is empty but keeps
    // its separator, and the 1 after the underscores is the synth flag.
    EXPECT_EQ(records[0].line(), std::string(NODLET_TEST_VST) +
                                     ";nodlet_testvst;Test Product;Unknown vendor;;4242;____;1;0;0;0;");
}

TEST_F(VSTProbeTest, AShellGivesItsSubPluginsInIdentifierOrder)
{
    control->category = 10;
    // Named in descending order, so that the expected 3 before 7 can only come from sorting.
    control->shellIds[0] = 7;
    control->shellIds[1] = 3;
    control->shellCount = 2;
    const std::vector<VSTCacheRecord> records = probe();
    ASSERT_EQ(typeIds(records), (std::vector<std::string>{"3", "7"}));
    EXPECT_EQ(records[0].pluginName, "Sub 3");
    EXPECT_EQ(records[1].pluginName, "Sub 7");
    EXPECT_EQ(records[0].hasIOConfig, 0u);
    EXPECT_EQ(control->arrangementCalls, 0);

    control->reset();
    control->category = 10;
    EXPECT_TRUE(probe().empty()) << "a shell that names nothing";

    control->reset();
    control->category = 10;
    // The listing is cut off with a log message instead of hanging the probe, and a single record
    // with id 99 remains.
    control->shellNeverEnds = true;
    EXPECT_EQ(typeIds(probe()), std::vector<std::string>{"99"});
    EXPECT_TRUE(log.contains("named more than 1024 sub-plug-ins"));
}

TEST_F(VSTProbeTest, NoRecordsForWhatIsNoPluginAndAnExceptionForAThrowingOne)
{
    EXPECT_TRUE(probe("/usr/lib/vst/Reverb.SO").empty());
    EXPECT_TRUE(probe("/no/such/Reverb.so").empty());
    EXPECT_TRUE(probe(".so").empty());

    control->throwInOpen = true;
    std::vector<VSTCacheRecord> out;
    // Caught by hand, since the message is checked as well, down to its trailing space.
    try {
        VSTProbe::queryPlugin(NODLET_TEST_VST, out);
        ADD_FAILURE() << "no exception";
    } catch (const VSTLoadingException& e) {
        EXPECT_STREQ(e.what(), "caused an error while trying to access its infos ");
    }
    EXPECT_TRUE(out.empty());
}

TEST_F(VSTProbeTest, AbsurdCountsAreRefusedWithTheirReason)
{
    struct Case {
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*setUp)(TestPluginControl&);
        const char* reason;
    } cases[] = {
        {[](TestPluginControl& c) { c.numParams = INT32_MAX; },
         "reports 2147483647 parameters (at most 32767): not offered"},
        {[](TestPluginControl& c) { c.numOutputs = 5000; },
         "reports 2 inputs and 5000 outputs (at most 1024 each): not offered"},
        {[](TestPluginControl& c) { c.numPrograms = -1; }, "reports -1 programs (at most 16384): not offered"},
    };
    for (const Case& c : cases) {
        control->reset();
        c.setUp(*control);
        // Taken before the probe, so the check after the exception compares against whatever count
        // was there.
        const int32_t uses = VSTDLLCache::instance()->useCount(NODLET_TEST_VST);
        std::vector<VSTCacheRecord> out;
        try {
            VSTProbe::queryPlugin(NODLET_TEST_VST, out);
            ADD_FAILURE() << c.reason;
        } catch (const VSTLoadingException& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(VSTDLLCache::instance()->useCount(NODLET_TEST_VST), uses) << c.reason;
    }
}

TEST(VSTProbeTextsTest, SubFoldersAndFourCharacters)
{
    EXPECT_EQ(VSTProbe::subFolderOf("/usr/lib/vst/lsp/a.so", "/usr/lib/vst"), "lsp");
    EXPECT_EQ(VSTProbe::subFolderOf("/usr/lib/vst/a.so", "/usr/lib/vst/"), "");
    // Without a root the part after the `VST` folder counts, and several levels are kept.
    EXPECT_EQ(VSTProbe::subFolderOf("/h/VST/Acme/Space/a.so"), "Acme/Space");
    EXPECT_EQ(VSTProbe::subFolderOf("/h/other/a.so", "/usr/lib/vst"), "");
    EXPECT_EQ(VSTProbe::fourCharacters(vst2::fourCC('A', 'V', 'r', '5')), "AVr5");
    // Byte by byte: 00 gives an underscore, 41 an A, 7f (a control character) an underscore, 42 a
    // B.
    EXPECT_EQ(VSTProbe::fourCharacters(0x00417f42), "_A_B");
}

} // namespace
} // namespace tarvik::test
