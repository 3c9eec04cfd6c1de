/*
 * Checks how the full name of a parameter is put together from its module and the groups around
 * it, and how a rename reaches the items and rows of a parameter pool window. The first test calls
 * the naming function directly. The others share a fixture that nests modules in groups, registers
 * six of them with the pool and links two pairs. A rename then travels through the broadcaster to
 * the NameChangeSupport, which rewrites the fake window that the tests read back.
 */
#include "model/parameters/QualifiedParameterName.h"

#include "support/ParameterTestSupport.h"
#include "support/PoolTestSupport.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/names/NameChangeSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

TEST(QualifiedParameterName, NamesEnclosingGroupsFromTheTopDown)
{
    PoolModule main("Main");
    PoolModule voice("Voice");
    // An empty name is skipped when its module is an enclosing group, so Inner reads "Main.Inner
    // [P]". When the unnamed module owns the parameter itself, its empty name still takes its
    // place after the dot: "Main. [Q]".
    PoolModule unnamed("");
    PoolModule osc("Osc_0");
    PoolModule out("Out");
    PoolModule inner("Inner");
    PoolModule solo("Solo");
    RecordingSource plain("UID_plain");
    plain.setName("Owner");
    {
        FakeGroups groups;
        groups.put(main, voice);
        groups.put(voice, osc);
        groups.put(main, out);
        groups.put(main, unnamed);
        groups.put(unnamed, inner);
        struct Case {
            Parameter* parameter;
            const char* name;
        };
        const Case cases[] = {
            {osc.add(0, "Gain"), "Main.Voice.Osc_0 [Gain]"},
            {out.add(0, "Level"), "Main.Out [Level]"},
            {inner.add(0, "P"), "Main.Inner [P]"},
            {unnamed.add(0, "Q"), "Main. [Q]"},
            {solo.add(0, "X"), "Solo [X]"},
            {plain.addReal(0, 0.5), "Owner [Real0]"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(fullName(c.parameter), c.name);
        // Starts with text in it, so the null parameter has to clear the string and not merely
        // leave it alone.
        std::string out = "stale";
        qualifiedParameterName(nullptr, out);
        EXPECT_EQ(out, "");
    }
    // Without group access the module's own name is all there is.
    NodletGroupAccess* real = NodletGroupAccess::installed();
    // The access is global, so the former pointer is kept and put back after the check. EXPECT_EQ
    // does not end the test on failure, so the restoring line is still reached.
    NodletGroupAccess::install(nullptr);
    EXPECT_EQ(fullName(osc.getParameter(0)), "Osc_0 [Gain]");
    NodletGroupAccess::install(real);
}

class NameChangeSupportTest : public ::testing::Test {
protected:
    // The groups are set before the links are made, so the first row texts already hold full
    // paths. The window listens before the sources and links arrive. The module main is never
    // registered, although it encloses voice and out.
    void SetUp() override
    {
        ParameterPool::destroy();
        groups.put(main, voice);
        groups.put(voice, osc);
        groups.put(main, out);
        ParameterPool* pool = ParameterPool::instance();
        pool->addListener(&window);
        for (PoolModule* m : {&voice, &osc, &out, &lfo, &env, &spare})
            pool->registerSource(m);
        pool->link(gain, level, nullptr, false);
        pool->link(rate, attack, nullptr, false);
        NameChangeBroadcaster::instance()->addListener(&support);
    }
    // Runs before the fixture's members are destroyed, so the pool goes while the modules and the
    // window it refers to still exist.
    void TearDown() override { ParameterPool::destroy(); }

    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> out;
        for (const FakePoolWindow::Row& r : window.rows)
            out.push_back(r.sourceText + " -> " + r.targetText);
        return out;
    }
    std::string item(ParameterPoolGUI::Tree tree, PoolModule& m)
    {
        return window.modules[{tree, m.getUID()}];
    }

    FakeGroups groups;
    PoolModule main{"Main"};
    PoolModule voice{"Voice"};
    PoolModule osc{"Osc_0"};
    PoolModule out{"Out"};
    PoolModule lfo{"Lfo"};
    PoolModule env{"Env"};
    PoolModule spare{"Spare"};
    // These initializers run in declaration order and call add on the modules, so the modules must
    // stay declared above them.
    Parameter* exported = voice.add(0, "Export");
    Parameter* gain = osc.add(0, "Gain");
    Parameter* level = out.add(0, "Level");
    Parameter* rate = lfo.add(0, "Rate");
    Parameter* attack = env.add(0, "Attack");
    // Registered but not linked by SetUp, so it has an item in the window and no row.
    Parameter* unused = spare.add(0, "Unused");
    FakePoolWindow window;
    // Declared after the window because it holds its address: members are destroyed in reverse
    // order, so the support goes first.
    NameChangeSupport support{&window};
};

TEST_F(NameChangeSupportTest, RenamingAGroupRewritesTheRowsInsideIt)
{
    using Texts = std::vector<std::string>;
    ASSERT_EQ(rowTexts(), (Texts{"Main.Voice.Osc_0 [Gain] -> Main.Out [Level]",
                                 "Lfo [Rate] -> Env [Attack]"}));
    // No row names a parameter of voice. The first row changes because voice encloses osc, and the
    // second stays because lfo and env are in no group.
    voice.rename("Poly");
    EXPECT_EQ(item(ParameterPoolGUI::SourceTree, voice), "Poly");
    EXPECT_EQ(item(ParameterPoolGUI::TargetTree, voice), "Poly");
    EXPECT_EQ(rowTexts(), (Texts{"Main.Poly.Osc_0 [Gain] -> Main.Out [Level]",
                                 "Lfo [Rate] -> Env [Attack]"}));

    main.rename("Top");  // the top group has no item, but encloses both ends
    EXPECT_EQ(rowTexts(), (Texts{"Top.Poly.Osc_0 [Gain] -> Top.Out [Level]",
                                 "Lfo [Rate] -> Env [Attack]"}));

    env.rename("Envelope");
    EXPECT_EQ(rowTexts()[1], "Lfo [Rate] -> Envelope [Attack]");

    const Texts before = rowTexts();
    spare.rename("Extra");
    EXPECT_EQ(item(ParameterPoolGUI::SourceTree, spare), "Extra");
    EXPECT_EQ(rowTexts(), before);
}

// A paste renames every module it makes: one without rows, no group, reads
// none of the window's rows, however many there are.
TEST_F(NameChangeSupportTest, RenamingAModuleWithoutRowsReadsNoRow)
{
    ParameterPool* pool = ParameterPool::instance();
    std::vector<std::unique_ptr<PoolModule>> linked;
    for (int i = 0; i < 100; ++i) {
        linked.push_back(std::make_unique<PoolModule>("L" + std::to_string(i)));
        pool->registerSource(linked.back().get());
        pool->link(linked.back()->add(0, "Out"), unused, nullptr, true);
    }
    ASSERT_EQ(window.rows.size(), 102u);
    // Zeroed right before each rename, so the count holds nothing from setting up the links. The
    // total of 102 is the 100 links made here and the 2 from SetUp.
    window.rowsRead = 0;
    lfo.rename("Lfo 2");  // linked: its row is rewritten
    EXPECT_EQ(rowTexts()[1], "Lfo 2 [Rate] -> Env [Attack]");
    EXPECT_EQ(window.rowsRead, 102u);
    window.rowsRead = 0;
    PoolModule fresh("Fresh");
    fresh.add(0, "Level");
    pool->registerSource(&fresh);
    // The last of the fifty names is "Fresh 49". Even a single row read per rename would show up
    // as a count of 50.
    for (int i = 0; i < 50; ++i)
        fresh.rename("Fresh " + std::to_string(i));
    EXPECT_EQ(item(ParameterPoolGUI::SourceTree, fresh), "Fresh 49");
    EXPECT_EQ(window.rowsRead, 0u);
    // The modules made in this test die when it returns, before TearDown destroys the pool, so
    // they must leave the pool here.
    pool->unregisterSource(&fresh);
    for (auto& m : linked)
        pool->unregisterSource(m.get());
}

TEST_F(NameChangeSupportTest, RenamingAParameterRewritesItsItemsAndRows)
{
    gain->setName("Volume");
    for (auto tree : {ParameterPoolGUI::SourceTree, ParameterPoolGUI::TargetTree})
        EXPECT_EQ((window.parameters[{tree, osc.getUID(), gain}]), "Volume");
    EXPECT_EQ(rowTexts()[0], "Main.Voice.Osc_0 [Volume] -> Main.Out [Level]");

    // A parameter without a link has its item renamed while the rows keep their text.
    unused->setName("Still unused");
    EXPECT_EQ((window.parameters[{ParameterPoolGUI::SourceTree, spare.getUID(), unused}]),
              "Still unused");
    EXPECT_EQ(rowTexts()[1], "Lfo [Rate] -> Env [Attack]");
}

TEST_F(NameChangeSupportTest, LeavesTheBroadcasterWhenDestroyed)
{
    NameChangeBroadcaster* broadcaster = NameChangeBroadcaster::instance();
    const std::size_t before = broadcaster->listenerCount();
    {
        // Nothing removes this listener by hand, so the count can return to its former value only
        // if the destructor does it.
        NameChangeSupport other(&window);
        broadcaster->addListener(&other);
        EXPECT_EQ(broadcaster->listenerCount(), before + 1);
    }
    EXPECT_EQ(broadcaster->listenerCount(), before);
    // There is no result to compare: the call passes by returning although the renamed object is
    // null.
    support.nameChanged(nullptr, "", "x");
}

} // namespace
