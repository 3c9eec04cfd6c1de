/*
 * Drives the preset parameter of a synth unit that has three factory presets and a "User" entry
 * behind them. A choice goes to the unit at once and marks a change in progress; the unit's report
 * comes back through the event listener on an idle pass and clears that mark. The cases read the
 * volume to see which preset took effect. They also cover a report that fails to arrive and a
 * choice made on another thread.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/context/InstanceEvent.h"

#include <thread>

namespace tarvik::test {
namespace {

using namespace au;

class NodletAUPresetsTest : public TestUnitTest {
protected:
    NodletAU& synth() { return load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth")); }
    // Reads from the unit itself and not from the module's copy, so it shows what the unit has
    // really applied.
    float volume(NodletAU& m)
    {
        float v = 0;
        m.getUnit()->getParameter(0, kScopeGlobal, 0, &v);
        return v;
    }
};

TEST_F(NodletAUPresetsTest, FactoryPresetsThenUserMakeTheChoices)
{
    NodletAU& m = synth();
    Parameter* p = m.getParameter(Nodlet::ParamPresetNumber);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"Init", "Bright", "Dark", "User"}));
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(m.getPresetIndexToNumber().at(3), -1);
}

TEST_F(NodletAUPresetsTest, AFactoryPresetIsSentOnceAndTheUnitsReportChangesNothing)
{
    NodletAU& m = synth();
    bench.setParameter(Nodlet::ParamPresetNumber, 1);
    // Checked before the idle pass: the preset is sent at once, and only the report is left for
    // later.
    EXPECT_FLOAT_EQ(volume(m), 0.9f);
    EXPECT_TRUE(m.isPresetChangeInProgress());
    bench.runIdle();
    EXPECT_FALSE(m.isPresetChangeInProgress()) << "the unit's report cleared it";
    EXPECT_EQ(bench.parameterInt(Nodlet::ParamPresetNumber), 1);
}

TEST_F(NodletAUPresetsTest, UserAndBackRestoresTheUnitsOwnState)
{
    NodletAU& m = synth();
    bench.setParameter(Nodlet::ParamPresetNumber, 3);
    bench.runIdle();
    // Set directly on the unit, so the 0.33 belongs to its own state and to no factory preset.
    m.getUnit()->setParameter(0, kScopeGlobal, 0, 0.33f, 0);
    m.renameUserPreset("Mine");
    // Leaving "User" has to store the unit's state first, since preset 2 overwrites the volume
    // with 0.2.
    bench.setParameter(Nodlet::ParamPresetNumber, 2);
    bench.runIdle();
    EXPECT_FLOAT_EQ(volume(m), 0.2f);
    bench.setParameter(Nodlet::ParamPresetNumber, 3);
    EXPECT_FLOAT_EQ(volume(m), 0.33f);
    EXPECT_EQ(m.getParameter(Nodlet::ParamPresetNumber)->getChoices().back(), "Mine");

    // Choosing the entry already selected takes a separate path, which is recognised by its log
    // line.
    bench.setParameter(Nodlet::ParamPresetNumber, 3);
    EXPECT_TRUE(log.contains("//workaround weirdo infinite loop"));
}

TEST_F(NodletAUPresetsTest, APresetThatIsNeverReportedDoesNotBlockTheNextOne)
{
    NodletAU& m = synth();
    bench.setParameter(Nodlet::ParamPresetNumber, 1);
    ASSERT_TRUE(m.isPresetChangeInProgress());
    m.getEventListener()->deliver();  // a unit that stays silent: drop its report
    // With no report left to wait for, the idle pass itself clears the mark; otherwise the next
    // choice would stay blocked.
    m.OnIdle(67);
    EXPECT_FALSE(m.isPresetChangeInProgress());
    bench.setParameter(Nodlet::ParamPresetNumber, 2);
    EXPECT_FLOAT_EQ(volume(m), 0.2f);
}

TEST_F(NodletAUPresetsTest, AChoiceFromAnotherThreadIsCarriedOutOnTheGuiThread)
{
    NodletAU& m = synth();
    Parameter* p = m.getParameter(Nodlet::ParamPresetNumber);
    std::thread osc([&] {
        m.setParameterInt(p, 2);
        m.fireParameterUpdate(p, true);
    });
    // Joined before the volume is read, so the 0.5 shows that the choice was merely queued and not
    // that the thread was still running.
    osc.join();
    EXPECT_FLOAT_EQ(volume(m), 0.5f) << "not on the receiving thread";
    bench.runModuleCommands();
    EXPECT_FLOAT_EQ(volume(m), 0.2f);
}

} // namespace
} // namespace tarvik::test
