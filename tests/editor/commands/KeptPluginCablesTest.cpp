// A hosted plug-in keeps the cables the patch named on pins it has not made
// yet (its latency pin, its later channels): a copy, a cut, a delete or a
// Group of the plug-in carries them as it carries the plug-in's visible
// cables, and the cable is made once the pin comes in the copy pasted, the
// module an undo brings back or the one grouped.
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/groups/PendingLinks.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/PatchText.h"

namespace tarvik::test {
namespace {

// How the plug-in leaves and comes back: by a copy of it and the Gain its
// kept cable goes to, pasted; by a cut of it alone, pasted; by a delete of
// it alone, undone; by a Group of both, into the new group.
struct Way {
    const char* name;
    int32_t mode;   // a CutSelectionCommand's, or -1: grouped
    bool withGain;  // the Gain is selected too
    bool undo;      // undone, not pasted
};

class KeptPluginCablesTest : public CommandFixture, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        control = &testPluginControl();
        control->reset();
        control->ioChangeAbove = 0.9f;
        types.list(offered);
        for (const FactoryEntry& e : offered)
            Factory::instance()->addEntry(&types, e);
        vst = make("4242", root, 0.0f, 0.0f);
        gain = make("com.tarvik.Gain", root, 200.0f, 0.0f);
        ASSERT_NE(vst, nullptr);
        for (Nodlet* m : {vst, gain})
            Body::create(canvas->scene.get(), m, {}, 100.0, 20.0);
        ASSERT_EQ(vst->getNumOutputs(SignalSample), 2u);
    }
    void TearDown() override
    {
        CommandFixture::TearDown();
        for (const FactoryEntry& e : offered)
            Factory::instance()->removeEntry(e);
    }
    // Grows the plug-in to four channels as its parameter does, and relinks
    // it as the pins-changed event asks.
    static void grow(Nodlet* module)
    {
        auto* plugin = dynamic_cast<NodletVST*>(module);
        ASSERT_NE(plugin, nullptr);
        PatchHost::setAndTell(*plugin, 0, 1.0);
        plugin->relinkAfterIOChange();
        ASSERT_EQ(plugin->getNumOutputs(SignalSample), 4u);
    }

    TestPluginControl* control = nullptr;
    TestTypes types{{{"4242", "TestGain", "Test\tTestGain", [] { return makeTestModule(); }}}};
    std::vector<FactoryEntry> offered;
    Nodlet* vst = nullptr;
    Nodlet* gain = nullptr;
};

TEST_P(KeptPluginCablesTest, TheCableOfAPinNotYetMadeComesWithThePlugin)
{
    LogCapture quiet;
    const Way& way = GetParam();
    // As the patch reader keeps it: a cable on the fourth channel, which the
    // plug-in makes only once it grows.
    ASSERT_TRUE(PendingLinks::keepIfPinMissing(*root, link(vst, 3, gain, 0)));
    std::vector<GLObject*> selection{bodyOf(vst)};
    if (way.withGain)
        selection.push_back(bodyOf(gain));
    const std::string pluginUID = vst->getUID();
    const std::string gainUID = gain->getUID();
    Nodlet* plugin = nullptr;
    Nodlet* listener = gain;
    NodletGroup* into = root;
    if (way.mode < 0) {
        auto* grouping = new GroupSelectionCommand(root, selection, instance.get(), {},
                                                   [](NodletGroup*, GroupSettings&) { return true; });
        ASSERT_TRUE(history->submit(grouping));
        into = CommandBase::findGroup(grouping->getNewGroupUID());
        ASSERT_NE(into, nullptr);
        plugin = into->getNodlet(pluginUID);
        listener = into->getNodlet(gainUID);
    } else {
        ASSERT_TRUE(history->submit(new CutSelectionCommand(root, selection, instance.get(), way.mode, way.name)));
        if (way.undo) {
            ASSERT_TRUE(history->undo());
            plugin = root->getNodlet(pluginUID);
        } else {
            auto* paste = new PasteSelectionCommand(root, instance.get());
            ASSERT_TRUE(history->submit(paste));
            for (const std::string& uid : paste->getPasted()) {
                Nodlet* m = root->getNodlet(uid);
                (m->getTypeId() == "4242" ? plugin : listener) = m;
            }
            ASSERT_EQ(paste->getPasted().size(), way.withGain ? 2u : 1u);
        }
    }
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(listener, nullptr);
    grow(plugin);
    EXPECT_TRUE(into->hasLink(link(plugin, 3, listener, 0))) << cableLines(patchText());
}

INSTANTIATE_TEST_SUITE_P(Ways, KeptPluginCablesTest,
                         ::testing::Values(Way{"Copy Selection", CutSelectionCommand::Copy, true, false},
                                           Way{"Cut Selection", CutSelectionCommand::Cut, false, false},
                                           Way{"Delete Selection", CutSelectionCommand::Delete, false, true},
                                           Way{"Group Selection", -1, true, false}),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             const int32_t mode = info.param.mode;
                             return std::string(mode == CutSelectionCommand::Copy     ? "CopyPasted"
                                                : mode == CutSelectionCommand::Cut    ? "CutPasted"
                                                : mode == CutSelectionCommand::Delete ? "DeleteUndone"
                                                                                      : "Grouped");
                         });

} // namespace
} // namespace tarvik::test
