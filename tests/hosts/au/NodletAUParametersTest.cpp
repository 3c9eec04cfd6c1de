/*
 * Checks how a unit's parameters turn into module parameters and how both sides stay in step
 * afterwards. A value set on the module goes straight to the unit, while a change made in the unit
 * waits in the event listener until an idle pass brings it over. Property changes are delivered by
 * calling propertyChanged() directly, which rebuilds lists, value strings or latency. The last
 * cases run in a PatchHost, where cables and the modified flag can be followed too.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/parameters/Control.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "platform/au/PAUEventListener.h"
#include "support/PatchHost.h"

#include <algorithm>
#include <cmath>

namespace tarvik::test {
namespace {

using namespace au;

using NodletAUParametersTest = TestUnitTest;

TEST_F(NodletAUParametersTest, UnitParametersBecomeModuleParametersOfTheirKind)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    Parameter* level = m.getParameter(1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getName(), "Level");
    EXPECT_EQ(level->getUnit(), "dB");
    EXPECT_EQ(level->getMin(), -60.0);
    EXPECT_EQ(level->getMax(), 12.0);

    Parameter* shape = m.getParameter(2);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getGUIKind(), static_cast<int>(Control::Choice));
    EXPECT_EQ(shape->getChoices(), (std::vector<std::string>{"Soft", "Hard", "Fold"}));
    // The maximum is the last index, the string count less one, so 3 strings give 2 and the
    // declared 5 is dropped.
    EXPECT_EQ(shape->getMax(), 2.0) << "three value strings over a range of 0 to 5";
    std::string text;
    m.formatValue(shape, text);
    EXPECT_EQ(text, "Soft") << "the value text comes from the unit";

    ASSERT_NE(m.getParameter(3), nullptr);
    EXPECT_FALSE(m.getParameter(3)->isVisible()) << "a global \"reserved\" parameter is hidden";
    // The same name outside the global scope gets its part as a prefix and stays visible, so
    // hiding depends on scope as well as name.
    Parameter* part = m.getParameter(4);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), "Part 1 : reserved");
    EXPECT_TRUE(part->isVisible());
    EXPECT_EQ(part->getGUIKind(), static_cast<int>(Control::Checkbox));
    EXPECT_EQ(part->getMax(), 1.0) << "a boolean is 0 to 1 whatever the unit declares";
}

TEST_F(NodletAUParametersTest, ValuesFlowBothWaysWithoutEcho)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    // Module to unit: the unit has it, and nothing comes back to the module.
    bench.setParameter(0, 0.75);
    float value = 0;
    ASSERT_EQ(m.getUnit()->getParameter(0, kScopeGlobal, 0, &value), 0);
    EXPECT_FLOAT_EQ(value, 0.75f);
    // An event waiting here would be the module's own set on its way back, to be applied a second
    // time on the next idle pass.
    EXPECT_EQ(m.getEventListener()->pending(), 0u);

    // Unit to module (its own view moved it): the module parameter follows on
    // the idle pass without a value sent back.
    const int32_t sets = control->parameterSets;
    // The event is raised by hand and the value is then set directly on the unit, so parameterSets
    // grows by one. A second step would mean that the module had answered the unit's change with a
    // set of its own.
    PAUEvents::parameterChanged(nullptr, nullptr, {m.getUnit(), 0, kScopeGlobal, 0}, 1.5f);
    m.getUnit()->setParameter(0, kScopeGlobal, 0, 1.5f, 0);
    bench.runIdle();
    // The parameter spans 0 to 2, so a normalized 0.75 times 2.0 gives the plain value 1.5.
    EXPECT_DOUBLE_EQ(m.getParameter(0)->getNormalizedValue() * 2.0, 1.5);
    EXPECT_EQ(control->parameterSets, sets + 1) << "only the unit's own set";
}

TEST_F(NodletAUParametersTest, AnEventForAnUnknownIdIsLoggedAndChangesNothing)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    PAUEvent event;
    event.kind = PAUEvent::ParameterValueChange;
    event.address = {m.getUnit(), 77, kScopeGlobal, 0};
    // The handler is called directly, past the listener's queue, with an id that the unit does not
    // have. The log line has to name both the module and the id.
    NodletAU::onUnitEvent(&m, &m, event, 1.0f);
    EXPECT_TRUE(log.contains("Gain NOT FOUND!!!! paramId: 77"));
}

TEST_F(NodletAUParametersTest, AListChangeRebuildsTheParametersUnderTheSameIdsAndKeepsLinks)
{
    // Only global parameters: the rebuilt list takes the same ids again.
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tlat", 2, 2, "Latency"));
    auto* other = makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain");
    // The second module needs a bench of its own, since both must be alive while the link exists.
    ModuleBench second(44100, 64);
    second.load(other);
    // The pool is reached through instance() and so is shared with other cases. Both modules are
    // therefore taken out again at the end.
    ParameterPool::instance()->registerSource(&m);
    ParameterPool::instance()->registerSource(other);
    ASSERT_TRUE(ParameterPool::instance()->link(other->getParameter(0), m.getParameter(0), nullptr, true));
    Parameter* before = m.getParameter(0);
    // An exported parameter holds a target in another module. If the rebuild did not redirect it,
    // it would go on pointing at the withdrawn object.
    VirtualParameter exported(other, 500, before);

    m.propertyChanged(kPropertyParameterList, kScopeGlobal, 0);
    // The id survives the rebuild but the object does not, so a pointer fetched earlier has to be
    // looked up again.
    Parameter* after = m.getParameter(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getName(), "Gain");
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(after, links);
    EXPECT_EQ(links.size(), 1u) << "the link comes back to the parameter made again";
    // The old parameter is kept until the OnIdle() call below, so its address cannot have been
    // reused and the compare is meaningful.
    EXPECT_NE(after, before);
    EXPECT_EQ(exported.getTarget(), after) << "an exported parameter follows the new one";
    m.OnIdle(67);  // the withdrawn parameter goes now
    // Written after the old parameter is gone, so the 0.25 can arrive only through the new target.
    exported.setValue(0.25);
    double value = 0;
    after->getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.25);
    ParameterPool::instance()->unregisterSource(other);
    ParameterPool::instance()->unregisterSource(&m);
}

TEST_F(NodletAUParametersTest, TheUnitsNewValueStringsAndLatencyAreFollowed)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    m.setInstanceName("Gain_0");
    control->moreShapes = true;
    for (int twice = 0; twice < 2; ++twice)
        m.propertyChanged(kPropertyParameterValueStrings, kScopeGlobal, 2);
    EXPECT_EQ(m.getParameter(2)->getChoices(), (std::vector<std::string>{"Soft", "Hard", "Fold", "Wrap"}))
        << "the list is replaced, it does not grow";
    // Four strings now give a top index of 3, so the maximum moves along with the list.
    EXPECT_EQ(m.getParameter(2)->getMax(), 3.0);

    control->latency = 0.001;
    m.propertyChanged(kPropertyLatency, kScopeGlobal, 0);
    // 0.001 s * 44100 = 44.1 samples, compared as float because 44.1 has no exact binary form.
    EXPECT_FLOAT_EQ(float(m.getLatencySamples()), 44.1f);
    EXPECT_TRUE(log.contains("Gain_0 global latency changed to: 44.1 samples"));
    // The latency pin is asked for; the pins follow once the instance relinks.
    ASSERT_FALSE(bench.pushedEvents().empty());
    EXPECT_EQ(bench.pushedEvents().back().kind, InstanceEvent::PinsChanged);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 2u);
    m.relinkAfterIOChange();
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(m.getConnectors(Nodlet::Outputs)[2].name, "Latency in samples");
}

// In a patch the instance relinks at once: the audio cables stay, the
// latency pin's cable goes with the pin.
TEST_F(NodletAUParametersTest, ALatencyPinComesAndGoesWithTheUnitsLatency)
{
    PatchHost host(44100, 64);
    auto& tone = host.add(new ToneSource(440.0));
    NodletAU& m = host.add(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    auto& left = host.add(new CaptureSink(1, 1 << 18));
    auto& delay = host.add(new CaptureSink(1, 1 << 18));
    ASSERT_TRUE(host.link(tone, 0, m, 0));
    ASSERT_TRUE(host.link(m, 0, left, 0));
    control->latency = 0.001;
    m.propertyChanged(kPropertyLatency, kScopeGlobal, 0);
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    // Output 2 exists only since the latency change, so this cable could not have been made with
    // the other two.
    ASSERT_TRUE(host.link(m, 2, delay, 0));
    ASSERT_TRUE(host.renderOffline(4096));
    ASSERT_FALSE(delay.recorded().empty());
    EXPECT_FLOAT_EQ(float(delay.recorded().back()), 44.1f);
    // The peak over the whole recording is taken, because the last sample of a sine may happen to
    // lie near zero.
    Sample loudest = 0;
    for (Sample s : left.recorded())
        loudest = std::max(loudest, Sample(std::fabs(s)));
    EXPECT_GT(loudest, Sample(0.01));

    control->latency = 0.0;  // the unit's own again: none
    m.propertyChanged(kPropertyLatency, kScopeGlobal, 0);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 2u);
    // Each pair is an output index and the target's UID. The cable from pin 2 to the delay sink is
    // gone without an unlink call, and the one from pin 0 is untouched.
    EXPECT_EQ(host.linksFrom(m), (std::vector<std::pair<int32_t, std::string>>{{0, left.getUID()}}));
}

TEST_F(NodletAUParametersTest, ParameterChangesLeaveThePatchUnmodified)
{
    PatchHost host(44100, 64);
    NodletAU& m = host.add(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    ASSERT_TRUE(m.isEnabled());
    // Cleared after the module is added, so that only the two changes below could set it again.
    host.instance().setModifiedFlag(0);
    PatchHost::setAndTell(m, 0, 0.5);
    PatchHost::setAndTell(m, Nodlet::ParamMode, 1);
    EXPECT_EQ(host.instance().getModifiedFlag(), 0);
}

} // namespace
} // namespace tarvik::test
