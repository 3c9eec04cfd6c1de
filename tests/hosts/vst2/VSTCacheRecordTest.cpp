/*
 * Checks the text forms in which plug-in records and file lists are stored. Tables of cases go
 * through line and parse: what was written must read back equal, and odd lines must either be
 * refused or give bounded values. A refused record line leaves the caller's record as it was. The
 * last test also covers the splitting of a text into lines, the step that comes before such
 * parsing.
 */
#include "hosts/vst2/VSTCacheRecord.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Fills the seven text fields, which stay the same in each case. The four that follow in a line
// (instrument flag, configuration flag, inputs, outputs) are set by the test.
VSTCacheRecord reverb()
{
    VSTCacheRecord r;
    r.bundlePath = "/v/Acme/Reverb.so";
    r.bundleName = "Reverb";
    r.pluginName = "Big Reverb";
    r.vendor = "Acme";
    r.subFolder = "Acme";
    r.typeId = "1886151033";
    r.uniqueIdText = "play";
    return r;
}

TEST(VSTCacheRecordTest, LinesHaveElevenFieldsEachEndedBySemicolonAndReadBack)
{
    struct Case {
        bool synth;
        uint32_t config;
        int32_t ins, outs;
        // Starts at the seventh field, so a tail such as ";play;1;1;2;6;" reads as an instrument
        // with a configuration of 2 inputs and 6 outputs.
        const char* tail;
    } cases[] = {
        {false, 0, 0, 0, ";play;0;0;0;0;"},
        {true, 0, 0, 0, ";play;1;0;0;0;"},
        {false, 1, -1, -1, ";play;0;1;-1;-1;"},
        {true, 1, 2, 6, ";play;1;1;2;6;"},
    };
    for (const Case& c : cases) {
        VSTCacheRecord r = reverb();
        r.isSynth = c.synth;
        r.hasIOConfig = c.config;
        r.numIns = c.ins;
        r.numOuts = c.outs;
        EXPECT_EQ(r.line(), std::string("/v/Acme/Reverb.so;Reverb;Big Reverb;Acme;Acme;1886151033") + c.tail);
        VSTCacheRecord back;
        ASSERT_TRUE(VSTCacheRecord::parse(r.line(), back));
        EXPECT_EQ(back, r) << r.line();
    }
}

TEST(VSTCacheRecordTest, ReadsAnyLineWithoutTrustingIt)
{
    // Long enough to be refused for the path alone. The last row is refused for its total length,
    // although its eleven fields are short and complete.
    const std::string longPath(5000, 'p');
    // A line needs a path, a type id and seven semicolons to be read. A configuration counts only
    // with flag 1 and both numbers in range: 2 and 98 are kept, while 1025, -2 or a number too big
    // for 32 bits sets the flag and both counts to 0. Letters read as 0 and leave the flag at 1.
    // The instrument flag is true for "1", not for "yes".
    struct Case {
        std::string line;
        bool read;
        bool synth = false;
        uint32_t config = 0;
        int32_t ins = 0, outs = 0;
    } cases[] = {
        {"a;b;c;d;e;7;g;1", true, true, 0, 0, 0},          // stops after field 8
        {"a;b;c;d;e;7;g;0;", true, false, 0, 0, 0},        // nothing after field 8
        {"a;b;c;d;e;7;", false},                           // only six ";"
        {"", false},
        {";b;c;d;e;7;g;0;0;0;0;", false},                  // no path
        {"a;b;c;d;e;;g;0;0;0;0;", false},                  // no type id
        {"a;;;;;7;;0;1;3;4", true, false, 1, 3, 4},        // empty texts, last field to the end
        {"a;b;c;d;e;7;g;0;1;x;y;", true, false, 1, 0, 0},  // no numbers give 0
        {"a;b;c;d;e;7;g;0;1;99999999999;2;", true, false, 0, 0, 0},
        {"a;b;c;d;e;7;g;0;1;-2;2;", true, false, 0, 0, 0},
        {"a;b;c;d;e;7;g;0;1;1025;2;", true, false, 0, 0, 0},
        {"a;b;c;d;e;7;g;0;1;2;98;", true, false, 1, 2, 98},
        {"a;b;c;d;e;7;g;0;2;3;4;", true, false, 0, 0, 0},
        {"a;b;c;d;e;7;g;0;1", true, false, 0, 0, 0},
        {"a;b;c;d;e;7;g;yes;1;1;1;", true, false, 1, 1, 1},
        {"a;b;c;d;e;7;g;0;1;2;6;more;fields;", true, false, 1, 2, 6},
        {longPath + ";b;c;d;e;7;g;0;0;0;0;", false},
        {"a;b;c;d;e;7;g;0;0;0;0;" + std::string(9000, 'x'), false},
    };
    for (const Case& c : cases) {
        VSTCacheRecord r;
        // A marker that shows whether parse wrote to the record. It must survive a refusal and
        // give way to "7" otherwise.
        r.typeId = "untouched";
        ASSERT_EQ(VSTCacheRecord::parse(c.line, r), c.read) << c.line.substr(0, 60);
        if (!c.read) {
            EXPECT_EQ(r.typeId, "untouched");
            continue;
        }
        EXPECT_EQ(r.typeId, "7");
        EXPECT_EQ(r.isSynth, c.synth) << c.line;
        EXPECT_EQ(r.hasIOConfig, c.config) << c.line;
        EXPECT_EQ(r.numIns, c.ins) << c.line;
        EXPECT_EQ(r.numOuts, c.outs) << c.line;
    }
}

TEST(VSTCacheRecordTest, FileListLinesInBothFormsAndLineEnds)
{
    const VSTFileListRecord r{"4096", "1766100000"};
    EXPECT_EQ(VSTFileListRecord::line("/v/a.so", r, ','), "/v/a.so,4096,1766100000");
    EXPECT_EQ(VSTFileListRecord::line("/v/a.so", r, ':'), "/v/a.so:4096:1766100000");

    // The separator must be the one the line was written with: a comma line read with ':' has no
    // fields to split and is refused. A missing path or third field refuses the line too, while
    // text after the third field is ignored.
    struct Case {
        const char* line;
        char separator;
        bool read;
        const char* path;
    } cases[] = {
        {"/v/a.so:4096:1766100000", ':', true, "/v/a.so"},
        {"/v/a.so:4096:1766100000:extra", ':', true, "/v/a.so"},
        {"/v/a.so,4096,1766100000", ',', true, "/v/a.so"},
        {"/v/a.so,4096,1766100000", ':', false, ""},
        {"/v/a.so:4096", ':', false, ""},
        {":4096:1766100000", ':', false, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        VSTFileListRecord out;
        ASSERT_EQ(VSTFileListRecord::parse(c.line, c.separator, path, out), c.read) << c.line;
        if (c.read) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(out, r);
        }
    }

    std::vector<std::string> lines;
    // A lone "\r", a lone "\n" and the pair "\r\n" each end one line. The pair does not add an
    // empty line, but "\n\n" does, and the last line needs no ending.
    VSTCacheRecord::splitLines("a\rb\r\nc\nd\n\ne", [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

} // namespace
} // namespace tarvik::test
