#include "engine/walk/BlockRunner.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "support/GroupTestSupport.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {
namespace {

// A disabled device whose driver reads its cables all the same (as the slave
// device's requests do) is gathered for by the walk, which runs its two
// producers at their place and sums them; a disabled device whose driver
// reads nothing (the audio and MIDI devices) leaves its producers unrun.
TEST(DisabledDevice, TheWalkGathersOnlyForADeviceItsDriverReadsWhileDisabled)
{
    DSPInfo dsp{44100, 16, 512, 2, 0, 0};
    GroupContext context{&dsp};
    for (bool reads : {true, false}) {
        NodletGroup root(nullptr);
        root.init(&context, &dsp);
        TestModule* sources[2] = {};
        for (TestModule*& source : sources) {
            source = new TestModule();
            source->pins(SignalSample, 0, 1).halfSumCounting();
            source->init(&context, &dsp);
            root.addNodlet(source);
        }
        auto* device = new TestModule();
        device->pins(SignalSample, 1, 0).drivenEnd();
        device->init(&context, &dsp);
        root.addNodlet(device);
        NodletRunState::of(*device).readsWhileDisabled = reads;
        for (TestModule* source : sources)
            ASSERT_TRUE(root.linkNodlets(Link{source->uidRef(), 0, device->uidRef(), 0}, true));
        device->setEnabled(false);

        BlockRunner runner;
        std::vector<Nodlet*> members;
        root.getChildren(members);
        runner.publish(BlockSchedule::drivenPart(members));
        for (int b = 0; b < 3; ++b) {
            const uint64_t stamp = uint64_t(b) * dsp.bufferSize;
            ASSERT_TRUE(runner.runBlock(stamp));
            ASSERT_EQ(NodletRunState::inputsGathered(*device, stamp), reads) << "block " << b;
            if (!reads)
                continue;
            const Sample* in = device->getSampleInput(0);
            ASSERT_NE(in, nullptr);
            for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                ASSERT_EQ(in[k], sources[0]->getSampleOutputBuffer(0)[k] + sources[1]->getSampleOutputBuffer(0)[k])
                    << "block " << b << " sample " << k;
        }
        EXPECT_EQ(sources[0]->blocks, reads ? 3 : 0) << reads;
        EXPECT_EQ(sources[1]->blocks, reads ? 3 : 0) << reads;
    }
}

} // namespace
} // namespace tarvik::test
