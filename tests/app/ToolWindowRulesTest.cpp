/*
 * Checks how the media pool list writes amounts of RAM and how it orders files by a column. An
 * amount comes back as a number text and a unit, kept apart. A file is a vector of rows that carry
 * their column number, kind and value; comparing two files by a column gives -1, 0 or 1.
 */
#include "app/tools/MediaPoolListing.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(MediaPoolListingTest, RamAmountsReadInTheirUnit)
{
    struct Case {
        uint64_t bytes;
        const char* number;
        MediaPoolListing::Unit unit;
    };
    using U = MediaPoolListing::Unit;
    // The unit is chosen from the bytes before rounding: 1048575 / 1024 is 1023.999, which six
    // significant digits turn into "1024", still in kilobytes. Likewise 123456789 / 1048576 is
    // 117.7376 and reads "117.738".
    const Case cases[] = {{0, "0", U::Bytes},           {1023, "1023", U::Bytes},
                          {1024, "1", U::Kilobytes},     {1536, "1.5", U::Kilobytes},
                          {1048575, "1024", U::Kilobytes}, {1048576, "1", U::Megabytes},
                          {123456789, "117.738", U::Megabytes}};
    for (const Case& c : cases) {
        const auto amount = MediaPoolListing::ramAmount(c.bytes);
        EXPECT_EQ(amount.number, c.number) << c.bytes;
        EXPECT_EQ(amount.unit, c.unit) << c.bytes;
    }
}

TEST(MediaPoolListingTest, ColumnsCompareByTheirKind)
{
    // The BPM row has an empty text, so only its value can decide the order.
    auto file = [](const std::string& type, int64_t frames, double bpm) {
        return std::vector<MediaInfoRow>{MediaInfoRow::text(0, "Type", type),
                                         MediaInfoRow::integer(1, "Frames", frames, std::to_string(frames)),
                                         MediaInfoRow::real(2, "BPM", bpm, "")};
    };
    const auto nine = file("WAV", 9, 120.5), ten = file("AIFF", 10, 99.0), wav = file("WAVE", 10, 99.0);
    // Frames as numbers, not as their texts ("10" < "9").
    EXPECT_EQ(MediaPoolListing::compare(nine, ten, 1), -1);
    EXPECT_EQ(MediaPoolListing::compare(ten, nine, 1), 1);
    // Equal frames give 0 although the types differ: no other column breaks the tie.
    EXPECT_EQ(MediaPoolListing::compare(ten, wav, 1), 0);
    // Text byte by byte, a proper prefix first.
    EXPECT_EQ(MediaPoolListing::compare(ten, nine, 0), -1);
    EXPECT_EQ(MediaPoolListing::compare(nine, wav, 0), -1);
    // Real rows by their value; a column one file lacks compares equal.
    EXPECT_EQ(MediaPoolListing::compare(ten, nine, 2), -1);
    EXPECT_EQ(MediaPoolListing::compare(ten, nine, 7), 0);
}

} // namespace
} // namespace tarvik
