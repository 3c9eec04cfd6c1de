#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "engine/DSPAdapter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "modules/adapters/PolyphonicNodlet.h"

namespace tarvik::test {
namespace {

// Grouping selections that hold the polyphonic and the DSP adapters: the
// adapters move into the new group whole (voices, settings, cables between
// selected modules), undo puts them back under their UIDs and redo groups
// them again.
class AdapterGroupingTest : public CommandFixture {
protected:
    // An adapter of three voices made by the command, as the user makes it.
    PolyphonicNodlet* polyphonic()
    {
        NodletGroup* group = voiceGroup(*this, root);
        // A voice that plays: oscillator, filter and envelope, an inner
        // parameter link, an exported parameter, and a module outside
        // driving the filter.
        Nodlet* osc = make("com.tarvik.Oscillator", group, 0, 0);
        Nodlet* filter = make("com.tarvik.BasicFilter", group, 100, 0);
        Nodlet* env = make("com.tarvik.BasicExpEnvelope", group, 200, 0);
        Nodlet* gain = make("com.tarvik.Gain", group, 300, 0);
        for (const Link& l : {link(osc, 0, filter, 0), link(filter, 0, gain, 0), link(gain, 0, group, 0),
                              link(env, 0, group, 1)})
            group->linkNodlets(l, true);
        ParameterPool* pool = ParameterPool::instance();
        EXPECT_TRUE(pool->link(osc->getParameter(0), gain->getParameter(0), nullptr, true));
        group->addExportedParameter(new VirtualParameter(group, 0, filter->getParameter(0), "Cutoff", 1));
        Nodlet* driver = make("com.tarvik.Gain", root, 0, 300);
        driverUID = driver->getUID();
        EXPECT_TRUE(pool->link(driver->getParameter(0), osc->getParameter(0), nullptr, true));
        auto* command = new PolyphonizeCommand(root, group, instance.get(), 3, 1, 2, false);
        EXPECT_TRUE(history->submit(command));
        return dynamic_cast<PolyphonicNodlet*>(root->getNodlet(command->getPolyphonicUID()));
    }
    // The UIDs of the modules inside the group that the last adapter's
    // outside driver reaches through the link pool.
    std::vector<std::string> drivenBelow(NodletGroup* group)
    {
        std::vector<std::string> found;
        Nodlet* driver = root->getNodlet(driverUID);
        std::vector<ParameterLink> links;
        if (driver)
            ParameterPool::instance()->getLinksOf(driver, links);
        for (const ParameterLink& l : links)
            if (below(group, ownerUID(l.listener)))
                found.push_back(ownerUID(l.listener));
        return found;
    }
    std::string driverUID;
    DSPAdapter* dspAdapter()
    {
        NodletGroup* group = voiceGroup(*this, root);
        auto* command = new DSPAdaptCommand(root, group, instance.get(), true, 2.0);
        EXPECT_TRUE(history->submit(command));
        return dynamic_cast<DSPAdapter*>(root->getNodlet(command->getAdapterUID()));
    }
    // The module of that UID anywhere below the group (first voices and
    // adapted groups included).
    static Nodlet* below(NodletGroup* group, const std::string& uid)
    {
        if (Nodlet* found = group->getNodlet(uid))
            return found;
        std::vector<std::string> uids;
        group->getChildUIDs(uids);
        for (const std::string& child : uids) {
            Nodlet* module = group->getNodlet(child);
            auto* inner = dynamic_cast<NodletGroup*>(module);
            if (auto* poly = dynamic_cast<PolyphonicNodlet*>(module))
                inner = poly->getVoice(0);
            else if (auto* dsp = dynamic_cast<DSPAdapter*>(module))
                inner = dsp->getGroup();
            if (Nodlet* found = inner ? below(inner, uid) : nullptr)
                return found;
        }
        return nullptr;
    }
};

TEST_F(AdapterGroupingTest, AdaptersAloneWithOthersAndNestedGroupUndoAndRedo)
{
    LogCapture quiet;
    const auto asker = [](NodletGroup*, GroupSettings&) { return true; };
    struct Case {
        const char* name;
        std::function<std::vector<Nodlet*>()> make;  // selected; the first is the adapter
    };
    const std::vector<Case> cases{
        {"polyphonic alone", [&] { return std::vector<Nodlet*>{polyphonic()}; }},
        {"dsp alone", [&] { return std::vector<Nodlet*>{dspAdapter()}; }},
        {"polyphonic with the module it feeds",
         [&] {
             PolyphonicNodlet* poly = polyphonic();
             std::vector<Nodlet*> selected{poly};
             for (const Link& l : root->getLinks())
                 if (l.producerUID == poly->uidRef())
                     selected.push_back(root->getNodlet(l.listenerUID));
             return selected;
         }},
        {"both adapters", [&] { return std::vector<Nodlet*>{polyphonic(), dspAdapter()}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Nodlet*> selected = c.make();
        ASSERT_FALSE(selected.empty());
        ASSERT_NE(selected[0], nullptr);
        std::vector<GLObject*> objects;
        std::vector<std::string> uids;
        for (Nodlet* m : selected) {
            ASSERT_NE(bodyOf(m), nullptr);
            objects.push_back(bodyOf(m));
            uids.push_back(m->getUID());
        }
        const bool driven = dynamic_cast<PolyphonicNodlet*>(selected[0]) != nullptr;
        const std::string before = patchText();
        auto* command = new GroupSelectionCommand(root, objects, instance.get(), {}, asker);
        ASSERT_TRUE(history->submit(command));
        const std::string groupUID = command->getNewGroupUID();
        const std::string grouped = patchText();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            NodletGroup* group = CommandBase::findGroup(groupUID);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(children(group).size(), uids.size());
            for (const std::string& uid : uids) {
                EXPECT_EQ(root->getNodlet(uid), nullptr);
                EXPECT_NE(group->getNodlet(uid), nullptr);
            }
            if (auto* poly = dynamic_cast<PolyphonicNodlet*>(group->getNodlet(uids[0]))) {
                EXPECT_EQ(poly->getPolyphony(), 3u);
                EXPECT_EQ(poly->getVoiceCount(), 4u);
                EXPECT_EQ(poly->getNoteProtection(), 1);
                for (size_t v = 0; v < poly->getVoiceCount(); ++v)
                    EXPECT_EQ(poly->getVoice(v)->getParentGroup(), group);
            }
            EXPECT_TRUE(patchText() == grouped) << "grouped";
            // The module outside still drives the voice's oscillator.
            EXPECT_EQ(drivenBelow(group).size(), driven ? 1u : 0u);

            ASSERT_TRUE(history->undo());
            EXPECT_EQ(CommandBase::findGroup(groupUID), nullptr);
            for (const std::string& uid : uids)
                EXPECT_NE(root->getNodlet(uid), nullptr);
            EXPECT_TRUE(patchText() == before) << "undone";
            EXPECT_EQ(drivenBelow(root).size(), 1u);  // no case drops it
            ASSERT_TRUE(history->redo());
        }
        // Nested: the new group goes into a group of its own.
        auto* outer = new GroupSelectionCommand(root, {bodyOf(CommandBase::findGroup(groupUID))}, instance.get(), {},
                                                asker);
        ASSERT_TRUE(history->submit(outer));
        NodletGroup* top = CommandBase::findGroup(outer->getNewGroupUID());
        ASSERT_NE(top, nullptr);
        EXPECT_NE(below(top, uids[0]), nullptr);
        ASSERT_TRUE(history->undo());
        EXPECT_NE(below(root, uids[0]), nullptr);
        EXPECT_TRUE(patchText() == grouped);
        ASSERT_TRUE(history->redo());
        EXPECT_NE(below(CommandBase::findGroup(outer->getNewGroupUID()), uids[0]), nullptr);
    }
    // The entries that make clones follow the first voice are not written
    // into the selection, so no rebuild looks for the clones they named.
    EXPECT_FALSE(quiet.contains("Cannot find either the producer or the listener"));
}

} // namespace
} // namespace tarvik::test
