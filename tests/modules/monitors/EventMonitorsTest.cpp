/*
 * Sends MIDI and discrete events through the event monitors and compares the text they publish,
 * the names they ask for and the events they pass on. Messages are queued with an offset in the
 * block (MonitorRig) or an absolute position (ModuleBench), blocks carry them into the module, and
 * an idle pass makes the log text readable through the Activity parameter. The value displays
 * instead push a rename event on a GUI idle tick. Every test keeps that order: queue, run blocks,
 * idle, then compare.
 */
#include "modules/monitors/DiscreteMonitor.h"
#include "modules/monitors/DiscreteValueDisplay.h"
#include "modules/monitors/MIDIMessageText.h"
#include "modules/monitors/MIDIMonitor.h"
#include "modules/monitors/MIDIMonitor2.h"
#include "modules/monitors/MIDIValueDisplay.h"

#include "model/parameters/Parameter.h"
#include "modules/monitors/MonitorRig.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace tarvik::event_monitors_test {

using test::ModuleBench;
using test::MonitorRig;

// Reads the text as last published, so new events show up here only after a block and an idle
// pass.
std::string activity(Nodlet& m)
{
    return m.getParameter(LogMonitor::Activity)->getStringValue();
}

// The value is set before the update is fired, so that it is already in place when the module is
// told of the change.
void press(Nodlet& m, int id, bool on)
{
    Parameter* p = m.getParameter(id);
    m.setParameterBool(p, on);
    m.fireParameterUpdate(p, true);
}

MIDIEvent midi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset = 0)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    e.offset = offset;
    return e;
}

// Seventy messages with data 1 = 0..69 over two blocks (35 each, offsets
// 0..34), then the idle pass.
void sendSeventy(MonitorRig& rig, uint8_t status, uint8_t data2)
{
    for (int i = 0; i < 70; ++i) {
        rig.midiNext.push_back(midi(status, uint8_t(i), data2, i % 35));
        // The first block takes messages 0 to 34 here, the tick after the loop takes 35 to 69.
        // Offsets start again at 0 in the second block: message 43 has offset 8.
        if (i == 34)
            rig.tick();
    }
    rig.tick();
    rig.idle();
}

TEST(MIDIMessageText, TablesOfBothMonitors)
{
    // The low four bits of the status plus one give the channel, and a note's octave is its number
    // divided by 12: 127 is 10 * 12 + 7, so G10. A Note On with velocity 0 reads as Note Off.
    // Pitch bend combines data 2 * 128 + data 1 and has two zeros: 8192 and above lose 8192, lower
    // values lose 8191, so the range is symmetric, -8191 to 8191. The song position is combined
    // the same way: 2 * 128 + 1 = 257.
    const struct {
        uint8_t status, d1, d2;
        const char* brief;
        const char* spelled;
    } cases[] = {
        {0x90, 60, 100, "Note On (C5)", "Chn:  1 Note On ( 60 -   C5): 100"},
        {0x90, 60, 0, "Note Off(C5)", "Chn:  1 Note Off( 60 -   C5):   0"},
        {0x8F, 127, 64, "Note Off(G10)", "Chn: 16 Note Off(127 -  G10):  64"},
        {0xA2, 61, 5, "Aftertouch(61)", "Chn:  3 Aftertouch( 61 -  C#5):   5"},
        {0xB9, 7, 64, "CC(7)", "Chn: 10 CC(  7):  64"},
        {0xC0, 3, 0, "Program(3)", "Chn:  1 Program(  3)"},
        {0xD0, 90, 0, "Channel Pressure", "Chn:  1 Channel Pressure:  90"},
        {0xE0, 0, 64, "Pitch Bend", "Chn:  1 Pitch Bend:    0"},      // 8192
        {0xE0, 127, 63, "Pitch Bend", "Chn:  1 Pitch Bend:    0"},    // 8191
        {0xE0, 0, 0, "Pitch Bend", "Chn:  1 Pitch Bend: -8191"},
        {0xE0, 127, 127, "Pitch Bend", "Chn:  1 Pitch Bend: 8191"},
        {0xF2, 1, 2, "Misc Sysex", "Song Position Ptr:   257"},
        {0xF8, 0, 0, "Misc Sysex", "Clock"},
        {0xFF, 0, 0, "Misc Sysex", "Reset"},
    };
    for (const auto& c : cases) {
        char out[64] = {};
        EXPECT_TRUE(MIDIMessageText::brief(out, sizeof out, c.status, c.d1, c.d2));
        EXPECT_STREQ(out, c.brief);
        EXPECT_TRUE(MIDIMessageText::spelled(out, sizeof out, c.status, c.d1, c.d2));
        EXPECT_STREQ(out, c.spelled);
    }
    // A status without a text returns false and must leave the buffer alone, because the monitors
    // then show the text of the message before. The same buffer goes through every call to prove
    // it.
    char kept[64] = "before";
    for (uint8_t status : {0x00, 0x7F, 0xF0, 0xF4, 0xF5, 0xF7, 0xF9, 0xFD})
        EXPECT_FALSE(MIDIMessageText::spelled(kept, sizeof kept, status, 1, 2)) << int(status);
    EXPECT_FALSE(MIDIMessageText::brief(kept, sizeof kept, 0x40, 1, 2));
    EXPECT_STREQ(kept, "before");
}

// The standalone monitor pulls its input after each block: one line per
// message in input order under the header, the channel in hexadecimal, the
// newest at the bottom; 62 lines at most, the oldest dropped.
TEST(MIDIMonitor, LogsColumnsUnderTheHeaderAndScrolls)
{
    MonitorRig rig(44100, 64, SignalMIDI);
    MIDIMonitor& m = rig.load(new MIDIMonitor);
    EXPECT_EQ(activity(m), "Tick     BO  ST D1 D2 CH Event");
    rig.midiNext = {midi(0x99, 60, 100, 5), midi(0x40, 1, 2, 6), midi(0xBF, 7, 64, 63)};
    rig.tick(2);
    rig.idle();
    // Numbers are hexadecimal: offset 63 is 03F and channel 16 is 10. Status 0x40 has no text of
    // its own, so its line repeats "Note On (C5)" beside its own bytes. The tick column holds the
    // start of the block, not the message's position.
    EXPECT_EQ(activity(m), "Tick     BO  ST D1 D2 CH Event\n"
                           "00000000 005 99 3C 64 0A Note On (C5)\n"
                           "00000000 006 40 01 02 01 Note On (C5)\n"
                           "00000000 03F BF 07 40 10 CC(7)");

    // With the three lines above this makes 73, so 11 are dropped: those three and programs 0 to
    // 7. The two blocks start at 128 (0x80) and 192 (0xC0), as two have already run.
    sendSeventy(rig, 0xC0, 0);
    const std::string text = activity(m);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 62);
    EXPECT_EQ(text.find("Program(7)\n"), std::string::npos) << "the oldest lines went";
    EXPECT_NE(text.find("00000080 008 C0 08 00 01 Program(8)\n"), std::string::npos);
    EXPECT_NE(text.find("000000C0 000 C0 23 00 01 Program(35)\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 11), "Program(69)");
}

// MIDIMonitor2 writes words, 63 lines and no header; after a clear it shows
// an empty text, the first monitor its header and a line feed. A clear
// pressed while frozen is dropped and the button returns to off.
TEST(MIDIMonitor, ClearFreezeAndTheSecondMonitorsWords)
{
    ModuleBench bench(44100, 64);
    MIDIMonitor2& m = bench.load(new MIDIMonitor2(0));
    EXPECT_EQ(activity(m), "nothing");
    bench.addMIDI(0, 3, 0x90, 60, 100);
    // 0xF0 has no words, so the line of the message before is written a second time.
    bench.addMIDI(0, 4, 0xF0, 1, 2);
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(activity(m), "Chn:  1 Note On ( 60 -   C5): 100\nChn:  1 Note On ( 60 -   C5): 100");
    EXPECT_EQ(bench.midiOutput(0).size(), 2u) << "passthrough";

    press(m, LogMonitor::Freeze, true);
    press(m, LogMonitor::ClearBuffer, true);
    // Position 70 falls in the second block, while the log is frozen: the message must reach the
    // output but not the text.
    bench.addMIDI(0, 70, 0xF8, 0, 0);
    bench.runBlocks(1);
    bench.runIdle();
    bool on = true;
    m.getParameter(LogMonitor::ClearBuffer)->getValue(on);
    EXPECT_FALSE(on) << "the button returns to off";
    EXPECT_EQ(bench.midiOutput(0).size(), 3u) << "frozen still passes messages on";
    press(m, LogMonitor::Freeze, false);
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(activity(m).substr(0, 8), "Chn:  1 ") << "the old lines stay";

    press(m, LogMonitor::ClearBuffer, true);
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(activity(m), "");

    ModuleBench first(44100, 64);
    MIDIMonitor& one = first.load(new MIDIMonitor(0));
    first.addMIDI(0, 1, 0x90, 60, 1);
    first.runBlocks(1);
    press(one, LogMonitor::ClearBuffer, true);
    first.runBlocks(1);
    first.runIdle();
    EXPECT_EQ(activity(one), std::string(MIDIMonitor::kHeader) + "\n");
}

TEST(MIDIMonitor, TheSecondMonitorKeepsSixtyThreeLines)
{
    MonitorRig rig(44100, 64, SignalMIDI);
    MIDIMonitor2& m = rig.load(new MIDIMonitor2);
    // Seventy messages against 63 lines drop the first seven, so the text begins with controller
    // 7; 63 lines without a header have 62 line feeds between them.
    sendSeventy(rig, 0xB0, 1);
    const std::string text = activity(m);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 62);
    EXPECT_EQ(text.rfind("Chn:  1 CC(  7):   1\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 20), "Chn:  1 CC( 69):   1");
}

TEST(MIDIMonitor, MutedOrUnconnectedStandsStill)
{
    MonitorRig rig(44100, 64, SignalMIDI);
    MIDIMonitor& m = rig.load(new MIDIMonitor, false);
    rig.midiNext = {midi(0x90, 60, 100)};
    rig.tick(2);
    rig.idle();
    EXPECT_EQ(activity(m), MIDIMonitor::kHeader);

    MonitorRig muted(44100, 64, SignalMIDI);
    MIDIMonitor2& n = muted.load(new MIDIMonitor2);
    n.setProcessingMode(Nodlet::ModeMute, false);
    muted.midiNext = {midi(0x90, 60, 100)};
    muted.tick(2);
    muted.idle();
    EXPECT_EQ(activity(n), "nothing");
}

TEST(MIDIValueDisplay, RawOrFriendlyTextOfTheLastDifferingMessage)
{
    ModuleBench bench(44100, 64);
    MIDIValueDisplay& d = bench.load(new MIDIValueDisplay(0));
    auto idle = [&] {
        for (GuiIdleListener* l : bench.context().guiIdleListeners)
            l->OnIdle(66);
    };
    auto names = [&] {
        std::vector<std::string> out;
        for (const InstanceEvent& e : bench.pushedEvents())
            out.emplace_back(e.text);
        return out;
    };
    bench.addMIDI(0, 1, 0, 0, 0);  // equal to the (0, 0, 0) shown: nothing
    bench.runBlocks(1);
    idle();
    EXPECT_TRUE(names().empty());

    bench.addMIDI(0, 70, 0x90, 60, 100);
    bench.runBlocks(1);
    idle();
    EXPECT_EQ(names(), (std::vector<std::string>{"90 - 3c - 64"}));
    // All three messages fall in the block from 128 to 191, ahead of one GUI tick. The tick
    // therefore asks for a single new name, from the last of them.
    bench.addMIDI(0, 130, 0x91, 61, 1);
    bench.addMIDI(0, 140, 0x90, 60, 0);
    bench.addMIDI(0, 141, 0x90, 60, 0);
    bench.runBlocks(2);
    idle();
    EXPECT_EQ(names().back(), "90 - 3c - 0") << "the tick shows only the newest";
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(bench.midiOutput(0).size(), 5u);

    bench.setParameter(MIDIValueDisplay::UserFriendly, 1);
    // Positions are absolute, so the message is placed relative to the bench's current position to
    // fall in the next block.
    bench.addMIDI(0, bench.position() + 1, 0x90, 60, 100);
    bench.runBlocks(1);
    idle();
    EXPECT_EQ(names().back(), "Chn:  1 Note On ( 60 -   C5): 100");
    d.rename(names().back());
    EXPECT_EQ(d.getName(), "Chn:  1 Note On ( 60 -   C5): 100");
    bench.addMIDI(0, bench.position() + 1, 0xF0, 1, 1);  // no words: the text stays
    bench.runBlocks(1);
    idle();
    EXPECT_EQ(names().back(), "Chn:  1 Note On ( 60 -   C5): 100");
}

#ifdef NODLET_DISCRETE
// Value events log "Real value %f @ offset"; other kinds repeat the line
// before; the text always holds 62 line feeds with the newest line last.
TEST(DiscreteMonitor, LogsValuesWithTheirOffsets)
{
    MonitorRig rig(44100, 64, SignalDiscrete);
    DiscreteMonitor& m = rig.load(new DiscreteMonitor);
    EXPECT_EQ(activity(m), "nothing");
    DiscreteEvent other;
    other.kind = 3;
    rig.discreteNext.push_back(other);
    DiscreteEvent half;
    half.value = 0.5;
    half.offset = 12;
    rig.discreteNext.push_back(half);
    other.offset = 20;
    rig.discreteNext.push_back(other);
    rig.tick();
    rig.idle();
    // The text has 63 lines. The first event is not a value and finds no line to repeat, so it
    // leaves a blank one, the 61st. The third repeats the second's line whole, with offset 12
    // rather than its own 20.
    std::string expected(60, '\n');
    expected += "\nReal value 0.500000 @ 12\nReal value 0.500000 @ 12";
    EXPECT_EQ(activity(m), expected);

    press(m, LogMonitor::Freeze, true);
    rig.discreteNext.push_back(half);
    rig.tick();
    rig.idle();
    const std::string frozen = activity(m);
    // Each value line has exactly one capital R, so the count is the number of lines logged.
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), 'R'), 2);
}

// 63 long lines do not fit in the text: the oldest give way and the others
// keep their order, the newest at the bottom.
TEST(DiscreteMonitor, AFullTextDropsTheOldestLines)
{
    MonitorRig rig(44100, 64, SignalDiscrete);
    DiscreteMonitor& m = rig.load(new DiscreteMonitor);
    // 1e20 prints as 21 digits and six decimals, so a line has about 44 characters and all 63 need
    // more than 2800. Steps of 1e6 are far above the spacing of doubles at this size (16384), so
    // every value stays distinct.
    for (int i = 0; i < 63; ++i) {
        DiscreteEvent e;
        e.value = 1e20 + double(i) * 1e6;
        e.offset = uint32_t(i);
        rig.discreteNext.push_back(e);
    }
    rig.tick();
    rig.idle();
    const std::string text = activity(m);
    EXPECT_LE(text.size(), DiscreteMonitor::kTextLimit);
    EXPECT_NE(text.find("@ 62"), std::string::npos) << "the newest line is shown";
    EXPECT_EQ(text.find("@ 0\n"), std::string::npos) << "the oldest gave way";
    EXPECT_EQ(text.substr(text.size() - 4), "@ 62");
    EXPECT_LT(text.find("@ 40"), text.find("@ 41"));
}

TEST(DiscreteValueDisplay, RenamesToTheLastDifferingValue)
{
    ModuleBench bench(44100, 64);
    bench.load(new DiscreteValueDisplay(0));
    auto idle = [&] {
        for (GuiIdleListener* l : bench.context().guiIdleListeners)
            l->OnIdle(66);
    };
    // The order of the cases matters, as each value is compared with what the earlier ones left
    // shown. The display starts at 0, so the leading 0 changes nothing, and the second 2 repeats
    // the first. NaN gives no name and does not block the value after it.
    const struct {
        double value;
        const char* name;  // null: no rename
    } cases[] = {{0, nullptr}, {2, "2.0"}, {2, nullptr}, {0.5, "0.500000"},
                 {std::numeric_limits<double>::quiet_NaN(), nullptr}, {0.0000001, "9.9999999999999995e-08"}};
    uint64_t at = 0;
    for (const auto& c : cases) {
        const size_t before = bench.pushedEvents().size();
        bench.addDiscrete(0, at, c.value);
        bench.addDiscrete(0, at + 1, 7.0, 5);  // another kind: passed on only
        bench.runBlocks(1);
        idle();
        at += 64;
        if (!c.name) {
            EXPECT_EQ(bench.pushedEvents().size(), before) << c.value;
            continue;
        }
        ASSERT_EQ(bench.pushedEvents().size(), before + 1) << c.value;
        EXPECT_STREQ(bench.pushedEvents().back().text, c.name);
    }
    // Six cases of two events each: repeats, NaN and the other kind are all passed on, whether or
    // not they led to a rename.
    EXPECT_EQ(bench.discreteOutput(0).size(), 12u);
    EXPECT_EQ(bench.discreteOutput(0)[1].kind, 5);
}
#endif

} // namespace tarvik::event_monitors_test
