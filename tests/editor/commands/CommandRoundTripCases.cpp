/*
 * Lists editor commands by name, each with a function that makes in a given group what the command
 * needs and returns the command, not yet done. That preparation works on the group directly or
 * calls Do() on a local command, so it never enters the history. Several cases add an unrelated
 * link after their own, so that links put back in another order can be noticed. The helpers above
 * the list build the shared starting points: a linked selection, a ready adapter and the
 * additional linked pair.
 */
#include "editor/commands/CommandRoundTripCases.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/modules/AlignCommand.h"
#include "editor/commands/modules/ChangeColourCommand.h"
#include "editor/commands/modules/ResetColourCommand.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/DSPUnAdaptCommand.h"
#include "engine/DSPAdapter.h"
#include "editor/commands/groups/EditGroupCommand.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/adapters/EditPolyphonyCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "editor/commands/adapters/UnPolyphonizeCommand.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"

namespace tarvik::test {

namespace {

// Four linked modules of the group on the scene; the first two with the
// cable between them are the selection. A link of the others stands
// between theirs, so that an undo must put theirs back in their places.
std::vector<GLObject*> linkedSelection(CommandFixture& f, NodletGroup* g)
{
    Nodlet* a = f.make("com.tarvik.Gain", g, 0, 0);
    Nodlet* b = f.make("com.tarvik.Gain", g, 150, 60);
    Nodlet* c = f.make("com.tarvik.Gain", g, -150, 0);
    Nodlet* d = f.make("com.tarvik.Gain", g, -300, 0);
    Scene* scene = f.canvas->scene.get();
    for (Nodlet* m : {a, b, c, d})
        Body::create(scene, m, {}, 100.0, 20.0);
    // The group's list becomes a to b, d to c, c to a. Taking a and b away removes the first and
    // third and leaves d to c; putting them back at the end would give d to c, a to b, c to a,
    // which is a different order. The link from c also crosses the selection's edge, as c is not
    // selected.
    for (const Link& l : {CommandFixture::link(a, 0, b, 0), CommandFixture::link(d, 0, c, 0),
                          CommandFixture::link(c, 0, a, 1)}) {
        // Each link gets its cable on the scene as well, as findCable() below has to find the one
        // between a and b.
        g->linkNodlets(l, true);
        new Cable(scene, l);
    }
    // The body of a has to stay first: the Replace and ResetColour cases cast element 0 to a Body
    // without a check.
    return {f.bodyOf(a), f.bodyOf(b), scene->findCable(CommandFixture::link(a, 0, b, 0))};
}

// The three modes start from the same selection, so their cases differ in nothing but the mode.
wxCommand* cut(CommandFixture& f, NodletGroup* g, int32_t mode)
{
    return new CutSelectionCommand(g, linkedSelection(f, g), f.instance.get(), mode, "Cut");
}

// A polyphonic adapter of three voices made in the group (not undoable).
PolyphonicNodlet* adapterIn(CommandFixture& f, NodletGroup* g)
{
    // The command is a local and ends with this function, while the adapter stays in the group and
    // is fetched from there by UID. A failure is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value. The result is null if the group holds no such
    // adapter.
    PolyphonizeCommand made(g, voiceGroup(f, g), f.instance.get(), 3, 0, 0, false);
    EXPECT_TRUE(made.Do());
    return dynamic_cast<PolyphonicNodlet*>(g->getNodlet(made.getPolyphonicUID()));
}

// Two new modules of the group linked after the links already there: an
// undo that puts those back at the end of the list changes the saved order.
void linkTwoOthers(CommandFixture& f, NodletGroup* g)
{
    // Call this once the case's own links exist. Made before them, the pair would stand in front,
    // and links put back at the end would look right.
    Nodlet* x = f.make("com.tarvik.Gain", g, 300, 200);
    Nodlet* y = f.make("com.tarvik.Gain", g, 450, 200);
    EXPECT_TRUE(g->linkNodlets(CommandFixture::link(x, 0, y, 0), true));
}

} // namespace

// Builds the list anew on each call. The functions capture nothing and take everything from the
// fixture and group they are given, so a case can be run again on another group, nested or not.
// Each run allocates a new command, which passes to the caller.
std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    // Both links leave the same output, so the one command has to add and take back two links that
    // share an end.
    cases.push_back({"Link", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         Nodlet* a = f.make("com.tarvik.Gain", g, 0, 0);
                         Nodlet* b = f.make("com.tarvik.Gain", g, 200, 0);
                         Nodlet* c = f.make("com.tarvik.Gain", g, 400, 0);
                         return new LinkNodletsBundleCommand(
                             g, {CommandFixture::link(a, 0, b, 0), CommandFixture::link(a, 0, c, 0)},
                             f.instance.get());
                     }});
    cases.push_back({"Unlink", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         Nodlet* a = f.make("com.tarvik.Gain", g, 0, 0);
                         Nodlet* b = f.make("com.tarvik.Gain", g, 200, 0);
                         // Made directly on the group, so that the command has a link to remove.
                         // The link handed to it below is a new object naming the same ends.
                         g->linkNodlets(CommandFixture::link(a, 0, b, 0), true);
                         return new UnlinkNodletsBundleCommand(g, {CommandFixture::link(a, 0, b, 0)},
                                                               f.instance.get());
                     }});
    cases.push_back({"Add", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         // Keeps the group from being empty, so an undo that removed more than the
                         // added module would show.
                         Nodlet* other = f.make("com.tarvik.Gain", g, 0, 0);
                         (void)other;
                         // Made by the factory and not by the fixture's make(), which would put it
                         // in a group at once; adding it is the command's part.
                         Nodlet* module = Factory::instance()->newInstance(f.instance.get(), "com.tarvik.Gain", "");
                         module->setGeometry(NodletRect{120.0f, -40.0f, 0.0f, 0.0f}, 0);
                         return new AddNodletCommand(g, module, f.instance.get());
                     }});
    cases.push_back({"Cut", [](CommandFixture& f, NodletGroup* g) { return cut(f, g, CutSelectionCommand::Cut); }});
    cases.push_back({"Copy", [](CommandFixture& f, NodletGroup* g) { return cut(f, g, CutSelectionCommand::Copy); },
                     false, false});
    cases.push_back(
        {"Delete", [](CommandFixture& f, NodletGroup* g) { return cut(f, g, CutSelectionCommand::Delete); }});
    // Fills the clipboard with the selection's own snapshot, so no cut or copy has to run first.
    // The originals stay in the group, and the paste has to add its modules beside them.
    cases.push_back({"Paste", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         std::vector<GLObject*> selection = linkedSelection(f, g);
                         std::vector<Nodlet*> modules;
                         std::vector<Link> links;
                         SelectionSnapshot::collect(selection, modules, links);
                         f.clipboard->setText(SelectionSnapshot::write(modules, links));
                         // Set to a fixed number, so that each run starts from the same count
                         // whatever was pasted before.
                         f.canvas->pasteCount = 1;
                         return new PasteSelectionCommand(g, f.instance.get());
                     }});
    cases.push_back({"InsertLayout", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         f.make("com.tarvik.Gain", g, -300, 0);
                         // A group without a parent, initialised with the receiving group's
                         // settings before its modules are made. Its ownership moves into the
                         // command, so the pointer here is empty afterwards and a and b must be
                         // reached through the command's group.
                         auto layout = std::make_unique<NodletGroup>(nullptr);
                         layout->init(f.instance.get(), g->getDSPInfo());
                         Nodlet* a = f.make("com.tarvik.Gain", layout.get(), 10, 10);
                         Nodlet* b = f.make("com.tarvik.Gain", layout.get(), 200, 10);
                         layout->linkNodlets(CommandFixture::link(a, 0, b, 0), true);
                         return new MergeGroupCommand(std::move(layout), f.instance.get());
                     }});
    cases.push_back({"GroupSelection", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         return new GroupSelectionCommand(g, linkedSelection(f, g), f.instance.get(),
                                                          NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                          answer([](GroupSettings& s) {
                                                              s.name = "Grouped";
                                                              // One more input than the selection needs: the only
                                                              // link entering it from outside is the one from c to
                                                              // a.
                                                              s.inputs[SignalSample] = 2;
                                                          }));
                     }});
    cases.push_back({"EditGroup", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         NodletGroup* edited = fourInputGroup(f, g);
                         // An additional pair on both levels, in the parent and inside the edited
                         // group, so that a change of order in either list shows.
                         linkTwoOthers(f, g);
                         linkTwoOthers(f, edited);
                         return new EditGroupCommand(edited, f.instance.get(),
                                                     answer([](GroupSettings& s) {
                                                         s.inputs[SignalSample] = 3;
                                                         s.outputs[SignalMIDI] = 1;
                                                         s.versionMajor = 4;
                                                     }));
                     }});
    cases.push_back({"Polyphonize", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         NodletGroup* voice = voiceGroup(f, g);
                         linkTwoOthers(f, g);
                         return new PolyphonizeCommand(g, voice, f.instance.get(), 4, 0, 1, false);
                     }});
    cases.push_back({"UnPolyphonize", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         // The adapter has to exist before the other pair is linked, so that its
                         // own links come first in the list.
                         PolyphonicNodlet* adapter = adapterIn(f, g);
                         linkTwoOthers(f, g);
                         return new UnPolyphonizeCommand(g, adapter, f.instance.get());
                     }});
    cases.push_back({"EditPolyphony", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         // The adapter was made with 3, 0, 0 and false. Each value here differs
                         // from the one in the same place, so a setting that the undo forgets
                         // cannot go unnoticed.
                         return new EditPolyphonyCommand(adapterIn(f, g), f.instance.get(), 1, 2, 3, true);
                     }});
    cases.push_back({"DSPAdapt", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         NodletGroup* voice = voiceGroup(f, g);
                         linkTwoOthers(f, g);
                         return new DSPAdaptCommand(g, voice, f.instance.get(), true, 2.0);
                     }});
    cases.push_back({"DSPUnAdapt", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         // Done here directly to get an adapter to undo; the adapter stays in the
                         // group after this local command ends. The command under test is given
                         // the same false and 1.0 it was made with.
                         DSPAdaptCommand made(g, voiceGroup(f, g), f.instance.get(), false, 1.0);
                         EXPECT_TRUE(made.Do());
                         auto* adapter = dynamic_cast<DSPAdapter*>(g->getNodlet(made.getAdapterUID()));
                         linkTwoOthers(f, g);
                         return new DSPUnAdaptCommand(g, adapter, f.instance.get(), false, 1.0);
                     }});
    cases.push_back({"Replace", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         std::vector<GLObject*> selection = linkedSelection(f, g);
                         // Replaces a by a module of its own type, so the pins match. It has a
                         // link on either side, from c and to b, and both have to be carried over
                         // and put back.
                         return new ReplaceNodletCommand(g, static_cast<Body*>(selection[0])->module,
                                                         "com.tarvik.Gain", f.instance.get());
                     }});
    // Colour and alignment act on modules by UID, not on a group: a module
    // gone since is skipped and the command still succeeds.
    cases.push_back({"ChangeColour", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         return new ChangeColourCommand(linkedSelection(f, g), f.instance.get(), wxColour(10, 200, 30));
                     }, true, false});
    cases.push_back({"ResetColour", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         std::vector<GLObject*> selection = linkedSelection(f, g);
                         // Colours a alone, before the command is made: b has no custom colour, so
                         // the reset meets both kinds.
                         static_cast<Body*>(selection[0])->module->setCustomBodyColour(0.5f, 0.5f, 0.0f, 1.0f);
                         return new ResetColourCommand(selection, f.instance.get());
                     }, true, false});
    cases.push_back({"Align", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         // The bodies were all created at one place with one size, where lining up
                         // an edge would have nothing to move; distributing spreads them out.
                         return new AlignCommand(linkedSelection(f, g), f.instance.get(),
                                                 AlignCommand::DistributeHorizontally);
                     }, true, false});
    return cases;
}

} // namespace tarvik::test
