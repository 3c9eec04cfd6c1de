/*
 * Saves a unit's state into the module's properties with preSave() and hands them to a second
 * module, which applies them in finishLoad(). Until that call the second unit keeps its starting
 * values, a gain of 1.0, and the tests use this to tell applied state from refused state. Damaged
 * properties must leave the unit as it was. One vendor's units must also get a pass of the event
 * loop before their state.
 */
#include "hosts/au/AUTestSupport.h"
#include "hosts/common/PluginEventLoop.h"
#include "model/context/InstanceEvent.h"

namespace tarvik::test {
namespace {

using namespace au;

class NodletAUStateTest : public TestUnitTest {
protected:
    // A second module given the saved one's properties, as the patch reader does.
    NodletAU& reload(NodletAU& saved, ModuleBench& into)
    {
        NodletAU& again = *makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain");
        into.load(&again);
        for (const std::string& key : saved.getPropertyKeys())
            again.setProperty(key, saved.getProperty(key));
        return again;
    }
    // Asks the unit itself, not the module's parameter, since the two may differ until an idle
    // pass. A call that sets nothing leaves 0, which matches no value expected here.
    float unitValue(NodletAU& m, uint32_t id)
    {
        float v = 0;
        m.getUnit()->getParameter(id, kScopeGlobal, 0, &v);
        return v;
    }
};

TEST_F(NodletAUStateTest, TheClassInfoGoesIntoThePatchAndBack)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.setParameter(0, 1.25);
    bench.setParameter(1, -6.5);
    m.preSave();
    EXPECT_TRUE(m.hasProperty("ClassInfo"));
    EXPECT_TRUE(m.hasProperty("ClassInfoSum"));
    EXPECT_GT(std::stoul(m.getProperty("ClassInfoSize")), 0u);

    ModuleBench other(44100, 64);
    NodletAU& again = reload(m, other);
    EXPECT_FLOAT_EQ(unitValue(again, 0), 1.0f);
    again.finishLoad();
    EXPECT_FLOAT_EQ(unitValue(again, 0), 1.25f);
    EXPECT_FLOAT_EQ(unitValue(again, 1), -6.5f);
    // Exactly one such line: the state is decoded once, not again for each property.
    int decoded = 0;
    for (const auto& line : log.infos())
        decoded += line.rfind("Decoded ", 0) == 0;
    EXPECT_EQ(decoded, 1);
    EXPECT_TRUE(again.getPropertyKeys().empty());
    other.runIdle();
    // The normalised value covers -60 to 12, a width of 72, so -6.5 is stored as 53.5 / 72, about
    // 0.743.
    EXPECT_DOUBLE_EQ(again.getParameter(1)->getNormalizedValue() * 72.0 - 60.0, -6.5) << "the module follows";
}

TEST_F(NodletAUStateTest, DamagedStateIsNotAppliedAndTheUserIsTold)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.setParameter(0, 1.25);
    m.preSave();

    {
        ModuleBench other(44100, 64);
        NodletAU& again = reload(m, other);
        std::string text = again.getProperty("ClassInfo");
        // Puts in A, or B where an A already stands, so the text surely changes while its length
        // and the other two properties stay as saved.
        text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
        again.setProperty("ClassInfo", text);
        again.finishLoad();
        EXPECT_FLOAT_EQ(unitValue(again, 0), 1.0f) << "the unit keeps its state";
        // Here the properties are dropped although nothing was applied, unlike the wrong size
        // below, which keeps them.
        EXPECT_TRUE(again.getPropertyKeys().empty());
        bool told = false;
        for (const InstanceEvent& e : other.pushedEvents())
            told |= e.kind == InstanceEvent::ErrorMessage;
        EXPECT_TRUE(told);
    }
    {
        ModuleBench other(44100, 64);
        NodletAU& again = reload(m, other);
        // The text is intact but half the size is claimed, so this gets as far as the property
        // list parser and fails there.
        again.setProperty("ClassInfoSize", std::to_string(std::stoul(m.getProperty("ClassInfoSize")) / 2));
        again.finishLoad();
        EXPECT_TRUE(log.contains("postLoad CFPropertyListCreateFromXMLData failed"));
        EXPECT_TRUE(again.hasProperty("ClassInfo")) << "the properties stay for the next save";
        EXPECT_FLOAT_EQ(unitValue(again, 0), 1.0f);
    }
    {
        ModuleBench other(44100, 64);
        NodletAU& again = reload(m, other);
        again.setProperty("ClassInfoSize", "99999999999999");
        again.finishLoad();
        EXPECT_TRUE(again.hasProperty("ClassInfo")) << "a huge size is refused before any allocation";
    }
}

// What the event loop's pass saw of the module being loaded: the unit's
// first parameter, each time the pass ran.
struct AUEventLoopRecord {
    // Static, like the rest, because the event loop takes a plain function that can carry no
    // object. It must be set before finishLoad(), as pass() follows it unchecked.
    static inline NodletAU* module = nullptr;
    static inline std::vector<float> firstParameter;
    static inline std::vector<double> seconds;
    static void pass(double s)
    {
        float v = 0;
        module->getUnit()->getParameter(0, au::kScopeGlobal, 0, &v);
        firstParameter.push_back(v);
        seconds.push_back(s);
    }
};

// A unit of the vendor whose units wait for the event loop has it run for
// 0.25 s before its class info is given back; another vendor's does not.
TEST_F(NodletAUStateTest, OneVendorsUnitsWaitForTheEventLoopBeforeTheirState)
{
    useTestUnitFolders({NODLET_TEST_VENDOR_UNITS});
    PluginEventLoop::install(&AUEventLoopRecord::pass);
    for (const uint32_t maker : {au::fourCC("-NI-"), kTestMaker}) {
        SCOPED_TRACE(maker);
        // The id spells out maker, type, subtype and the two channel counts, the same values that
        // the constructor gets beside it. Both makers load the same unit code otherwise.
        const auto make = [maker] {
            const uint32_t sub = au::fourCC("tgan");
            return new NodletAU(std::to_string(maker) + "_" + std::to_string(kTypeEffect) + "_" + std::to_string(sub) +
                                    "_2_2",
                                kTypeEffect, sub, maker, "Gain", 2, 2, nullptr);
        };
        ModuleBench first(44100, 64);
        NodletAU& m = *make();
        first.load(&m);
        first.setParameter(0, 1.25);
        m.preSave();
        ModuleBench other(44100, 64);
        NodletAU& again = *make();
        other.load(&again);
        for (const std::string& key : m.getPropertyKeys())
            again.setProperty(key, m.getProperty(key));
        AUEventLoopRecord::module = &again;
        // Emptied for each maker; what the first one left would otherwise fail the second one's
        // check that no pass ran.
        AUEventLoopRecord::firstParameter.clear();
        AUEventLoopRecord::seconds.clear();
        again.finishLoad();
        EXPECT_FLOAT_EQ(unitValue(again, 0), 1.25f);
        if (maker == kTestMaker) {
            EXPECT_TRUE(AUEventLoopRecord::seconds.empty());
        } else {
            EXPECT_EQ(AUEventLoopRecord::seconds, std::vector<double>{0.25});
            EXPECT_EQ(AUEventLoopRecord::firstParameter, std::vector<float>{1.0f}) << "the pass runs before the state";
        }
    }
    // The hook is global, and module still points at a module that went with its bench.
    PluginEventLoop::install(nullptr);
}

} // namespace
} // namespace tarvik::test
