/*
 * Checks the tables that the program shares as static data: note names, frequencies, colours, the
 * all-notes-off events and the wave tables. SharedTables::fill has to run before any of them is
 * read. The tests only read, so one fill serves the whole suite.
 */
#include "model/tables/SharedTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tarvik {
namespace {

class SharedTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SharedTables::fill(); }
};

TEST_F(SharedTablesTest, NoteNamesFrequenciesAndColours)
{
    struct Case {
        int note;
        const char* name;
    };
    for (const Case& c : {Case{0, "C0"}, Case{61, "C#5"}, Case{60, "C5"}, Case{127, "G10"}}) {
        SCOPED_TRACE(c.note);
        EXPECT_STREQ(SharedTables::noteNames[c.note], c.name);
        const char* slot = SharedTables::noteNames[c.note];
        // The rest of the 8-byte slot has to be zero too, not just the byte that ends the name.
        for (size_t i = std::strlen(slot); i < 8; ++i)
            EXPECT_EQ(slot[i], 0);
    }
    EXPECT_FLOAT_EQ(SharedTables::noteFrequencies[69], 440.0f);
    EXPECT_NEAR(SharedTables::noteFrequencies[0], 8.1758f, 1e-4);
    // Compares the three floats byte for byte, so the colours must be identical and not merely
    // close.
    auto sameColour = [](int a, int b) {
        return std::memcmp(SharedTables::noteColours[a], SharedTables::noteColours[b], sizeof(float) * 3) == 0;
    };
    // Colours repeat with the octave: 6, 18 and 66 all leave 6 when divided by 12.
    EXPECT_TRUE(sameColour(6, 66));
    EXPECT_TRUE(sameColour(18, 66));
    EXPECT_TRUE(sameColour(0, 12));
    EXPECT_FALSE(sameColour(66, 67));
    // Note 66 is red, note 77 violet.
    EXPECT_GT(SharedTables::noteColours[66][0], SharedTables::noteColours[66][2]);
    EXPECT_GT(SharedTables::noteColours[77][2], SharedTables::noteColours[77][1]);
}

TEST_F(SharedTablesTest, AllNotesOffSilencesEveryChannel)
{
    const auto& events = SharedTables::allNotesOffEvents;
    ASSERT_EQ(events.size(), 32u);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        // Two events for each of 16 channels, in channel order. Event 5 belongs to channel index
        // 2, so its status is 0xB2, and being odd it carries 120.
        EXPECT_EQ(events[i].status, 0xB0 + i / 2);
        EXPECT_EQ(events[i].data1, i % 2 == 0 ? 123 : 120);
        EXPECT_EQ(events[i].data2, 0);
        EXPECT_EQ(events[i].offset, 0);
    }
}

TEST_F(SharedTablesTest, WaveTablesHaveTheirShapesAndWrappingSteps)
{
    const auto& small = SharedTables::smallWaveTables;
    const auto& sine = small[SharedTables::Sine];
    EXPECT_FLOAT_EQ(sine[128].value, 1.0f);
    // A step is the next value minus this one, ready for interpolation. At entry 511 the next
    // value is entry 0, so the wave closes without a jump.
    EXPECT_FLOAT_EQ(sine[128].step, float(std::sin(2 * M_PI * 129 / 512)) - 1.0f);
    EXPECT_FLOAT_EQ(sine[511].step, sine[0].value - sine[511].value);

    const auto& triangle = small[SharedTables::Triangle];
    EXPECT_EQ(triangle[128].value, 1.0f);
    EXPECT_EQ(triangle[384].value, -1.0f);
    EXPECT_EQ(triangle[0].value, 0.0f);
    EXPECT_EQ(triangle[256].value, 0.0f);
    // -0.0 compares equal to 0.0, so the sign has to be tested separately.
    EXPECT_TRUE(std::signbit(triangle[256].value));

    // The rising ramp is unipolar, the falling saw bipolar.
    EXPECT_EQ(small[SharedTables::RisingRamp][0].value, 0.0f);
    EXPECT_FLOAT_EQ(small[SharedTables::RisingRamp][511].value, 511.0f / 512);
    EXPECT_EQ(small[SharedTables::FallingSaw][0].value, 1.0f);
    // Falls by 2/512 per entry: 1 - 511/256 is the same as -1 + 1/256.
    EXPECT_FLOAT_EQ(small[SharedTables::FallingSaw][511].value, -1.0f + 1.0f / 256);
    EXPECT_EQ(small[SharedTables::Square][255].value, 1.0f);
    EXPECT_EQ(small[SharedTables::Square][256].value, -1.0f);
    for (const auto& entry : small[SharedTables::Noise]) {
        // Noise has no slope between entries, so interpolating returns the stored value.
        EXPECT_EQ(entry.step, 0.0f);
        EXPECT_LE(std::fabs(entry.value), 1.0f);
    }

    const float* largeTriangle = SharedTables::largeWaveTable(SharedTables::Triangle);
    // A quarter of 65536 entries, where the small table has its peak at 128 of 512.
    EXPECT_EQ(largeTriangle[16384], 1.0f);
    EXPECT_EQ(largeTriangle[49152], -1.0f);
    EXPECT_FLOAT_EQ(SharedTables::largeWaveTable(SharedTables::Sine)[16384], 1.0f);
}

} // namespace
} // namespace tarvik
