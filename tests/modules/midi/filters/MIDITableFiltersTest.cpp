/*
 * Sends hand-written events through the filters, remappers and transposers for program change,
 * aftertouch and channel pressure, and compares the output event by event. Most cases are table
 * rows of settings as id and value, input events and one expected list per output, played by a
 * shared runner. The tests that need signals, several blocks or parameter read-back drive a bench
 * directly, where positions count on from one block to the next. Across the families a module acts
 * on its own status kind and otherwise routes or passes a message with its bytes unchanged.
 */
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"

#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik::midi_table_filters_test {

using Sent = std::vector<std::vector<int>>;
using Case = test::MIDICase;

// Gives back a factory and not a module, so a table row can be built before any module exists.
template <typename T>
std::function<Nodlet*()> make()
{
    return test::makeModule<T>();
}

void runCase(const Case& c)
{
    test::runMIDICase(c);
}

// Routing filters: each event leaves on exactly one output, in input order;
// system messages and out-of-range data bytes are routed, never indexed past
// the switches.
TEST(MIDITableFilters, RoutingFiltersSplitByKey)
{
    // With this switch off, messages of other kinds leave on the first output; with it on, they
    // leave on the second.
    const int pcOthers = MIDIPCFilter::kOthersToRejected;
    const int atOthers = MIDIAftertouchFilter::kOthersToRejected;
    const int cpOthers = MIDIChannelPressureFilter::kOthersToRejected;
    // The families treat a stray top bit differently. Program 0x85 is rejected although switch 5
    // is on, while aftertouch note 60 | 0x80 is looked up as 60, passes, and still leaves with the
    // bit set. The channel pressure table is indexed by the channel in the status byte: setting id
    // 2 to 0 stops 0xD2, and the pressure 99 on 0xD3 plays no part. Two events at position 3 must
    // keep their order.
    const std::vector<Case> cases = {
        {"pc defaults", make<MIDIPCFilter>(), {}, {{1, 0xC0, 5, 0}, {2, 0xF8, 0, 0}, {3, 0x90, 60, 100}},
         {{{2, 0xF8, 0, 0}, {3, 0x90, 60, 100}}, {{1, 0xC0, 5, 0}}}},
        {"pc program 5 on", make<MIDIPCFilter>(), {{5, 1}},
         {{3, 0xC0, 5, 0}, {3, 0x90, 60, 100}, {7, 0xC0, 6, 0}, {8, 0xC3, 5, 0}},
         {{{3, 0xC0, 5, 0}, {3, 0x90, 60, 100}, {8, 0xC3, 5, 0}}, {{7, 0xC0, 6, 0}}}},
        {"pc others rejected, data 1 past 127 rejected", make<MIDIPCFilter>(), {{5, 1}, {pcOthers, 1}},
         {{1, 0xB0, 7, 100}, {2, 0xC0, 0x85, 0}, {3, 0xC0, 5, 0}},
         {{{3, 0xC0, 5, 0}}, {{1, 0xB0, 7, 100}, {2, 0xC0, 0x85, 0}}}},
        {"aftertouch defaults", make<MIDIAftertouchFilter>(), {}, {{1, 0xA0, 60, 9}, {2, 0x90, 60, 9}},
         {{{2, 0x90, 60, 9}}, {{1, 0xA0, 60, 9}}}},
        {"aftertouch note 60 on, top bit cleared", make<MIDIAftertouchFilter>(), {{60, 1}, {atOthers, 1}},
         {{1, 0xA0, 60, 9}, {2, 0xA5, 61, 9}, {3, 0xA0, 60 | 0x80, 9}, {4, 0x90, 60, 9}},
         {{{1, 0xA0, 60, 9}, {3, 0xA0, 60 | 0x80, 9}}, {{2, 0xA5, 61, 9}, {4, 0x90, 60, 9}}}},
        {"channel pressure defaults pass all", make<MIDIChannelPressureFilter>(), {},
         {{1, 0xD0, 5, 0}, {2, 0xDF, 5, 0}, {3, 0xFE, 0, 0}}, {{{1, 0xD0, 5, 0}, {2, 0xDF, 5, 0}, {3, 0xFE, 0, 0}}, {}}},
        {"channel 3 off", make<MIDIChannelPressureFilter>(), {{2, 0}, {cpOthers, 1}},
         {{1, 0xD2, 5, 0}, {2, 0xD3, 99, 0}, {3, 0xB2, 1, 1}},
         {{{2, 0xD3, 99, 0}}, {{1, 0xD2, 5, 0}, {3, 0xB2, 1, 1}}}},
    };
    for (const Case& c : cases)
        runCase(c);
}

// Range filters: bounds inclusive and taken in either order; other
// messages always rejected.
TEST(MIDITableFilters, RangeFiltersPassInclusiveBounds)
{
    // Bounds 100 and 20 mean 20 to 100, so 20 and 100 pass while 19 and 101 do not. Pressure 50 |
    // 0x80 is judged as 50 but leaves as it came. Channel pressure carries its amount in data 1,
    // and the controller message with 50 in both bytes is rejected for its kind, not its value.
    const std::vector<Case> cases = {
        {"aftertouch reversed bounds", make<MIDIAftertouchPressureFilter>(), {{0, 100}, {1, 20}},
         {{1, 0xA0, 1, 20}, {2, 0xA0, 1, 100}, {3, 0xA0, 1, 19}, {4, 0xA0, 1, 101}, {5, 0x90, 1, 50},
          {6, 0xA0, 1, 50 | 0x80}},
         {{{1, 0xA0, 1, 20}, {2, 0xA0, 1, 100}, {6, 0xA0, 1, 50 | 0x80}},
          {{3, 0xA0, 1, 19}, {4, 0xA0, 1, 101}, {5, 0x90, 1, 50}}}},
        {"channel pressure", make<MIDIChannelPressurePressureFilter>(), {{0, 90}, {1, 10}},
         {{1, 0xD0, 10, 0}, {2, 0xD4, 90, 0}, {3, 0xD0, 91, 0}, {4, 0xB0, 50, 50}, {5, 0xF8, 0, 0}},
         {{{1, 0xD0, 10, 0}, {2, 0xD4, 90, 0}}, {{3, 0xD0, 91, 0}, {4, 0xB0, 50, 50}, {5, 0xF8, 0, 0}}}},
    };
    for (const Case& c : cases)
        runCase(c);
}

// Table remappers rewrite only their kind; a data 1 with its top bit set is
// looked up without it, so nothing reads past the table or leaves above 0x7F.
TEST(MIDITableFilters, RemappersRewriteThroughTheirTables)
{
    // Two entries may share a target: programs 10 and 11 both become 42. For aftertouch the note
    // number is replaced and the pressure kept. For channel pressure the table holds channels
    // counted from 0, so {0, 9} turns status 0xD0 into 0xD9 and leaves the pressure 77 alone.
    const std::vector<Case> cases = {
        {"pc defaults are the identity", make<MIDIPCRemapperMulti>(), {},
         {{1, 0xC2, 10, 0}, {2, 0xF8, 0, 0}, {3, 0xC0, 127, 0}}, {{{1, 0xC2, 10, 0}, {2, 0xF8, 0, 0}, {3, 0xC0, 127, 0}}}},
        {"pc 10 -> 42, 11 -> 42", make<MIDIPCRemapperMulti>(), {{10, 42}, {11, 42}},
         {{1, 0xC2, 10, 0}, {2, 0xC2, 11, 0}, {3, 0xC2, 12, 0}, {4, 0xB2, 10, 64}, {5, 0xC2, 10 | 0x80, 0}},
         {{{1, 0xC2, 42, 0}, {2, 0xC2, 42, 0}, {3, 0xC2, 12, 0}, {4, 0xB2, 10, 64}, {5, 0xC2, 42, 0}}}},
        {"aftertouch 60 -> 67", make<MIDIAftertouchRemapperMulti>(), {{60, 67}},
         {{1, 0xA3, 60, 30}, {2, 0xA3, 60 | 0x80, 31}, {3, 0x90, 60, 30}},
         {{{1, 0xA3, 67, 30}, {2, 0xA3, 67, 31}, {3, 0x90, 60, 30}}}},
        {"channel pressure 1 -> 10", make<MIDIChannelPressureRemapperMulti>(), {{0, 9}},
         {{1, 0xD0, 77, 0}, {2, 0x90, 60, 1}, {3, 0xD1, 5, 0}, {4, 0xF0, 1, 2}},
         {{{1, 0xD9, 77, 0}, {2, 0x90, 60, 1}, {3, 0xD1, 5, 0}, {4, 0xF0, 1, 2}}}},
    };
    for (const Case& c : cases)
        runCase(c);
}

// Transposers: wrap by one step of 128 or drop the whole message; other
// kinds pass with their bytes as they came, top bits included.
TEST(MIDITableFilters, TransposersShiftOrDrop)
{
    using AT = MIDIAftertouchTransposer;
    // Wrapping adds or takes away 128 once: 126 + 3 = 129 becomes 1, and 2 - 5 = -3 becomes 125.
    // With the switch off, a result outside 0 to 127 drops the event, so pressure 100 + 30 = 130
    // vanishes while 90 + 30 = 120 leaves. In aftertouch the top bits are cleared before the
    // offset is added: 0x85 counts as 5 and gives 6. Both bytes are cleaned even when only one has
    // an offset, as 0x87 leaving as 7 shows.
    const std::vector<Case> cases = {
        {"pc +3 wrap", make<MIDIPCTransposer>(), {{0, 3}}, {{1, 0xC0, 126, 0}, {2, 0xC1, 100, 0}, {3, 0xB0, 0x85, 0x90}},
         {{{1, 0xC0, 1, 0}, {2, 0xC1, 103, 0}, {3, 0xB0, 0x85, 0x90}}}},
        {"pc +3 no wrap", make<MIDIPCTransposer>(), {{0, 3}, {1, 0}}, {{1, 0xC0, 126, 0}, {2, 0xC0, 100, 0}},
         {{{2, 0xC0, 103, 0}}}},
        {"pc -5 wrap", make<MIDIPCTransposer>(), {{0, -5}}, {{1, 0xC0, 2, 0}}, {{{1, 0xC0, 125, 0}}}},
        {"pc value 10 - 20", make<MIDIPCTransposer>(), {{0, -20}}, {{1, 0xC0, 10, 0}}, {{{1, 0xC0, 118, 0}}}},
        {"aftertouch +10 wrap", make<AT>(), {{AT::NumberOffset, 10}}, {{1, 0xA0, 120, 50}, {2, 0x90, 120, 50}},
         {{{1, 0xA0, 2, 50}, {2, 0x90, 120, 50}}}},
        {"aftertouch +10 no wrap", make<AT>(), {{AT::NumberOffset, 10}, {AT::WrapNumber, 0}},
         {{1, 0xA0, 120, 50}, {2, 0xA0, 100, 50}}, {{{2, 0xA0, 110, 50}}}},
        {"aftertouch -10 wrap", make<AT>(), {{AT::NumberOffset, -10}}, {{1, 0xA0, 5, 50}}, {{{1, 0xA0, 123, 50}}}},
        {"aftertouch pressure out, no value wrap", make<AT>(), {{AT::ValueOffset, 30}, {AT::WrapValue, 0}},
         {{1, 0xA0, 5, 100}, {2, 0xA0, 5, 90}}, {{{2, 0xA0, 5, 120}}}},
        {"aftertouch value 10 - 20 wraps", make<AT>(), {{AT::ValueOffset, -20}}, {{1, 0xA0, 5, 10}},
         {{{1, 0xA0, 5, 118}}}},
        {"aftertouch top bits cleared", make<AT>(), {{AT::NumberOffset, 1}}, {{1, 0xA0, 0x80 | 5, 0x80 | 7}},
         {{{1, 0xA0, 6, 7}}}},
    };
    for (const Case& c : cases)
        runCase(c);
}

// The basic transposers read their offsets at each event's own sample:
// truncated toward zero, limited to -127..127, and a sample that is not a
// number shifts nothing.
TEST(MIDITableFilters, BasicTransposersReadOffsetsAtTheEvent)
{
    // Each sample tests one rule: 2.9 and -3.9 lose their fraction, 1000 and 300 are cut to 127,
    // -0.5 becomes 0, and NaN has to be caught before it is turned into an integer. The zeros
    // around them mean that an offset read one sample off would shift nothing and fail.
    std::vector<Sample> numbers(64, Sample(0)), values(64, Sample(0));
    numbers[10] = Sample(2.9);
    numbers[20] = Sample(1000.0);
    numbers[30] = Sample(std::numeric_limits<double>::quiet_NaN());
    numbers[37] = Sample(12.7);
    values[37] = Sample(-0.5);
    numbers[40] = Sample(-3.9);
    values[40] = Sample(300.0);

    // Wrapping is on by default. Program 5 becomes 5 + 2 = 7, then 5 + 127 = 132, wrapped to 4,
    // then 5 for the NaN, then 5 - 3 = 2. The note-on at 41 passes untouched.
    test::ModuleBench pc(48000, 64);
    pc.load(new MIDIBasicPCTransposer);
    pc.setInput(0, numbers);
    for (int at : {10, 20, 30, 40})
        pc.addMIDI(0, uint64_t(at), 0xC1, 5);
    pc.addMIDI(0, 41, 0x90, 5, 5);
    pc.runBlocks(1);
    EXPECT_EQ(test::sentOn(pc, 0),
              (Sent{{10, 0xC1, 7, 0}, {20, 0xC1, 4, 0}, {30, 0xC1, 5, 0}, {40, 0xC1, 2, 0}, {41, 0x90, 5, 5}}));

    // At 37 the note moves by 12 to 72 and the pressure by 0. At 40 the note moves by -3 to 57 and
    // the pressure by 127: 40 + 127 = 167, wrapped to 39.
    test::ModuleBench at(48000, 64);
    at.load(new BasicMIDIAftertouchTransposer);
    at.setInput(0, numbers);
    at.setInput(1, values);
    at.addMIDI(0, 37, 0xA2, 60, 40);
    at.addMIDI(0, 40, 0xA2, 60, 40);
    at.runBlocks(1);
    EXPECT_EQ(test::sentOn(at, 0), (Sent{{37, 0xA2, 72, 40}, {40, 0xA2, 57, 39}}));
    // The first block's output is cleared so that the final check sees only the second. That block
    // starts at 64, which is why the event sits at 64 + 40 and the new signal spans 128 samples.
    // The pressure becomes 40 + 100 = 140, and without wrapping the whole message is dropped.
    at.clearOutputs();
    at.setParameter(BasicMIDIAftertouchTransposer::WrapValue, 0);
    at.addMIDI(0, 64 + 40, 0xA2, 60, 40);
    at.setInput(1, std::vector<Sample>(128, Sample(100.0)));
    at.runBlocks(1);
    EXPECT_TRUE(test::sentOn(at, 0).empty());
}

// The relative octave link: setting one note's target moves the targets of
// its pitch class by the same interval where they stay in 0..127, and the
// module routes by the linked targets at once.
TEST(MIDITableFilters, AftertouchOctaveLinkFollowsThePitchClass)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIAftertouchRemapperMulti);
    // Entry 60 is moved to 55 while the link is off. This leaves it away from its default, so the
    // next step shows what the interval is measured from.
    bench.setParameter(60, 55);
    EXPECT_EQ(bench.parameterInt(48), 48);  // link off
    bench.setParameter(MIDIAftertouchRemapperMulti::kOctaveLink, 1);
    // The interval runs from the note to its new target, 62 - 60 = 2, not from the old target 55.
    // Every C therefore ends at its own number plus 2, and note 61 stays where it was.
    bench.setParameter(60, 62);
    for (int n = 0; n <= 120; n += 12)
        EXPECT_EQ(bench.parameterInt(n), n + 2) << "note " << n;
    EXPECT_EQ(bench.parameterInt(61), 61);
    // Now the interval is 3 - 60 = -57. Notes 0 to 48 would fall below 0 and keep their earlier n
    // + 2, while 72 and above take n - 57, for example 72 to 15.
    bench.setParameter(60, 3);
    for (int n : {0, 12, 24, 36, 48})
        EXPECT_EQ(bench.parameterInt(n), n + 2) << "note " << n;
    for (int n = 72; n <= 120; n += 12)
        EXPECT_EQ(bench.parameterInt(n), n - 57) << "note " << n;
    // One note that followed the last change and one that kept its earlier target are played, so
    // both outcomes are seen in the routing as well as in the parameters.
    bench.addMIDI(0, 1, 0xA0, 72, 1);
    bench.addMIDI(0, 2, 0xA0, 0, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0xA0, 15, 1}, {2, 0xA0, 2, 1}}));
}

} // namespace tarvik::midi_table_filters_test
