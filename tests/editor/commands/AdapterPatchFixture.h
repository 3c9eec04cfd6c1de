// The patch of the tests over a group the patch plays that an adapter
// takes the place of: blocks run as a device's driver runs them.
#pragma once
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PlayingPatch.h"
#include "model/module/WrapperNodlet.h"
#include "support/TestModule.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// A source into both inputs of an end, and beside them a group the patch
// plays, which a polyphony adapter can run (one MIDI input, two sample
// outputs), its cables made by the fixtures.
class AdapterPatchFixture : public PlayingCommandFixture {
protected:
    std::unique_ptr<NodletInstance> makeInstance() override
    {
        return makeEditedInstance<SteppedInstance>(document, folder, 64);
    }
    void SetUp() override
    {
        PlayingCommandFixture::SetUp();
        source = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        end = add(new TestModule("com.tarvik.test.End"), 2, 0);
        end->drivenEnd();
        ASSERT_TRUE(root->linkNodlets(link(source, 0, end, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(source, 0, end, 1), true));
        group = new NodletGroup(root);
        group->init(instance.get(), root->getDSPInfo());
        root->addNodlet(group);
        group->setChannels(0, 2, 1, 0, 0, 0, 0, 0, 0, 0);
        Body::create(canvas->scene.get(), group, Vec3f{60.0f, 40.0f, 0.0f}, 100.0, 20.0);
    }
    TestModule* add(TestModule* module, uint32_t inputs, uint32_t outputs, int32_t type = SignalSample)
    {
        module->pins(type, inputs, outputs);
        module->init(instance.get(), root->getDSPInfo());
        root->addNodlet(module);
        return module;
    }
    // A MIDI source into the group's input, its two outputs into the sink.
    void linkGroup(TestModule* notes, TestModule* sink)
    {
        for (const Link& l : {link(notes, 0, group, 0), link(group, 0, sink, 0), link(group, 1, sink, 1)}) {
            ASSERT_TRUE(root->linkNodlets(l, true));
            new Cable(canvas->scene.get(), l);
        }
    }
    // The adapter of the patch's top level, if any.
    Nodlet* adapter() const
    {
        std::vector<std::string> uids;
        root->getChildUIDs(uids);
        for (const std::string& uid : uids)
            if (auto* wrapper = dynamic_cast<WrapperNodlet*>(root->getNodlet(uid)))
                return wrapper;
        return nullptr;
    }

    TestModule* source = nullptr;
    TestModule* end = nullptr;
    NodletGroup* group = nullptr;
};

} // namespace tarvik::test
