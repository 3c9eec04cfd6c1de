#include "model/groups/NodletGroup.h"

#include "support/GroupTestSupport.h"
#include "model/parameters/ParameterPool.h"
#include "model/presets/Preset.h"
#include "model/parameters/VirtualParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A module that shows its values its own way.
class Labelled : public Scaler {
public:
    Labelled() : Scaler(1.0, 1, 1) {}
    void formatValue(Parameter* p, std::string& out) override
    {
        out = "labelled " + std::to_string(p->getId());
    }
};

class GroupExports : public GroupFixture {
protected:
    void SetUp() override
    {
        middle = makeGroup(root.get());
        inner = makeGroup(middle);
        module = add<Scaler>(*inner, 1.0, 1, 1);
        module->addParameter(new Parameter(module, 1, "Depth", 0.25, 0.0, 1.0, 0.01, 1, true, "",
                                           2, 0));
    }
    void TearDown() override
    {
        if (ParameterPool* pool = ParameterPool::existing())
            for (const ParameterLink& l : pool->getLinks())
                pool->unlink(l.producer, l.listener, nullptr);
    }
    static VirtualParameter* exportOf(NodletGroup& group, int id, Parameter* target,
                                      const std::string& name, int kind = 1)
    {
        auto* vp = new VirtualParameter(&group, id, target, name, kind);
        group.addExportedParameter(vp);
        return vp;
    }
    static VirtualParameter* exported(NodletGroup& group, int id)
    {
        return dynamic_cast<VirtualParameter*>(group.getParameter(id));
    }
    NodletGroup* middle = nullptr;
    NodletGroup* inner = nullptr;
    Scaler* module = nullptr;
};

TEST_F(GroupExports, RemovingAnExportRemovesItsExportsUpward)
{
    VirtualParameter* e2 = exportOf(*inner, 0, module->getParameter(0), "Amount");
    VirtualParameter* e1 = exportOf(*middle, 3, e2, "Middle Amount");
    VirtualParameter* e0 = exportOf(*root, 4, e1, "Top Amount");
    exportOf(*root, 5, exportOf(*middle, 6, exportOf(*inner, 1, module->getParameter(1), "Depth"),
                                "Depth"),
             "Depth");
    auto* follower = add<Scaler>(*root, 1.0, 1, 1);
    ParameterPool* pool = ParameterPool::instance();
    ASSERT_TRUE(pool->link(e0, follower->getParameter(0), nullptr, true));
    auto* other = add<Scaler>(*middle, 1.0, 1, 1);
    ASSERT_TRUE(pool->link(e1, other->getParameter(0), nullptr, true));
    EXPECT_TRUE(root->haveParametersChanged());

    inner->removeExportedParameter(0);
    EXPECT_EQ(inner->getParameter(0), nullptr);
    EXPECT_EQ(middle->getParameter(3), nullptr);
    EXPECT_EQ(root->getParameter(4), nullptr);
    EXPECT_NE(exported(*root, 5), nullptr);  // the other chain stays
    EXPECT_TRUE(pool->getLinks().empty());

    inner->removeExportedParameter(0);  // gone already: nothing
    EXPECT_NE(exported(*middle, 6), nullptr);
}

TEST_F(GroupExports, RemovingAModulePrunesItsExportsByUID)
{
    auto* twin = add<Scaler>(*inner, 1.0, 1, 1);
    // A module whose name is the other's UID must not lose its exports.
    twin->setInstanceName(module->getUID());
    VirtualParameter* own = exportOf(*inner, 0, module->getParameter(0), "Amount");
    exportOf(*inner, 1, twin->getParameter(0), "Twin Amount");
    exportOf(*middle, 2, own, "Up");

    Nodlet* removed = inner->removeNodlet(module->getUID(), true, true);
    ASSERT_EQ(removed, module);
    EXPECT_EQ(inner->getParameter(0), nullptr);
    EXPECT_EQ(middle->getParameter(2), nullptr);
    EXPECT_NE(exported(*inner, 1), nullptr);
    delete removed;

    // Without prune the exports stay (the caller keeps the module alive).
    Nodlet* kept = inner->removeNodlet(twin->getUID(), true, false);
    EXPECT_NE(exported(*inner, 1), nullptr);
    inner->addNodlet(kept);
}

TEST_F(GroupExports, ReplacingKeepsTheParentForwardingToTheNewExport)
{
    VirtualParameter* old = exportOf(*inner, 0, module->getParameter(0), "Amount");
    exportOf(*middle, 3, old, "Middle Amount", 2);

    auto* renamed = new VirtualParameter(inner, 0, module->getParameter(0), "Level", 1);
    inner->getReplacedExports().clear();
    middle->getReplacedExports().clear();
    inner->replaceExportedParameter(0, renamed);

    EXPECT_EQ(inner->getParameter(0), renamed);
    VirtualParameter* upper = exported(*middle, 3);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->getTarget(), renamed);
    EXPECT_EQ(upper->getName(), "Middle Amount");
    EXPECT_EQ(upper->getGUIKind(), 2);
    EXPECT_TRUE(middle->getReplacedExports().empty());

    // Values still reach the module through the new chain.
    upper->setValue(0.75);
    double v = 0;
    module->getParameter(0)->getValue(v);
    EXPECT_DOUBLE_EQ(v, 0.75);
}

TEST_F(GroupExports, TwoExportsSwapIdsInOneBatch)
{
    exportOf(*inner, 0, module->getParameter(0), "Amount");
    exportOf(*inner, 1, module->getParameter(1), "Depth");
    auto* amount = new VirtualParameter(inner, 1, module->getParameter(0), "Amount", 1);
    auto* depth = new VirtualParameter(inner, 0, module->getParameter(1), "Depth", 1);

    inner->getReplacedExports().clear();
    inner->replaceExportedParameter(0, amount);
    inner->replaceExportedParameter(1, depth);
    for (auto& [id, entry] : inner->getReplacedExports())
        delete entry.parameter;
    inner->getReplacedExports().clear();

    EXPECT_EQ(inner->getParameter(1), amount);
    EXPECT_EQ(inner->getParameter(0), depth);
}

TEST_F(GroupExports, ReplacingWithoutAPreviousExportDoesNothing)
{
    auto* vp = new VirtualParameter(inner, 7, module->getParameter(0), "Amount", 1);
    inner->replaceExportedParameter(7, vp);
    EXPECT_EQ(inner->getParameter(7), nullptr);
    EXPECT_TRUE(inner->haveParametersChanged());
    delete vp;
}

TEST_F(GroupExports, TheWindowKindFollowsTheExports)
{
    exportOf(*inner, 0, module->getParameter(0), "Amount", 0);
    inner->showGUI(nullptr);
    EXPECT_EQ(inner->getGUIType(), Nodlet::GUINone);
    EXPECT_FALSE(inner->haveParametersChanged());
    exportOf(*inner, 1, module->getParameter(1), "Depth", 1);
    inner->showGUI(nullptr);
    EXPECT_EQ(inner->getGUIType(), Nodlet::GUIGeneric);
}

TEST_F(GroupExports, ExportsFormatValuesAsTheirModuleDoes)
{
    auto* labelled = add<Labelled>(*inner);
    VirtualParameter* vp = exportOf(*inner, 0, labelled->getParameter(0), "Amount");
    std::string text;
    inner->formatValue(vp, text);
    EXPECT_EQ(text, "labelled 0");
    std::string own;
    inner->formatValue(inner->getParameter(NodletGroup::ParamReadOnly), own);
    EXPECT_NE(own, "labelled -11");
}

TEST_F(GroupExports, PresetsFollowExportsThroughReplacementsAndSwaps)
{
    for (int i = 0; i < 3; ++i)
        inner->addPreset(false, true);
    module->getParameter(0)->setValue(0.8);
    exportOf(*inner, 0, module->getParameter(0), "Amount");
    exportOf(*inner, 1, module->getParameter(1), "Depth");
    auto stored = [&](size_t preset, int id) -> double {
        const PresetValue* v = inner->getPresets()[preset]->findValue(id);
        return v ? v->realValue : -1.0;
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(stored(i, 0), 0.8) << i;
        EXPECT_DOUBLE_EQ(stored(i, 1), 0.25) << i;
    }
    inner->getPresets()[1]->getValues()[0].realValue = 0.1;

    // Another display name: the stored values stay.
    inner->replaceExportedParameter(0, new VirtualParameter(inner, 0, module->getParameter(0),
                                                            "Level", 1));
    EXPECT_DOUBLE_EQ(stored(1, 0), 0.1);
    EXPECT_DOUBLE_EQ(stored(2, 0), 0.8);

    // Swapped ids: each id keeps the values that belong to its target.
    inner->getReplacedExports().clear();
    inner->replaceExportedParameter(0, new VirtualParameter(inner, 1, module->getParameter(0),
                                                            "Amount", 1));
    inner->replaceExportedParameter(1, new VirtualParameter(inner, 0, module->getParameter(1),
                                                            "Depth", 1));
    for (auto& [id, entry] : inner->getReplacedExports())
        delete entry.parameter;
    inner->getReplacedExports().clear();
    EXPECT_DOUBLE_EQ(stored(1, 1), 0.1);
    EXPECT_DOUBLE_EQ(stored(2, 1), 0.8);
    EXPECT_DOUBLE_EQ(stored(1, 0), 0.25);

    inner->removeExportedParameter(0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(inner->getPresets()[i]->findValue(0), nullptr);
}

} // namespace
