/*
 * Tests how a scene is filled from a group and how it follows a module whose pins change. Bodies
 * and group pins go in first and cables last, because a cable looks for an existing pin at both
 * ends. The rebuild tests put a module between two neighbours, link and show it, change its
 * channel counts and then call rebuildModulePins. They compare the group's links with the scene's
 * cables, since both have to change together.
 */
#include "editor/canvas/CanvasTestSupport.h"
#include "editor/canvas/SceneFilling.h"
#include "engine/services/CanvasLink.h"
#include "hosts/common/PluginRelink.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class SceneFillingTest : public SceneFixture {
protected:
    // Direction is seen from inside the canvas: a group's input feeds the modules within it, so it
    // appears with direction 1, as a module's output does. Pins that belong to bodies are not
    // direct children of the scene and are not found here.
    std::vector<Connector*> groupPinsOf(int32_t direction)
    {
        std::vector<Connector*> out;
        for (GLObject* child : scene->getChildren())
            if (auto* p = dynamic_cast<Connector*>(child); p && p->direction == direction)
                out.push_back(p);
        return out;
    }
    size_t cableCount()
    {
        size_t n = 0;
        for (GLObject* child : scene->getChildren())
            n += dynamic_cast<Cable*>(child) != nullptr;
        return n;
    }
};

TEST_F(SceneFillingTest, GroupPinsAreMadeInARowBeforeTheyAreLaidOut)
{
    pins(*root, 3, 1);
    addGroupPins(*scene, 2.0);  // "connector.out.spacing" 8 at scale 2: 16 units
    std::vector<Connector*> inputs = groupPinsOf(1);
    ASSERT_EQ(inputs.size(), 3u);
    // Left edges lie 32 units apart: a 16 unit pin plus the 16 unit gap.
    float xs[] = {-50.0f, -18.0f, 14.0f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(inputs[k]->position.x, xs[k]);
        EXPECT_FLOAT_EQ(inputs[k]->position.y, 200.0f);
        EXPECT_DOUBLE_EQ(inputs[k]->width, 16.0);
        EXPECT_DOUBLE_EQ(inputs[k]->height, 16.0);
        EXPECT_TRUE(inputs[k]->fixed);
        EXPECT_DOUBLE_EQ(inputs[k]->scale, 2.0);
        EXPECT_EQ(inputs[k]->module, root.get());
    }
    ASSERT_EQ(groupPinsOf(0).size(), 1u);
    EXPECT_FLOAT_EQ(groupPinsOf(0)[0]->position.y, -200.0f);
    // Fixed pins ignore selection.
    inputs[0]->setSelected(true);
    EXPECT_FALSE(inputs[0]->selected);
}

TEST_F(SceneFillingTest, BodiesForEveryChildAndCablesOnlyForLinksWithBothPins)
{
    // The group's single input is the source of the third link below, so that link needs a group
    // pin as well as a body.
    pins(*root, 1, 0);
    auto* src = module("Src", 0, 2);
    auto* dst = module("Dst", 2, 0);
    auto* device = module("dev", 1, 1, "com.tarvik.AudioDuplex_0");
    ASSERT_TRUE(root->linkNodlets(GroupFixture::link(*src, 0, *dst, 0), false));
    ASSERT_TRUE(root->linkNodlets(GroupFixture::link(*src, 1, *device, 0), false));
    ASSERT_TRUE(root->linkNodlets(Link{root->uidRef(), 0, dst->uidRef(), 1}, false));
    addModuleBodies(*scene, 1.0);
    addGroupPins(*scene, 1.0);
    addLinkCables(*scene);
    // Four bodies are src, dst and two for the device; the three cables match the three links.
    EXPECT_EQ(scene->getChildren().size(), 4u + 1u + 3u);  // the device twice, one group pin

    // A record naming a module without a body, or a channel past its pins.
    scene->reset(root.get());
    // addGroupPins is left out this time, which takes the source pin from the group's own link.
    addModuleBodies(*scene, 1.0);
    std::vector<Body*> bodies;
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), src, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    // removeChild hands the body back to the caller, who deletes it. Both links that start at src
    // now lack a source pin.
    delete scene->removeChild(bodies[0]);
    {
        LogCapture log;
        addLinkCables(*scene);
        EXPECT_TRUE(log.contains("Cable ctor src or dst is 0"));
    }
    EXPECT_EQ(cableCount(), 0u);  // no group pins: the group's own link has no pin either
    for (GLObject* child : scene->getChildren())
        EXPECT_TRUE(child->isValid());
}

// Pins that change on request, relinked as a hosted plug-in relinks them.
class ChangingModule : public CanvasModule, public IOChangeRelinker {
public:
    ChangingModule() : CanvasModule("Plug", "com.tarvik.test.Plug", 2, 2) {}
    void relinkAfterIOChange() override
    {
        // The output count is passed as a callable, so it can be read after the rebuild; a plain
        // number would be fixed before it.
        relinkAroundRebuild(*this, [this] { rebuildPins(); }, [this] { return getNumOutputs(SignalSample); });
        setUseFades(true);
        setProcessingMode(ModeProcess, false);
    }
    void rebuildPins()
    {
        // The buffers are freed while the old channel counts still stand, and the connectors are
        // allocated once both signal types have their new ones.
        freeBuffers();
        setChannels(SignalSample, sampleIns, sampleOuts);
        setChannels(SignalMIDI, midiIns, 0);
        allocateConnectors();
        ++rebuilds;
    }
    // Wanted channel counts. Setting them changes no pins until rebuildPins runs.
    uint32_t sampleIns = 2, sampleOuts = 2, midiIns = 0;
    int rebuilds = 0;
};

class RebuildTest : public SceneFillingTest {
protected:
    void SetUp() override
    {
        SceneFillingTest::SetUp();
        plug = add<ChangingModule>(*root);
        // Starting in bypass makes the switch to ModeProcess at the end of relinkAfterIOChange
        // visible to a test.
        plug->setProcessingMode(Nodlet::ModeBypass, false);
        before = module("Before", 0, 2);
        after = module("After", 4, 0);
    }
    // Links two outputs of before to plug, then the given number of plug's outputs to after, index
    // to index. The number may not exceed plug's current outputs or the four inputs of after. A
    // failed ASSERT leaves this helper but not the calling test.
    void linkAll(uint32_t outputs)
    {
        for (int32_t k = 0; k < 2; ++k)
            ASSERT_TRUE(root->linkNodlets(GroupFixture::link(*before, k, *plug, k), false));
        for (int32_t k = 0; k < int32_t(outputs); ++k)
            ASSERT_TRUE(root->linkNodlets(GroupFixture::link(*plug, k, *after, k), false));
    }
    void show()
    {
        addModuleBodies(*scene, 1.0);
        addLinkCables(*scene);
    }
    // Finds links on either side of the module: after linkAll(2), plug has four, two in and two
    // out.
    std::vector<Link> linksOf(const Nodlet& m)
    {
        std::vector<Link> out;
        NodletGroup::getLinksOf(root->getLinks(), m.uidRef(), out);
        return out;
    }
    ChangingModule* plug = nullptr;
    CanvasModule* before = nullptr;
    CanvasModule* after = nullptr;
};

TEST_F(RebuildTest, MoreOutputsKeepTheCablesOfTheOldOnes)
{
    linkAll(2);
    show();
    std::vector<Body*> old;
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), plug, old);
    // A place other than the default shows that the new body takes over the position of the old
    // one.
    old[0]->setPosition(40.0, 60.0, 0.0);
    plug->sampleOuts = 4;
    ASSERT_TRUE(rebuildModulePins(scene.get(), plug));

    EXPECT_EQ(linksOf(*plug).size(), 4u);
    EXPECT_EQ(cableCount(), 4u);
    EXPECT_NE(scene->findCable(GroupFixture::link(*plug, 1, *after, 1)), nullptr);
    std::vector<Body*> fresh;
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), plug, fresh);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_FLOAT_EQ(fresh[0]->position.x, 40.0f);
    EXPECT_NE(pin(fresh[0], 1, 3), nullptr);
    EXPECT_EQ(plug->getProcessingMode(), Nodlet::ModeProcess);
}

TEST_F(RebuildTest, FewerOutputsDropTheLinksOfTheLostOnes)
{
    plug->sampleOuts = 4;
    // The four outputs must exist before linkAll(4) can link them, so the pins are rebuilt
    // directly here, with no links to preserve yet.
    plug->rebuildPins();
    linkAll(4);
    show();
    plug->sampleOuts = 2;
    ASSERT_TRUE(rebuildModulePins(scene.get(), plug));
    std::vector<Link> kept;
    NodletGroup::getLinksOf(root->getLinks(), after->uidRef(), kept);
    EXPECT_EQ(kept, (std::vector<Link>{GroupFixture::link(*plug, 0, *after, 0),
                                       GroupFixture::link(*plug, 1, *after, 1)}));
    EXPECT_EQ(cableCount(), 4u);  // two inputs, two outputs
}

TEST_F(RebuildTest, PinsAreMatchedByTypeNotByPosition)
{
    linkAll(2);
    show();
    plug->midiIns = 1;  // a MIDI input appears among the inputs
    ASSERT_TRUE(rebuildModulePins(scene.get(), plug));
    std::vector<Link> links;
    NodletGroup::getLinksOf(root->getLinks(), before->uidRef(), links);
    ASSERT_EQ(links.size(), 2u);
    for (const Link& l : links) {
        // linkAll joined output k to sample input k, so the index within the type must still equal
        // the producer's output, wherever the MIDI pin was put. If it came first, output 0 would
        // now lead to listenerInput 1, whose indexInType is 0.
        const PinInfo& input = plug->getConnectors(0)[size_t(l.listenerInput)];
        EXPECT_EQ(input.type, SignalSample);
        EXPECT_EQ(input.indexInType, l.producerOutput);
    }
    EXPECT_EQ(cableCount(), 4u);
}

TEST_F(RebuildTest, ModuleOutsideTheShownGroupIsRelinkedWithoutTouchingTheScene)
{
    linkAll(2);
    NodletGroup* elsewhere = makeGroup(root.get());
    scene->reset(elsewhere);
    size_t children = scene->getChildren().size();
    plug->sampleOuts = 1;
    // Without a scene the links are still mended: two inputs and the one remaining output give
    // three.
    ASSERT_TRUE(rebuildModulePins(nullptr, plug));
    EXPECT_EQ(linksOf(*plug).size(), 3u);
    EXPECT_EQ(scene->getChildren().size(), children);
    EXPECT_EQ(plug->rebuilds, 1);
}

TEST_F(RebuildTest, ModuleThatCannotRebuildItsPinsIsLeftAlone)
{
    ASSERT_TRUE(root->linkNodlets(GroupFixture::link(*before, 0, *after, 0), false));
    // before is a plain CanvasModule and no IOChangeRelinker, so the call reports false and the
    // link stays.
    EXPECT_FALSE(rebuildModulePins(scene.get(), before));
    EXPECT_EQ(linksOf(*before).size(), 1u);
}

} // namespace
} // namespace tarvik::test
