/*
 * Drives a transport module block by block on a bench of 44100 Hz and 512 samples and checks the
 * record it publishes. The tests change parameters, send OSC messages or call the point setters,
 * then call block() and read info. That reference stays bound to the module's own record, so it
 * shows the new state after a block without being fetched again. Moves made while stopped show at
 * once in getCurrent(); while running they wait for the next block, so the order of play(), seek()
 * and block() decides what a test sees.
 */
#include "modules/transport/SyncTransport.h"

#include "model/parameters/Parameter.h"
#include "model/context/OSCArgument.h"
#include "support/ModuleBench.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using tarvik::OSCArgument;
using tarvik::Parameter;
using tarvik::SyncInfo;
using tarvik::SyncTransport;
using tarvik::test::ModuleBench;

namespace sync_transport_test {

// The member order matters: t comes from bench and info from t, and C++ initialises members in the
// order they are declared.
class Transport : public ::testing::Test {
protected:
    ModuleBench bench{44100, 512};
    SyncTransport& t = bench.load(new SyncTransport());
    const SyncInfo& info = t.getSourceSyncInfo();

    // Quarter notes covered by one block at 120 bpm: 512 / 44100 s is about 0.01161 s, and two
    // quarter notes a second make that about 0.02322. It holds only while the tempo stays at its
    // default.
    double inc() const { return bench.dsp().bufferDuration * (1.0 / 60.0) * 120.0; }
    void set(int id, double value) { bench.setParameter(id, value); }
    // A parameter text, as a patch file or a window gives it.
    void setText(int id, const char* text)
    {
        t.setParameterValue(id, text);
        t.fireParameterUpdate(t.getParameter(id), true);
    }
    // One block: the engine's per-block call of the source.
    void block() { t.connectListeners(); }
    void play()
    {
        set(SyncTransport::ParamPlay, 1);
        block();
    }
    // While running: the next block starts exactly at x.
    void seek(double x)
    {
        // The argument is a float, so x is rounded: just above 8 the step between floats is about
        // 1e-6, too coarse where a test needs an exact double.
        OSCArgument a;
        a.type = OSCArgument::Float;
        a.floatValue = static_cast<float>(x);
        t.oscMessage("/t/position_set", {a});
    }
    static OSCArgument text(const char* s)
    {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = s;
        return a;
    }
    static OSCArgument number(float f)
    {
        OSCArgument a;
        a.type = OSCArgument::Float;
        a.floatValue = f;
        return a;
    }
};

} // namespace sync_transport_test
using namespace sync_transport_test;

TEST_F(Transport, NewModulePublishesTheDefaults)
{
    block();
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_EQ(info.timeSigNumerator, 4);
    EXPECT_EQ(info.timeSigDenominator, 4);
    EXPECT_EQ(info.ppqPos, 0.0);
    EXPECT_EQ(info.barStartPos, 0.0);
    EXPECT_EQ(info.playing, 0);
    EXPECT_STREQ(t.getIn().text, "1.01.000");
    EXPECT_EQ(t.getIn().getPPQ(), 0.0);
    // 512 quarter notes at four to the bar are 128 whole bars, and bars count from 1, hence 129.
    EXPECT_STREQ(t.getOut().text, "129.01.000");
    EXPECT_EQ(t.getOut().getPPQ(), 512.0);
    EXPECT_EQ(t.getTypeId(), "com.tarvik.SyncTransport");
    EXPECT_TRUE(t.hasFlags(SyncTransport::FlagSyncSource));
    EXPECT_FALSE(t.hasFlags(SyncTransport::FlagPresets));
    std::vector<tarvik::SyncSource*> sources;
    bench.context().syncSources.getSources(sources);
    EXPECT_EQ(sources, std::vector<tarvik::SyncSource*>{&t});
}

TEST_F(Transport, FirstBlocksAfterPlayStartAtZeroThenAdvance)
{
    play();
    EXPECT_EQ(info.playing, 1);
    // The block that starts playback reports 0 itself; the first advance shows one block later.
    // The changed mark is up for the starting block and down again in the next.
    EXPECT_EQ(info.ppqPos, 0.0);
    EXPECT_EQ(info.changed, 1);
    block();
    EXPECT_DOUBLE_EQ(info.ppqPos, 512.0 / 44100.0 * 2.0);
    EXPECT_EQ(info.changed, 0);
    EXPECT_EQ(info.samplePosition, 512.0);
}

TEST_F(Transport, LoopWrapsPastOutButNotAtOut)
{
    set(SyncTransport::ParamInPPQ, 4);
    set(SyncTransport::ParamOutPPQ, 8);
    set(SyncTransport::ParamLoopMode, 1);
    play();
    // Before In: moved to In at the next running block.
    seek(2.0);
    // The first block takes the sought position 2, the second finds it before In and starts at 4.
    block();
    block();
    EXPECT_EQ(info.ppqPos, 4.0);

    // One advance brings the position to 8.3, which is 0.3 past Out. The wrap takes off the loop
    // length of 4 and keeps the overshoot, giving 4.3; the tolerance covers the float rounding in
    // seek().
    seek(8.3 - inc());
    block();
    block();
    EXPECT_NEAR(info.ppqPos, 4.3, 1e-6);
    EXPECT_EQ(info.looping, 1);
    EXPECT_EQ(info.loopStart, 4.0);
    EXPECT_EQ(info.loopEnd, 8.0);

    // Reaching Out exactly: In set to one block before it, then Home.
    const double start = 8.0 - inc();
    // Subtracting and adding back must give exactly 8.0 in double arithmetic, or the last check
    // would not test a position equal to Out.
    ASSERT_EQ(start + inc(), 8.0);
    // In takes the start as a full double through its parameter, which seek() could not carry.
    // Home then goes to In, so the following block lands on Out to the last bit and must not wrap.
    t.getParameter(SyncTransport::ParamInPPQ)->setValue(start);
    t.parameterChanged(SyncTransport::AllParameters, nullptr);
    ASSERT_EQ(t.getIn().getPPQ(), start);
    set(SyncTransport::ParamHome, 1);
    block();
    EXPECT_EQ(info.ppqPos, start);
    block();
    EXPECT_EQ(info.ppqPos, 8.0);
}

TEST_F(Transport, InAndOutStayInOrder)
{
    double position = 0;
    // In at 600 passes the default Out of 512, so Out is pushed to one quarter note after In, and
    // its parameter follows.
    t.setIn(nullptr, "600", position, false);
    EXPECT_EQ(t.getIn().getPPQ(), 600.0);
    EXPECT_EQ(t.getOut().getPPQ(), 601.0);
    EXPECT_EQ(bench.parameter(SyncTransport::ParamOutPPQ), 601.0);
    EXPECT_TRUE(t.takeInOutChanged());

    t.setIn(nullptr, "4", position, false);
    // Here Out is the point being set, so In gives way. One quarter note before 0.5 would be
    // negative, and In ends at 0.
    t.setOut(nullptr, "0.5", position, false);
    EXPECT_EQ(t.getIn().getPPQ(), 0.0);
    EXPECT_EQ(bench.parameter(SyncTransport::ParamInPPQ), 0.0);

    tarvik::test::LogCapture log;
    // A 4/4 bar has no beat 5, so the text is refused and the return value is the In still in
    // force. The refused Out below likewise returns its old text and position: 0.5 quarter notes
    // are 60 of 120 ticks.
    EXPECT_EQ(t.setIn("1.05.000", nullptr, position, true), "1.01.000");
    EXPECT_EQ(t.setOut(nullptr, "abc", position, false), "1.01.060");
    EXPECT_EQ(position, 0.5);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("SyncTransport::setIn invalid music time:1.05.000"), std::string::npos);
    EXPECT_NE(errors[1].find("SyncTransport::setOut invalid ppq time *abc*"), std::string::npos);
}

// A parameter link may set In or Out on the processing thread: the points
// change at once, but nothing is logged or announced there; the GUI thread
// does both when it takes the queued command.
TEST_F(Transport, PointsSetThroughTheirParametersLogAndAnnounceOnTheGUIThread)
{
    Parameter* in = t.getParameter(SyncTransport::ParamInPPQ);
    Parameter* out = t.getParameter(SyncTransport::ParamOutPPQ);
    tarvik::test::LogCapture log;
    // Storing the value and calling parameterChanged() directly leaves the announcement in the
    // queue, so the test can look at the state before runModuleCommands() takes it.
    in->setValue(600.0);
    t.parameterChanged(SyncTransport::ParamInPPQ, in);
    EXPECT_EQ(t.getIn().getPPQ(), 600.0);
    EXPECT_EQ(t.getOut().getPPQ(), 601.0);
    EXPECT_EQ(bench.parameter(SyncTransport::ParamOutPPQ), 512.0);   // not announced yet
    out->setValue(-3.0);
    t.parameterChanged(SyncTransport::ParamOutPPQ, out);
    EXPECT_EQ(t.getOut().getPPQ(), 601.0);
    EXPECT_TRUE(log.errors().empty());
    double refused = 0;
    // The refused -3 does not stay in the parameter: it is overwritten with the Out in force, so
    // the control and the point agree.
    out->getValue(refused);
    EXPECT_EQ(refused, 601.0);

    bench.runModuleCommands();
    EXPECT_EQ(bench.parameter(SyncTransport::ParamOutPPQ), 601.0);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SyncTransport::setOut invalid ppq time:-3"), std::string::npos);
    EXPECT_TRUE(t.takeInOutChanged());
}

TEST_F(Transport, OutKeepsItsFullPrecisionInItsSavedParameter)
{
    // The parameter is what a patch stores: a rounded copy would move Out on reload.
    double position = 0;
    // As a float this value would become 100000.296875, so the exact comparisons fail if any step
    // on the way narrows it.
    t.setOut(nullptr, "100000.3", position, false);
    EXPECT_EQ(position, 100000.3);
    EXPECT_EQ(t.getOut().getPPQ(), 100000.3);
    EXPECT_EQ(bench.parameter(SyncTransport::ParamOutPPQ), 100000.3);
}

TEST_F(Transport, OSCMethodsSetInAndPosition)
{
    // Text is read as bar, beat and ticks, so bar 2 beat 1 in 4/4 is 4 quarter notes; a number is
    // taken as quarter notes directly.
    t.oscMessage("/Sync Transport/in_set", {text("2.01.000")});
    EXPECT_EQ(t.getIn().getPPQ(), 4.0);
    t.oscMessage("/Sync Transport/in_set", {number(2.5f)});
    EXPECT_EQ(t.getIn().getPPQ(), 2.5);
    {
        tarvik::test::LogCapture log;
        t.oscMessage("/Sync Transport/in_set", {number(-1.0f)});
        EXPECT_EQ(t.getIn().getPPQ(), 2.5);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("SyncTransport::setIn invalid ppq time:"), std::string::npos);
    }
    // Two whole bars are 8, one more beat makes 9, and 90 of 120 ticks add 0.75. The first address
    // segment varies between calls, as the module is called directly and acts on the method name.
    t.oscMessage("/x/position_set", {text("3.02.090")});
    EXPECT_EQ(t.getCurrent().getPPQ(), 9.75);
    t.oscMessage("/x/position_set", {number(-2.0f)});
    EXPECT_EQ(t.getCurrent().getPPQ(), 9.75);

    std::vector<std::string> methods;
    t.getOSCMethods(methods);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "position_set"), methods.end());
    std::string help;
    EXPECT_TRUE(t.getOSCMethodHelp("out_set", help));
    EXPECT_EQ(help, "Set the out point:\n ppq in float or musical time as string [float|string]");
}

TEST_F(Transport, RewindAndFastForwardMoveByABar)
{
    t.oscMessage("/t/position_set", {number(3.0f)});
    set(SyncTransport::ParamRewind, 1);
    EXPECT_EQ(t.getCurrent().getPPQ(), 3.0);  // would go below 0
    EXPECT_EQ(bench.parameter(SyncTransport::ParamRewind), 0.0);
    t.oscMessage("/t/position_set", {number(9.0f)});
    set(SyncTransport::ParamRewind, 1);
    EXPECT_EQ(t.getCurrent().getPPQ(), 5.0);

    play();  // first running block takes the pending start at 0
    seek(9.0);
    block();
    set(SyncTransport::ParamRewind, 1);
    // While running, the move is only noted, so the current position still reads 9 until a block
    // takes it. That block starts at exactly 5, one bar back, with no advance added.
    EXPECT_EQ(t.getCurrent().getPPQ(), 9.0);  // handed to the next block
    block();
    EXPECT_EQ(info.ppqPos, 5.0);
    set(SyncTransport::ParamFF, 1);
    set(SyncTransport::ParamFF, 1);  // a second press replaces the first
    // Both presses aim one bar on from 5, so the result is 9; if they added up it would be 13.
    block();
    EXPECT_EQ(info.ppqPos, 9.0);
}

TEST_F(Transport, ButtonsNeedAFullPressAndDoNotMarkTheDocument)
{
    t.oscMessage("/t/position_set", {number(9.0f)});
    Parameter* home = t.getParameter(SyncTransport::ParamHome);
    // 0.6 would round to 1, yet it must not count as a press. Only the full 1.0 moves to In, which
    // is 0 here, and the button then falls back to 0.
    home->setValue(0.6);
    t.fireParameterUpdate(home, true);
    EXPECT_EQ(t.getCurrent().getPPQ(), 9.0);
    home->setValue(1.0);
    t.fireParameterUpdate(home, true);
    EXPECT_EQ(t.getCurrent().getPPQ(), 0.0);
    EXPECT_EQ(bench.parameter(SyncTransport::ParamHome), 0.0);
    for (const auto& e : bench.pushedEvents())
        EXPECT_NE(e.kind, tarvik::InstanceEvent::Modified);
}

TEST_F(Transport, SignatureChangeWhilePlayingWaitsForTheBarLine)
{
    play();
    seek(5.0);
    block();
    set(SyncTransport::ParamNumerator, 2);  // index 2: three beats
    bool sawThreeFour = false;
    // A block moves about 0.0232 quarter notes, so the way from 5 to the bar line at 8 takes about
    // 130 blocks. The limit of 400 ends the loop if the change never comes.
    for (int i = 0; i < 400 && !sawThreeFour; ++i) {
        block();
        if (info.timeSigNumerator == 3) {
            sawThreeFour = true;
            EXPECT_GE(info.ppqPos, 8.0);
            EXPECT_EQ(info.barStartPos, 8.0);
        } else {
            EXPECT_LT(info.ppqPos, 8.0);
        }
    }
    ASSERT_TRUE(sawThreeFour);
    while (info.ppqPos < 11.5)
        block();
    EXPECT_EQ(info.barStartPos, 11.0);  // bars of three quarter notes from 8
    // 11.5 holds three whole bars of 3 quarter notes, so this is bar 4 with lines at 9 and 12,
    // while the record counts its bar line from the change at 8.
    EXPECT_EQ(t.getCurrent().bar, 4);   // counted from the start in 3/4
}

TEST_F(Transport, StoppedSignatureChangeAppliesAtOnce)
{
    set(SyncTransport::ParamNumerator, 5);
    set(SyncTransport::ParamDenominator, 3);
    // The parameters hold list indexes: numerator index 5 means 6, and denominator index 3 means 2
    // to the power 3, which is 8. A 6/8 bar lasts 3 quarter notes, so 6.5 is two bars and one
    // eighth, beat 2 of bar 3.
    EXPECT_EQ(t.getNumerator(), 6);
    EXPECT_EQ(t.getDenominator(), 8);
    t.oscMessage("/t/position_set", {number(6.5f)});
    EXPECT_STREQ(t.getCurrent().text, "3.02.000");
    block();
    EXPECT_EQ(info.timeSigNumerator, 6);
    EXPECT_EQ(info.quarterNotesPerBar, 3.0);
}

TEST_F(Transport, PositionsFromOutsideStayInRange)
{
    const double in = t.getIn().getPPQ();
    const double current = t.getCurrent().getPPQ();
    // Bars at the limits of a 32-bit integer, bar 0 and a bar too large for one: each is refused
    // and leaves both points where they were.
    for (const char* position : {"-2147483648.1.0", "2147483647.1.0", "0.1.0", "99999999999.1.0"}) {
        t.oscMessage("/t/in_set", {text(position)});
        EXPECT_EQ(t.getIn().getPPQ(), in) << position;
        t.oscMessage("/t/position_set", {text(position)});
        EXPECT_EQ(t.getCurrent().getPPQ(), current) << position;
    }
    for (float x : {HUGE_VALF, -HUGE_VALF, std::nanf("")}) {
        t.oscMessage("/t/position_set", {number(x)});
        EXPECT_EQ(t.getCurrent().getPPQ(), current) << x;
        t.oscMessage("/t/in_set", {number(x)});
        EXPECT_EQ(t.getIn().getPPQ(), in) << x;
    }
    // Far positions are brought to the last one there is.
    t.oscMessage("/t/position_set", {number(3e38f)});
    EXPECT_EQ(t.getCurrent().getPPQ(), tarvik::MusicalPosition::kMaxQuarterNotes);
    setText(SyncTransport::ParamOutPPQ, "1.2e290");
    EXPECT_EQ(t.getOut().getPPQ(), tarvik::MusicalPosition::kMaxQuarterNotes);
    EXPECT_GE(t.getOut().bar, 1);
    block();
}

TEST_F(Transport, SignatureParametersAreClampedBeforeUse)
{
    const struct {
        double numerator, denominator;
        int expectedNumerator, expectedDenominator;
    } cases[] = {
        {1.7e308, 5, 64, 32}, {-1.7e308, -1e300, 1, 1}, {63, 2, 64, 4}, {2, 1e9, 3, 32},
    };
    // Numerator indexes are held to 0 to 63 and stand for 1 to 64; denominator indexes are held to
    // 0 to 5 and stand for 1 to 32. Limiting must come before the conversion to an integer, since
    // 1.7e308 fits in none.
    for (const auto& c : cases) {
        set(SyncTransport::ParamNumerator, c.numerator);
        set(SyncTransport::ParamDenominator, c.denominator);
        EXPECT_EQ(t.getNumerator(), c.expectedNumerator) << c.numerator;
        EXPECT_EQ(t.getDenominator(), c.expectedDenominator) << c.denominator;
    }
    // The text exceeds the range of a double and must still end at the top index. Reading all
    // parameters again must give the same result.
    setText(SyncTransport::ParamNumerator, "1e999");
    EXPECT_EQ(t.getNumerator(), 64);
    t.parameterChanged(SyncTransport::AllParameters, nullptr);
    EXPECT_EQ(t.getNumerator(), 64);
    block();
    EXPECT_EQ(info.timeSigNumerator, 64);
}
