#pragma once
#include "editor/commands/CommandTestSupport.h"

#include <algorithm>
#include <string>

namespace tarvik::test {

// Whether the group holds the link.
inline bool hasLink(NodletGroup* group, const Link& link)
{
    const auto& links = group->getLinks();
    return std::find(links.begin(), links.end(), link) != links.end();
}

// The link with the UID `from` at either end renamed to `to`.
inline Link on(Link link, const std::string& from, const std::string& to)
{
    if (link.producerUID == from)
        link.producerUID = to;
    if (link.listenerUID == from)
        link.listenerUID = to;
    return link;
}

// A group a polyphonic adapter can run (one MIDI input, two sample
// outputs) in the parent, with three cables: a MIDI source on its input and
// a module on each of its sample outputs. Returns the group; the links are
// the input's, the first output's and the last output's.
inline NodletGroup* voiceGroup(CommandFixture& f, NodletGroup* parent, std::vector<Link>* links = nullptr)
{
    auto* group = new NodletGroup(parent);
    group->init(f.instance.get(), parent->getDSPInfo());
    group->setGeometry(NodletRect{60.0f, 40.0f, 0.0f, 0.0f}, 0);
    parent->addNodlet(group);
    group->setChannels(0, 2, 1, 0, 0, 0, 0, 0, 0, 0);
    Nodlet* midi = f.make("com.tarvik.MIDIDummy", parent, -200, 0);
    Nodlet* sink = f.make("com.tarvik.Gain", parent, 200, 0);
    const std::vector<Link> made{Link{midi->uidRef(), 0, group->uidRef(), 0},
                                 Link{group->uidRef(), 0, sink->uidRef(), 0},
                                 Link{group->uidRef(), 1, sink->uidRef(), 1}};
    Scene* scene = f.canvas->scene->getGroup() == parent ? f.canvas->scene.get() : nullptr;
    for (Nodlet* m : {static_cast<Nodlet*>(group), midi, sink})
        if (scene)
            Body::create(scene, m, Vec3f{m->getGeometry(0).x, m->getGeometry(0).y, 0.0f}, 100.0, 20.0);
    for (const Link& l : made) {
        EXPECT_TRUE(parent->linkNodlets(l, true));
        if (scene)
            new Cable(scene, l);
    }
    if (links)
        *links = made;
    return group;
}

} // namespace tarvik::test
