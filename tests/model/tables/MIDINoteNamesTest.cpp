/*
 * Checks the name table for all 128 MIDI notes, at chosen notes and for distinct names.
 */
#include "model/tables/MIDINoteNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace tarvik {
namespace {

TEST(MIDINoteNames, FromC0ToG10)
{
    // The octave is note / 12 and the name follows note % 12: 61 gives octave 5 and step 1, so
    // C#5.
    const std::pair<int, const char*> names[] = {{0, "C0"},   {1, "C#0"},   {11, "B0"},  {12, "C1"},
                                                 {60, "C5"},  {61, "C#5"},  {69, "A5"},  {119, "B9"},
                                                 {120, "C10"}, {126, "F#10"}, {127, "G10"}};
    for (auto [note, name] : names)
        EXPECT_STREQ(MIDINoteNames::name(uint8_t(note)), name) << note;
    std::set<std::string> distinct;
    for (int note = 0; note < MIDINoteNames::kNotes; ++note) {
        // Strictly less, which leaves room for the terminating zero.
        EXPECT_LT(std::strlen(MIDINoteNames::name(uint8_t(note))), size_t(MIDINoteNames::kNameSize));
        distinct.insert(MIDINoteNames::name(uint8_t(note)));
    }
    EXPECT_EQ(distinct.size(), 128u);
    EXPECT_STREQ(MIDINoteNames::name(128), "C0");  // masked to 7 bits
}

} // namespace
} // namespace tarvik
