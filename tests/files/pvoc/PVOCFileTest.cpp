/*
 * Feeds PVOCFile with headers and frames that PVOCBytes builds in memory, and compares what it
 * loads with the formulas the frames were made from. Tests change single header fields before the
 * bytes are made, or cut the bytes afterwards, so the header and the data disagree in one known
 * way. readBytes() brings them in through a string stream, expectFrames() compares every bin, and
 * hasLine() looks for the log line that belongs to the case. The last test goes through a file on
 * disk.
 */
#include "files/pvoc/PVOCBytes.h"
#include "files/pvoc/PVOCFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace tarvik {
namespace {

using test::PVOCBytes;

// The size is passed beside the stream, which lets read() hold the sizes stated in the header
// against what is there. The path given to the PVOCFile needs no file behind it.
int32_t readBytes(PVOCFile& file, const std::string& bytes)
{
    std::istringstream in(bytes);
    return file.read(in, int64_t(bytes.size()));
}

// Matches any part of a line, so a test can name just the piece that matters.
bool hasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void expectFrames(const PVOCFile& file, int32_t frames, int32_t size)
{
    // These two stop the helper before it indexes frames or bins that were not loaded. They leave
    // only this function; the calling test goes on.
    ASSERT_EQ(file.frameCount, frames);
    ASSERT_EQ(file.fftSize, size);
    EXPECT_EQ(file.sampleRate, 44100.0f);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t bin = 0; bin < size / 2; ++bin) {
            // Magnitudes are stored multiplied by the frame size and scaled back on loading, so
            // rounding is allowed for. Frequencies are stored as they are and must match exactly.
            EXPECT_FLOAT_EQ(file.magnitudeFrame(f)[bin], PVOCBytes::magnitude(f, bin)) << f << "/" << bin;
            EXPECT_EQ(file.frequencyFrame(f)[bin], PVOCBytes::frequency(f, bin)) << f << "/" << bin;
        }
}

TEST(PVOCFile, BothMagicsInBothByteOrdersLoadTheSameFrames)
{
    // line is null where the bytes are swapped: those files load without either of the two
    // messages.
    struct Case {
        int32_t magic;
        bool swapped;
        const char* line;
    } cases[] = {
        {PVOCHeader::kCsoundMagic, false, "CSound file!"},
        {PVOCHeader::kSoundHackMagic, false, "SoundHack file!"},
        {PVOCHeader::kCsoundMagic, true, nullptr},
        {PVOCHeader::kSoundHackMagic, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magic);
        SCOPED_TRACE(c.swapped);
        // Frame bytes 136 and data bytes 680: low bytes of 0x80 and above.
        PVOCBytes bytes(32, 5);
        // Set before bytes() is called, which swaps a copy of the header and with it the magic.
        bytes.header.magic = c.magic;
        test::LogCapture log;
        PVOCFile file("/x.pv");
        // 136 is 0x88 and 680 is 0x2A8, so the low byte of each has its top bit set. A swap that
        // carried that bit up as a sign would get both sizes wrong.
        ASSERT_EQ(readBytes(file, bytes.bytes(c.swapped)), PVOCFile::Loaded);
        expectFrames(file, 5, 32);
        // Also checks that the other magic's message is absent; with a null line neither may
        // appear.
        EXPECT_EQ(hasLine(log.infos(), "CSound file!"), c.line && std::string(c.line) == "CSound file!");
        EXPECT_EQ(hasLine(log.infos(), "SoundHack file!"), c.line && std::string(c.line) == "SoundHack file!");
    }
}

TEST(PVOCFile, SwappedMagicsAreTheByteReversedForms)
{
    PVOCHeader header;
    header.magic = PVOCHeader::kCsoundMagic;
    swapPVOCHeader(header);
    EXPECT_EQ(header.magic, PVOCHeader::kCsoundMagicSwapped);
    header.magic = PVOCHeader::kSoundHackMagic;
    header.info[0] = 0x12;
    swapPVOCHeader(header);
    EXPECT_EQ(header.magic, PVOCHeader::kSoundHackMagicSwapped);
    // The swap turns the header's words round but leaves info as it is.
    EXPECT_EQ(header.info[0], 0x12);
}

TEST(PVOCFile, HeadersThatCannotDescribeFramesAreRefused)
{
    // Each case spoils one field of a header that is otherwise good, so the refusal can only come
    // from that field. A frame size of 1 has no bin at all (1 / 2 is 0), and at 2^30 points a
    // frame of four-byte values would take 4 GiB, more than a 32-bit size can state.
    struct Case {
        const char* what;
        std::function<void(PVOCHeader&)> change;
        const char* line;
    } cases[] = {
        {"frame format 6", [](PVOCHeader& h) { h.frameFormat = 6; }, "Nodlet currently only Supports PVA_PVOC frame format"},
        {"data format 40", [](PVOCHeader& h) { h.dataFormat = 40; }, "Nodlet currently only Supports PVA_FLOAT data format"},
        {"frequency format 2", [](PVOCHeader& h) { h.frequencyFormat = 2; }, "Nodlet currently only Supports PVA_LIN freq format"},
        {"unknown magic", [](PVOCHeader& h) { h.magic = 1234; }, "This is neither a CSound PVOC or SoundHack file!"},
        {"frame bytes 0", [](PVOCHeader& h) { h.frameBytes = 0; }, "frame bytes 0"},
        {"frame bytes -8", [](PVOCHeader& h) { h.frameBytes = -8; }, "frame bytes -8"},
        {"frame size 0", [](PVOCHeader& h) { h.frameSize = 0; }, "frame size 0"},
        {"frame size -16", [](PVOCHeader& h) { h.frameSize = -16; }, "frame size -16"},
        {"frame size 1", [](PVOCHeader& h) { h.frameSize = 1; }, "frame size 1"},
        {"frame size 2^30", [](PVOCHeader& h) { h.frameSize = 1 << 30; }, "frame size 1073741824"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PVOCBytes bytes(16, 3);
        // Only the header changes; the values stay those of three 16-point frames.
        c.change(bytes.header);
        test::LogCapture log;
        PVOCFile file("/x.pv");
        EXPECT_EQ(readBytes(file, bytes.bytes()), PVOCFile::Failed);
        EXPECT_TRUE(hasLine(log.errors(), c.line)) << (log.errors().empty() ? "" : log.errors().back());
        // A refused file must not be left claiming frames.
        EXPECT_EQ(file.frameCount, 0);
    }
}

TEST(PVOCFile, DataSizesAreBoundedByTheDataHeld)
{
    {
        SCOPED_TRACE("data bytes -1 takes the rest of the file");
        PVOCBytes bytes(8, 4);
        // With this the frame count has to come from the file's length: four frames of 8 x 4 + 8 =
        // 40 bytes.
        bytes.header.dataBytes = -1;
        PVOCFile file("/x.pv");
        ASSERT_EQ(readBytes(file, bytes.bytes()), PVOCFile::Loaded);
        expectFrames(file, 4, 8);
    }
    {
        SCOPED_TRACE("a header stating more data than held keeps what is held");
        PVOCBytes bytes(8, 4);
        bytes.header.dataBytes = INT32_MAX;
        std::string data = bytes.bytes();
        data.resize(data.size() - 6 * 4);  // the last frame loses its closing pair and two bins
        test::LogCapture log;
        PVOCFile file("/x.pv");
        ASSERT_EQ(readBytes(file, data), PVOCFile::Loaded);
        // 136 of the 160 data bytes are left, which is 3.4 frames. The broken frame counts as one,
        // so the result is 4 and not 3.
        ASSERT_EQ(file.frameCount, 4);
        EXPECT_FLOAT_EQ(file.magnitudeFrame(3)[1], PVOCBytes::magnitude(3, 1));
        // Bins 0 and 1 of the last frame were still in the file; the bins that were cut off read
        // as zero.
        EXPECT_EQ(file.magnitudeFrame(3)[2], 0.0f);
        EXPECT_EQ(file.frequencyFrame(3)[3], 0.0f);
        EXPECT_TRUE(hasLine(log.errors(), "the file holds"));
    }
    {
        SCOPED_TRACE("frame bytes smaller than a frame count no frames beyond the data");
        PVOCBytes bytes(1 << 16, 1);
        // The data is one frame of 65536 x 4 + 8 = 262152 bytes. Dividing that by the stated 1
        // would give 262152 frames, each needing room for 65536 points.
        bytes.header.frameBytes = 1;
        PVOCFile file("/x.pv");
        ASSERT_EQ(readBytes(file, bytes.bytes()), PVOCFile::Loaded);
        EXPECT_EQ(file.frameCount, 1);
    }
    {
        SCOPED_TRACE("shorter than a header");
        PVOCFile file("/x.pv");
        EXPECT_EQ(readBytes(file, PVOCBytes(8, 1).bytes().substr(0, 40)), PVOCFile::Failed);
    }
}

TEST(PVOCFile, LoadsFromDiskAndDescribesItself)
{
    test::ScratchFolder folder;
    PVOCFile file(folder.write("freeze.pv", PVOCBytes(32, 7).bytes()));
    ASSERT_EQ(file.load(), PVOCFile::Loaded);
    expectFrames(file, 7, 32);
    std::vector<MediaInfoRow> rows;
    ASSERT_TRUE(file.getInfo(rows));
    // The rows are looked up by index below, so their number and order are part of what is tested.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].textValue, file.path);
    EXPECT_EQ(rows[1].textValue, "freeze.pv");
    EXPECT_EQ(rows[2].label, "Sample Rate");
    // The rate is shown with one decimal.
    EXPECT_EQ(rows[2].display, "44100.0");
    EXPECT_EQ(rows[3].display, "32");
    EXPECT_EQ(rows[4].label, "Number of frames");
    EXPECT_EQ(rows[4].intValue, 7);

    // Begun after the good file was loaded, so it holds only what the missing one logs.
    test::LogCapture log;
    PVOCFile missing(folder / "none.pv");
    EXPECT_EQ(missing.load(), PVOCFile::Failed);
    // The / binds tighter than the +, so the path is joined first and the message put in front of
    // it.
    EXPECT_TRUE(hasLine(log.errors(), "Unable to load " + folder / "none.pv"));
}

} // namespace
} // namespace tarvik
