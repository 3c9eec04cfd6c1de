/*
 * These tests exercise, one small class at a time, the helpers of the plug-in hosts: shared bundle
 * code, guarded calls, MIDI on its way to the outputs, problem messages, a bounded queue,
 * parameter settings that arrive early, and the transport. Each test builds its own objects and
 * drives them in the order a host would, so no test prepares anything for another. The count
 * behind EventOverflow is reached through static calls, so it is emptied before it is measured.
 * Much of what is checked is behaviour at a limit: full lists, unknown ids, values out of range.
 */
#include "hosts/common/BundleCache.h"
#include "hosts/common/CallGuard.h"
#include "hosts/common/HostMidiBuffer.h"
#include "hosts/common/HostTransport.h"
#include "hosts/common/LateParameters.h"
#include "hosts/common/ProblemReporter.h"
#include "model/events/EventOverflow.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "util/SyncInfo.h"
#include "support/LogCapture.h"
#include "util/threads/BoundedSpscQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvik::test {
namespace {

TEST(BundleCacheTest, SharesOneCodeObjectPerPathUntilTheLastRelease)
{
    LogCapture log;
    BundleCache cache;
    PBundleCode* a = cache.load(NODLET_TEST_VST);
    PBundleCode* b = cache.load(NODLET_TEST_VST);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The count follows the loads, not the distinct paths: two loads of one path give 2, and each
    // needs its own release before the count is 0 again.
    EXPECT_EQ(cache.useCount(NODLET_TEST_VST), 2);
    cache.release(NODLET_TEST_VST);
    EXPECT_EQ(cache.useCount(NODLET_TEST_VST), 1);
    cache.release(NODLET_TEST_VST);
    EXPECT_EQ(cache.useCount(NODLET_TEST_VST), 0);
    // Releasing a path that was never loaded must do no harm, and a load that fails must leave no
    // use behind to be released.
    cache.release("/never/loaded.so");
    EXPECT_EQ(cache.load("/no/such/plugin.so"), nullptr);
    EXPECT_EQ(cache.useCount("/no/such/plugin.so"), 0);
}

TEST(CallGuardTest, CatchesStandardAndForeignExceptionsWithoutAllocating)
{
    char what[8];
    bool standard = false;
    EXPECT_TRUE(CallGuard::run([] {}));
    // The text is cut to the caller's buffer: of "a long text", seven characters and the
    // terminating zero fit into the eight bytes.
    EXPECT_FALSE(CallGuard::run([] { throw std::runtime_error("a long text"); }, what, sizeof what, &standard));
    EXPECT_TRUE(standard);
    EXPECT_STREQ(what, "a long ");
    // An int is no std::exception, so there is no text to copy. The buffer and the flag still hold
    // the previous call's results, and the guard has to overwrite both.
    EXPECT_FALSE(CallGuard::run([] { throw 42; }, what, sizeof what, &standard));
    EXPECT_FALSE(standard);
    EXPECT_STREQ(what, "");
}

TEST(HostMidiBufferTest, HeldEventsMoveOntoOutputsWithinTheirRoomAndTheRestWaits)
{
    HostMidiBuffer held("TESTMIDI", 8);
    ASSERT_TRUE(held.beginWrite(false));
    for (uint8_t k = 0; k < 5; ++k) {
        MIDIEvent e;
        e.status = 0x90;
        e.data1 = k;
        e.data3 = k == 1 ? 9 : 0;  // an event for no output
        held.push(e);
    }
    held.endWrite();
    std::vector<MIDIEvent> out;
    // The reserved capacity is the room the move may fill. Events 0 and 2 take the two places,
    // event 1 has no output and is dropped, and 3 and 4 stay held in their order.
    out.reserve(2);
    ASSERT_TRUE(held.beginRead());
    held.moveTo([&](const MIDIEvent& e) { return e.data3 == 9 ? nullptr : &out; });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].data1, 2);
    ASSERT_EQ(held.events().size(), 2u) << "what did not fit waits";
    EXPECT_EQ(held.events()[0].data1, 3);
    // Clearing a vector keeps its capacity, so both waiting events now fit.
    out.clear();
    held.moveTo([&](const MIDIEvent&) { return &out; });
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(held.events().empty());
    held.endRead();

    // Takes away whatever was counted before, so that the 1 read below is the single refused
    // event.
    EventOverflow::take();
    EXPECT_TRUE(HostMidiBuffer::deliver(out, MIDIEvent{}) == false);
    EXPECT_EQ(out.size(), 2u) << "a block's list never grows";
    EXPECT_EQ(EventOverflow::take(), 1u);
}

TEST(ProblemReporterTest, EachTextOnceAndProcessingReportsWaitForTheFlush)
{
    LogCapture log;
    ProblemReporter r("VST: ");
    r.setName("Delay");
    EXPECT_TRUE(r.report(true, "crashed on effIdle with 0 0 0 0"));
    // The whole text is the key: the same words are refused the second time, while a changed
    // argument makes a new message.
    EXPECT_FALSE(r.report(true, "crashed on effIdle with 0 0 0 0"));
    EXPECT_TRUE(r.report(false, "crashed on effIdle with 1 0 0 0"));
    r.reportFromProcessing(true, "caused a x and will be set to bypass!!");
    r.reportFromProcessing(true, "caused a x and will be set to bypass!!");
    r.errorLineFromProcessing("Delay NodletVST too many MIDI events sent to plug!! skipping");
    EXPECT_FALSE(log.contains("bypass"));
    r.flush();
    const auto infos = log.infos();
    // Two direct reports and one from processing: the repeated processing report was dropped, and
    // the error line went to the errors, without the prefix.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], "VST: Delay crashed on effIdle with 0 0 0 0");
    EXPECT_EQ(infos[2], "VST: Delay caused a x and will be set to bypass!!");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Delay NodletVST too many MIDI events sent to plug!! skipping"});
}

TEST(BoundedSpscQueueTest, RefusesWhenFullAndKeepsOrder)
{
    BoundedSpscQueue<int> q(2);
    EXPECT_TRUE(q.push(1));
    EXPECT_TRUE(q.push(2));
    // Both places of a queue of two are usable, and the refused 3 is gone for good: after one pop
    // makes room for 4, the values come out as 1, 2, 4.
    EXPECT_FALSE(q.push(3));
    int v = 0;
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(q.push(4));
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(q.pop(v));
}

TEST(LateParametersTest, FirstEntryWinsAndTheMinimumIsAppliedAroundTheMaximum)
{
    struct Owner : ParameterSource {
        std::string getUID() const override { return "UID_1"; }
        void parameterChanged(int, Parameter*) override {}
    } owner;
    auto* p = new Parameter(&owner, 3, "Cut", 0.2, 0.0, 1.0, 0.01, 1, true, "", 3, 0);
    owner.addParameter(p);
    // Puts the current maximum at 0.5, below the late minimum of 0.6, so that the two late bounds
    // cannot be applied in just any order.
    ASSERT_TRUE(p->setUserMax(0.5));

    LateParameters late;
    late.addUserMin(3, 0.6);
    late.addUserMin(3, 0.1);
    late.addUserMax(3, 0.9);
    late.addLockedForRandom(3, std::string("TRUE"));
    // Only the lower-case word counts as true. The first entry, "TRUE", was therefore stored as
    // false, and this later one does not replace it.
    late.addLockedForRandom(3, std::string("true"));
    late.addMutationFactor(3, 0.3);
    // The owner has no parameter 500; the entry must not disturb the others and is gone too once
    // the late ones are applied.
    late.addUserMin(500, 0.5);
    late.addValue(3, "0.7");
    EXPECT_DOUBLE_EQ(late.userMins.at(3), 0.6);
    EXPECT_FALSE(late.lockedForRandom.at(3));

    // The maximum has to rise from 0.5 to 0.9 before a minimum of 0.6 can lie below it.
    late.applyLateParameters(owner, false);
    EXPECT_DOUBLE_EQ(p->getUserMin(), 0.6);
    EXPECT_DOUBLE_EQ(p->getUserMax(), 0.9);
    EXPECT_FALSE(p->isLockedForRandom());
    EXPECT_DOUBLE_EQ(p->getMutationFactor(), 0.3);
    EXPECT_TRUE(late.lateParametersEmpty());
}

TEST(LateParametersTest, SavedItemsByNameWithinTheirBound)
{
    LateParameters late;
    late.addSaved(1, "value", "0.25");
    late.addSaved(1, "userMin", "0.125");
    // Text that is no number is stored as 0.0 rather than left out, whereas an unknown item name
    // such as "colour" adds nothing.
    late.addSaved(1, "userMax", "not a number");
    late.addSaved(1, "mutationFactor", "0.5");
    late.addSaved(1, "lockedForRandom", "true");
    late.addSaved(1, "colour", "red");
    EXPECT_EQ(late.values.at(1), "0.25");
    EXPECT_DOUBLE_EQ(late.userMins.at(1), 0.125);
    EXPECT_DOUBLE_EQ(late.userMaxs.at(1), 0.0);
    EXPECT_DOUBLE_EQ(late.mutationFactors.at(1), 0.5);
    EXPECT_TRUE(late.lockedForRandom.at(1));

    // With id 1 already stored, the loop offers kMaxIds + 9 ids in all, so the last nine are
    // refused.
    for (int32_t id = 2; id < static_cast<int32_t>(LateParameters::kMaxIds) + 10; ++id)
        late.addSaved(id, "userMin", "0.5");
    EXPECT_EQ(late.userMins.size(), LateParameters::kMaxIds);
    EXPECT_EQ(late.values.size(), 1u);
}

TEST(HostTransportTest, DefaultFollowedSourceAndThePluginsBarStart)
{
    const HostTransport none = HostTransport::forBlock(nullptr, 48000, 5.0, 120);
    EXPECT_FALSE(none.hasSource);
    EXPECT_EQ(none.tempo, 120.0);
    EXPECT_EQ(none.numerator, 4);
    EXPECT_EQ(none.hostTimeNanos, 5.0);

    SyncInfo source;
    source.tempo = 130;
    source.playing = 1;
    source.looping = 1;
    const HostTransport followed = HostTransport::forBlock(&source, 48000, 0, 130);
    EXPECT_TRUE(followed.playing && followed.looping);
    EXPECT_FALSE(followed.changed);
    // The fourth argument is compared with the source's tempo: 130 against 130 is no change, 120
    // against 130 is one.
    EXPECT_TRUE(HostTransport::forBlock(&source, 48000, 0, 120).changed);

    struct Case {
        double ppq, barStart, expected;
    };
    // The reported bar start is not always taken as it is: at position 10 a reported 9 becomes 8,
    // while at position 3 a reported 1 stays.
    for (const Case c : {Case{10.0, 9.0, 8.0}, Case{3.0, 1.0, 1.0}}) {
        HostTransport::PluginReport r;
        r.ppqValid = r.barsValid = r.signatureValid = true;
        r.ppqPosition = c.ppq;
        r.barStart = c.barStart;
        SyncInfo out;
        HostTransport::fromPlugin(r, out);
        EXPECT_DOUBLE_EQ(out.barStartPos, c.expected) << c.ppq;
    }
}

TEST(HostTransportTest, PositionsBecomeWholeNumbersOnlyWithinRange)
{
    struct Case {
        double value;
        int64_t whole;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut towards zero, so -3.5 gives -3. Converting NaN, infinity or a number
    // beyond the range directly to int64_t is undefined in C++, hence 0 for the first two and the
    // nearest limit for the last.
    for (const Case c : {Case{1000.7, 1000}, Case{-3.5, -3}, Case{std::nan(""), 0}, Case{inf, 0}, Case{1e300, INT64_MAX},
                         Case{-1e300, INT64_MIN}})
        EXPECT_EQ(HostTransport::whole(c.value), c.whole) << c.value;

    // The standing transport's position is the caller's; the next beat
    // lies within the bar.
    HostTransport t = HostTransport::forBlock(nullptr, 44100, 0, 0, 640);
    EXPECT_EQ(t.samplePosition, 640.0);
    t.ppqPosition = 3.5;
    // From 3.5 to beat 4 is half a beat. At the default tempo of 120 a beat lasts 22050 samples at
    // 44100 Hz, which makes 11025.
    EXPECT_DOUBLE_EQ(t.samplesToNextBeat(44100), 11025.0);
    // A tempo of zero has no beat length to divide by, so the distance is given as 0.
    t.tempo = 0;
    EXPECT_EQ(t.samplesToNextBeat(44100), 0.0);
}

} // namespace
} // namespace tarvik::test
