#pragma once
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/groups/GroupSettings.h"

namespace tarvik::test {

// The dialog answered OK after the edit.
template <class Edit>
GroupSettingsAsker answer(Edit edit)
{
    return [edit](NodletGroup*, GroupSettings& settings) {
        edit(settings);
        return true;
    };
}

// An inner group of the parent with four sample inputs: outside, two
// modules feed inputs 0-1 and 2-3; inside, the inputs feed two modules.
inline NodletGroup* fourInputGroup(CommandFixture& f, NodletGroup* parent = nullptr)
{
    parent = parent ? parent : f.root;
    auto* group = new NodletGroup(parent);
    group->init(f.instance.get(), parent->getDSPInfo());
    group->setGeometry(NodletRect{50.0f, 50.0f, 0.0f, 0.0f}, 0);
    parent->addNodlet(group);
    group->setChannels(4, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    Nodlet* first = f.make("com.tarvik.Gain", parent, -200, 0);
    Nodlet* second = f.make("com.tarvik.Gain", parent, -200, 100);
    Nodlet* in1 = f.make("com.tarvik.Gain", group, 0, 0);
    Nodlet* in2 = f.make("com.tarvik.Gain", group, 0, 100);
    for (int i = 0; i < 4; ++i) {
        Nodlet* source = i < 2 ? first : second;
        Nodlet* target = i < 2 ? in1 : in2;
        EXPECT_TRUE(parent->linkNodlets(Link{source->uidRef(), i % 2, group->uidRef(), i}, true));
        EXPECT_TRUE(group->linkNodlets(Link{group->uidRef(), i, target->uidRef(), i % 2}, true));
    }
    return group;
}

} // namespace tarvik::test
