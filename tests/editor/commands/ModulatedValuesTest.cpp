// Values a modulator moves while the patch plays are the patch playing: they
// mark nothing modified, while the same parameter changed from the window
// does.
#include "devices/block/BlockFrame.h"
#include "editor/commands/CommandTestSupport.h"
#include "model/parameters/ParameterPool.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class ModulatedValuesTest : public PlayingCommandFixture {};

TEST_F(ModulatedValuesTest, AModulatorMovingAParameterMarksNothingAndTheUsersChangeDoes)
{
    LogCapture quiet;
    auto* source = new TestModule("com.tarvik.test.Source");
    source->pins(SignalSample, 0, 1);
    source->init(instance.get(), root->getDSPInfo());
    root->addNodlet(source);
    Nodlet* modulator = make("com.tarvik.ParameterModulator", root, 100, 0);
    Nodlet* gain = make("com.tarvik.Gain", root, 200, 0);
    ASSERT_TRUE(root->linkNodlets(link(source, 0, modulator, 0), true));
    Parameter* level = gain->getParameter(0);
    ASSERT_TRUE(ParameterPool::instance()->link(modulator->getParameter(0), level, nullptr, true));
    instance->setModifiedFlag(0);

    double before = -1.0;
    level->getValue(before);
    for (int i = 1; i <= 8; ++i) {
        source->outputLevel = Sample(0.1 * i);
        ASSERT_EQ(BlockFrame::run(*instance, nullptr), BlockFrame::Ran);
    }
    double moved = -1.0;
    level->getValue(moved);
    EXPECT_NE(moved, before);  // the modulator reached the Gain
    EXPECT_EQ(instance->getModifiedFlag(), 0);

    gain->setParameterDouble(level, 0.5);
    gain->fireParameterUpdate(level, true);
    EXPECT_NE(instance->getModifiedFlag(), 0);
}

} // namespace
} // namespace tarvik::test
