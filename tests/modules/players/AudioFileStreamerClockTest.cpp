/*
 * Checks that a player with a cable is run by the clock once per block, and that a pull from the
 * module it feeds does not run it a second time. ClockedPlayer supplies the player, a reader
 * behind it and a context with a clock, and the player's position in frames counts the blocks it
 * has run. The tests then vary the cable, the processing mode, the way of pulling and the clock
 * that the player is registered with.
 */
#include "modules/players/StreamerRig.h"

#include "engine/walk/BlockSchedule.h"
#include "model/context/DSPInfo.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace streamer_clock_test {

using test::ClockedPlayer;
constexpr uint32_t kClockBlock = ClockedPlayer::kBlock;

TEST(StreamerClock, ACabledPlayerRunsOncePerBlockPulledOrNot)
{
    test::LogCapture quiet;
    ClockedPlayer t;
    t.block(false);
    EXPECT_EQ(t.player->getPosition(), 0u) << "no cable: only a pull plays";
    t.cable();
    // The count is taken before the guarded scope and compared after it, so that only the three
    // ticks are measured and they must not allocate.
    const uint64_t allocations = test::AllocationGuard::allocations();
    {
        test::AllocationGuard guard;
        for (int b = 0; b < 3; ++b)
            t.block(false);
    }
    EXPECT_EQ(test::AllocationGuard::allocations(), allocations);
    EXPECT_EQ(t.player->getPosition(), 3u * kClockBlock) << "nothing pulls what it feeds";

    t.block(true);
    EXPECT_EQ(t.player->getPosition(), 4u * kClockBlock) << "a pull after the tick runs nothing again";
    // The reader must get the block that the tick has already made, which begins at frame 3 *
    // kClockBlock; a second run would hand it a later one.
    EXPECT_EQ(t.reader.getSampleInput(0)[0], Sample(3.0f * kClockBlock / 1048576.0f));

    t.player->setProcessingMode(Nodlet::ModeMute, false);
    t.block(false);
    EXPECT_EQ(t.player->getPosition(), 4u * kClockBlock) << "muted: only a pull runs it";

    t.player->setProcessingMode(Nodlet::ModeProcess, false);
    t.block(true);  // the pull takes the mode back
    t.uncable();
    const uint64_t before = t.player->getPosition();
    t.block(false);
    EXPECT_EQ(t.player->getPosition(), before) << "the last cable removed";
}

// A compiled walk runs the player as a pulled entry: the block the tick ran
// is not run again.
TEST(StreamerClock, TheCompiledWalkDoesNotRunATickedPlayerAgain)
{
    test::LogCapture quiet;
    ClockedPlayer t;
    t.cable();
    BlockSchedule schedule;
    schedule.build({t.player.get(), &t.reader});
    for (uint64_t stamp = 0; stamp < 3 * kClockBlock; stamp += kClockBlock) {
        // The tick comes first and the walk follows with the same stamp. If the walk ran the
        // player again, three rounds would leave it at six blocks.
        t.context.clock.preClock(stamp);
        schedule.run(stamp);
    }
    EXPECT_EQ(t.player->getPosition(), 3u * kClockBlock);
    EXPECT_EQ(t.reader.blocks, 3);
}

TEST(StreamerClock, TheRegistrationFollowsTheClockOfItsSettings)
{
    test::LogCapture quiet;
    ClockedPlayer t;
    t.cable();
    // This DSPInfo brings a clock of its own, to which the registration has to move with the
    // settings.
    auto adapter = std::make_unique<DSPInfo>(44100, kClockBlock, 512, 4, 0, 1);
    ASSERT_NE(adapter->clock, nullptr);
    adapter->offline = 1;
    t.player->preDSPInfoChanged();
    ASSERT_TRUE(t.player->resetDSPInfo(adapter.get()));
    t.context.clock.preClock(0);
    EXPECT_EQ(t.player->getPosition(), 0u) << "the instance's clock no longer ticks it";
    adapter->clock->preClock(0);
    adapter->clock->preClock(kClockBlock);
    EXPECT_EQ(t.player->getPosition(), 2u * kClockBlock);

    // The player must be moved back before the adapter is destroyed, or it would stay registered
    // with a clock that is gone. The position goes on from two blocks to three.
    t.player->preDSPInfoChanged();
    ASSERT_TRUE(t.player->resetDSPInfo(&t.dsp));
    adapter.reset();
    t.context.clock.preClock(2 * kClockBlock);
    EXPECT_EQ(t.player->getPosition(), 3u * kClockBlock);

    // Destruction leaves the instance's clock.
    t.uncable();
    t.player.reset();
    // There is nothing left to compare: the tick only has to pass without reaching the destroyed
    // player.
    t.context.clock.preClock(3 * kClockBlock);
}

} // namespace streamer_clock_test
} // namespace tarvik
