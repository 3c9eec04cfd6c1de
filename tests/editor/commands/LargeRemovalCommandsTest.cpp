// Commands that take many modules out of a group (deleting or grouping a
// selection, undoing a paste or an inserted layout) compile the engine's
// walks and pass over the canvas's scene a fixed number of times, whatever
// the number of modules, and still restore the saved patch byte for byte;
// so does the step that builds the modules again (the undo of a delete or
// of a grouping, a paste, an inserted layout).
//
// And every editing command, its undo and its redo over many modules costs
// the engine as many compilations of its walks, and the canvas as many
// walks over its scene, as over a few; the link records its searches read
// grow by the same amount for every ten modules more (linearly). Each still
// gives the saved patch back byte for byte.
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/DSPUnAdaptCommand.h"
#include "editor/commands/adapters/EditPolyphonyCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/adapters/UnPolyphonizeCommand.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/groups/EditGroupCommand.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/modules/AlignCommand.h"
#include "editor/commands/modules/ChangeColourCommand.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "editor/commands/modules/ResetColourCommand.h"
#include "engine/walk/BlockRunner.h"
#include "engine/DSPAdapter.h"
#include "modules/adapters/PolyphonicNodlet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// A chain of Gains in the root shown on the scene, every cable with it;
// answers the whole chain as a selection.
std::vector<GLObject*> chainOnScene(CommandFixture& f, int modules)
{
    Scene* scene = f.canvas->scene.get();
    std::vector<Nodlet*> chain;
    for (int i = 0; i < modules; ++i) {
        chain.push_back(f.make("com.tarvik.Gain", f.root, float(i % 10 * 150), float(i / 10 * 80)));
        Body::create(scene, chain.back(), {}, 100.0, 20.0);
        if (i > 0) {
            const Link link = CommandFixture::link(chain[size_t(i) - 1], 0, chain.back(), 0);
            f.root->linkNodlets(link, true);
            new Cable(scene, link);
        }
    }
    std::vector<GLObject*> selection;
    for (Nodlet* module : chain)
        selection.push_back(f.bodyOf(module));
    return selection;
}

struct LargeRemoval;
void PrintTo(const LargeRemoval& removal, std::ostream* out);

struct LargeRemoval {
    const char* name;
    // Builds the command over a chain of the given length.
    std::function<wxCommand*(CommandFixture& f, int modules)> make;
    bool removesOnUndo;  // else Do removes the modules
};

void PrintTo(const LargeRemoval& removal, std::ostream* out)
{
    *out << removal.name;
}

std::vector<LargeRemoval> largeRemovals()
{
    return {
        {"Delete",
         [](CommandFixture& f, int n) -> wxCommand* {
             return new CutSelectionCommand(f.root, chainOnScene(f, n), f.instance.get(), CutSelectionCommand::Delete,
                                            "Delete");
         },
         false},
        {"GroupSelection",
         [](CommandFixture& f, int n) -> wxCommand* {
             return new GroupSelectionCommand(f.root, chainOnScene(f, n), f.instance.get(),
                                              NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                              answer([](GroupSettings& s) { s.name = "Grouped"; }));
         },
         false},
        {"Paste",
         [](CommandFixture& f, int n) -> wxCommand* {
             std::vector<Nodlet*> modules;
             std::vector<Link> links;
             SelectionSnapshot::collect(chainOnScene(f, n), modules, links);
             f.clipboard->setText(SelectionSnapshot::write(modules, links));
             f.canvas->pasteCount = 1;
             return new PasteSelectionCommand(f.root, f.instance.get());
         },
         true},
        {"InsertLayout",
         [](CommandFixture& f, int n) -> wxCommand* {
             auto layout = std::make_unique<NodletGroup>(nullptr);
             layout->init(f.instance.get(), f.root->getDSPInfo());
             Nodlet* previous = nullptr;
             for (int i = 0; i < n; ++i) {
                 Nodlet* module = f.make("com.tarvik.Gain", layout.get(), float(i * 150), 10.0f);
                 if (previous)
                     layout->linkNodlets(CommandFixture::link(previous, 0, module, 0), true);
                 previous = module;
             }
             return new MergeGroupCommand(std::move(layout), f.instance.get());
         },
         true},
    };
}

class LargeRemovalCommandsTest : public CommandFixture, public ::testing::WithParamInterface<LargeRemoval> {
protected:
    struct Counts {
        uint64_t compiled = 0;
        uint64_t compiledBack = 0;  // by the other step, which builds them again
        uint64_t scenePasses = 0;
        bool restored = false;
    };
    // Saves, does, undoes and saves again; counts the walks compiled and the
    // scene's removals in the step that removes the modules.
    Counts run(int modules)
    {
        // What stays is a Gain its display reads, so the patch's schedule
        // is never empty.
        Nodlet* kept = make("com.tarvik.Gain", root, -300.0f, 0.0f);
        Nodlet* display = make("com.tarvik.AudioValueDisplay.Terminal", root, -300.0f, 100.0f);
        EXPECT_TRUE(root->linkNodlets(link(kept, 0, display, 0), true));
        wxCommand* command = GetParam().make(*this, modules);
        const std::string before = patchText();
        const Scene& scene = *canvas->scene;
        const uint64_t start = BlockRunner::compilationCount();
        const uint64_t startPasses = scene.removalPasses();
        EXPECT_TRUE(history->submit(command));
        const uint64_t done = BlockRunner::compilationCount();
        const uint64_t donePasses = scene.removalPasses();
        EXPECT_TRUE(history->undo());
        Counts counts;
        const bool onUndo = GetParam().removesOnUndo;
        counts.compiled = onUndo ? BlockRunner::compilationCount() - done : done - start;
        counts.compiledBack = onUndo ? done - start : BlockRunner::compilationCount() - done;
        counts.scenePasses = onUndo ? scene.removalPasses() - donePasses : donePasses - startPasses;
        counts.restored = patchText() == before;
        history->processor().ClearCommands();
        std::vector<std::string> uids;
        root->getChildUIDs(uids);
        for (const std::string& uid : uids)
            delete root->removeNodlet(uid, true, true);
        canvas->scene->reset(root);
        return counts;
    }
};

TEST_P(LargeRemovalCommandsTest, CompilesAndPassesOverTheSceneAsOftenForForty)
{
    LogCapture quiet;
    const Counts few = run(4);
    const Counts many = run(40);
    EXPECT_TRUE(few.restored);
    EXPECT_TRUE(many.restored);
    EXPECT_GT(few.compiled, 0u);
    // Without the hold each module removed compiles them again.
    EXPECT_EQ(many.compiled, few.compiled);
    // And each module or link built again.
    EXPECT_EQ(many.compiledBack, few.compiledBack);
    // Module by module, each body and each cable is a pass of its own.
    EXPECT_EQ(many.scenePasses, 1u);
    EXPECT_EQ(few.scenePasses, 1u);
}

INSTANTIATE_TEST_SUITE_P(Commands, LargeRemovalCommandsTest, ::testing::ValuesIn(largeRemovals()),
                         [](const auto& info) { return std::string(info.param.name); });


// N Gains in the group, each feeding the next when linked, on the scene
// when it shows the group; answers them in order.
std::vector<Nodlet*> gains(CommandFixture& f, NodletGroup* group, int n, bool linked)
{
    Scene* scene = f.canvas->scene->getGroup() == group ? f.canvas->scene.get() : nullptr;
    std::vector<Nodlet*> made;
    for (int i = 0; i < n; ++i) {
        made.push_back(f.make("com.tarvik.Gain", group, float(i % 10 * 150), float(i / 10 * 80)));
        if (scene)
            Body::create(scene, made.back(), {}, 100.0, 20.0);
        if (linked && i > 0) {
            const Link link = CommandFixture::link(made[size_t(i) - 1], 0, made.back(), 0);
            EXPECT_TRUE(group->linkNodlets(link, true));
            if (scene)
                new Cable(scene, link);
        }
    }
    return made;
}

// The bodies and cables of the scene, all selected.
std::vector<GLObject*> everything(CommandFixture& f)
{
    const auto& children = f.canvas->scene->getChildren();
    return std::vector<GLObject*>(children.begin(), children.end());
}

// A group of the root holding a linked chain of n Gains, fed by its MIDI
// input and feeding both sample outputs, cabled outside as voiceGroup does.
NodletGroup* voiceChain(CommandFixture& f, int n)
{
    NodletGroup* group = voiceGroup(f, f.root);
    std::vector<Nodlet*> chain = gains(f, group, n, true);
    EXPECT_TRUE(group->linkNodlets(Link{chain.back()->uidRef(), 0, group->uidRef(), 0}, true));
    EXPECT_TRUE(group->linkNodlets(Link{chain.back()->uidRef(), 0, group->uidRef(), 1}, true));
    return group;
}

struct LargeCommand {
    const char* name;
    // Builds what the command needs for n modules and makes the command.
    std::function<wxCommand*(CommandFixture& f, int n)> make;
    bool changes = true;  // Do changes the saved patch
};

void PrintTo(const LargeCommand& c, std::ostream* out)
{
    *out << c.name;
}

wxCommand* cutAll(CommandFixture& f, int n, int32_t mode)
{
    gains(f, f.root, n, true);
    return new CutSelectionCommand(f.root, everything(f), f.instance.get(), mode, "Cut");
}

std::vector<LargeCommand> largeCommands()
{
    using F = CommandFixture;
    return {
        {"Link",
         [](F& f, int n) -> wxCommand* {
             std::vector<Nodlet*> chain = gains(f, f.root, n + 1, false);
             std::vector<Link> bundle;
             for (int i = 0; i < n; ++i)
                 bundle.push_back(F::link(chain[size_t(i)], 0, chain[size_t(i) + 1], 0));
             return new LinkNodletsBundleCommand(f.root, bundle, f.instance.get());
         }},
        {"Unlink",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n + 1, true);
             // Every other link, so that the undo puts them back between the others.
             std::vector<Link> bundle;
             for (size_t i = 0; i < f.root->getLinks().size(); i += 2)
                 bundle.push_back(f.root->getLinks()[i]);
             return new UnlinkNodletsBundleCommand(f.root, bundle, f.instance.get());
         }},
        {"Add",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n, true);
             Nodlet* module = Factory::instance()->newInstance(f.instance.get(), "com.tarvik.Gain", "");
             module->setGeometry(NodletRect{120.0f, -40.0f, 0.0f, 0.0f}, 0);
             return new AddNodletCommand(f.root, module, f.instance.get());
         }},
        {"Cut", [](F& f, int n) { return cutAll(f, n, CutSelectionCommand::Cut); }},
        {"Copy", [](F& f, int n) { return cutAll(f, n, CutSelectionCommand::Copy); }, false},
        {"Delete", [](F& f, int n) { return cutAll(f, n, CutSelectionCommand::Delete); }},
        {"Paste",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n, true);
             std::vector<Nodlet*> modules;
             std::vector<Link> links;
             SelectionSnapshot::collect(everything(f), modules, links);
             f.clipboard->setText(SelectionSnapshot::write(modules, links));
             f.canvas->pasteCount = 1;
             return new PasteSelectionCommand(f.root, f.instance.get());
         }},
        {"InsertLayout",
         [](F& f, int n) -> wxCommand* {
             auto layout = std::make_unique<NodletGroup>(nullptr);
             layout->init(f.instance.get(), f.root->getDSPInfo());
             gains(f, layout.get(), n, true);
             return new MergeGroupCommand(std::move(layout), f.instance.get());
         }},
        {"GroupSelection",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n, true);
             return new GroupSelectionCommand(f.root, everything(f), f.instance.get(),
                                              NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                              answer([](GroupSettings& s) { s.name = "Grouped"; }));
         }},
        {"EditGroup",
         [](F& f, int n) -> wxCommand* {
             NodletGroup* edited = fourInputGroup(f);
             gains(f, edited, n, true);
             gains(f, f.root, n, true);
             return new EditGroupCommand(edited, f.instance.get(), answer([](GroupSettings& s) {
                                             s.inputs[SignalSample] = 3;
                                             s.outputs[SignalMIDI] = 1;
                                         }));
         }},
        {"ChangeGroup",
         [](F& f, int n) -> wxCommand* {
             NodletGroup* inner = f.makeInner();
             gains(f, inner, n, true);
             return new ChangeGroupCommand(f.root, inner, f.instance.get());
         },
         false},
        {"Polyphonize",
         [](F& f, int n) -> wxCommand* {
             return new PolyphonizeCommand(f.root, voiceChain(f, n), f.instance.get(), 2, 0, 1, false);
         }},
        {"UnPolyphonize",
         [](F& f, int n) -> wxCommand* {
             PolyphonizeCommand made(f.root, voiceChain(f, n), f.instance.get(), 2, 0, 0, false);
             EXPECT_TRUE(made.Do());
             auto* adapter = dynamic_cast<PolyphonicNodlet*>(f.root->getNodlet(made.getPolyphonicUID()));
             return new UnPolyphonizeCommand(f.root, adapter, f.instance.get());
         }},
        {"EditPolyphony",
         [](F& f, int n) -> wxCommand* {
             PolyphonizeCommand made(f.root, voiceChain(f, n), f.instance.get(), 2, 0, 0, false);
             EXPECT_TRUE(made.Do());
             auto* adapter = dynamic_cast<PolyphonicNodlet*>(f.root->getNodlet(made.getPolyphonicUID()));
             return new EditPolyphonyCommand(adapter, f.instance.get(), 3, 2, 3, true);
         }},
        {"DSPAdapt",
         [](F& f, int n) -> wxCommand* {
             return new DSPAdaptCommand(f.root, voiceChain(f, n), f.instance.get(), true, 2.0);
         }},
        {"DSPUnAdapt",
         [](F& f, int n) -> wxCommand* {
             DSPAdaptCommand made(f.root, voiceChain(f, n), f.instance.get(), false, 1.0);
             EXPECT_TRUE(made.Do());
             auto* adapter = dynamic_cast<DSPAdapter*>(f.root->getNodlet(made.getAdapterUID()));
             return new DSPUnAdaptCommand(f.root, adapter, f.instance.get(), false, 1.0);
         }},
        {"Replace",
         [](F& f, int n) -> wxCommand* {
             std::vector<Nodlet*> chain = gains(f, f.root, n, true);
             return new ReplaceNodletCommand(f.root, chain[size_t(n) / 2], "com.tarvik.Gain", f.instance.get());
         }},
        {"ReplaceGroup",
         [](F& f, int n) -> wxCommand* {
             NodletGroup* inner = f.makeInner();
             gains(f, inner, n, true);
             return new ReplaceNodletCommand(f.root, inner, "", f.instance.get());
         }},
        {"ChangeColour",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n, true);
             return new ChangeColourCommand(everything(f), f.instance.get(), wxColour(10, 200, 30));
         }},
        {"ResetColour",
         [](F& f, int n) -> wxCommand* {
             for (Nodlet* module : gains(f, f.root, n, true))
                 module->setCustomBodyColour(0.5f, 0.5f, 0.0f, 1.0f);
             return new ResetColourCommand(everything(f), f.instance.get());
         }},
        {"Align",
         [](F& f, int n) -> wxCommand* {
             gains(f, f.root, n, true);
             return new AlignCommand(everything(f), f.instance.get(), AlignCommand::DistributeHorizontally);
         }},
    };
}

class LargeCommandsTest : public CommandFixture, public ::testing::WithParamInterface<LargeCommand> {
protected:
    struct Counts {
        uint64_t compiled = 0;
        uint64_t scenePasses = 0;  // walks over the scene, to search or to remove
        uint64_t linksRead = 0;
    };
    struct Steps {
        Counts done;
        Counts undone;
        Counts redone;
    };
    Counts now() const
    {
        return {BlockRunner::compilationCount(), canvas->scene->searchPasses() + canvas->scene->removalPasses(),
                NodletGroup::linkRecordsSearched()};
    }
    static Counts since(const Counts& start, const Counts& end)
    {
        return {end.compiled - start.compiled, end.scenePasses - start.scenePasses, end.linksRead - start.linksRead};
    }
    // Saves, does, saves, undoes, saves, redoes, saves; counts each step.
    Steps run(int modules)
    {
        // What the command leaves is a Gain its display reads, so the
        // patch's schedule is never empty.
        Nodlet* kept = make("com.tarvik.Gain", root, -300.0f, 0.0f);
        Nodlet* display = make("com.tarvik.AudioValueDisplay.Terminal", root, -300.0f, 100.0f);
        EXPECT_TRUE(root->linkNodlets(link(kept, 0, display, 0), true));
        wxCommand* command = GetParam().make(*this, modules);
        const std::string before = patchText();
        Steps steps;
        Counts start = now();
        EXPECT_TRUE(history->submit(command));
        steps.done = since(start, now());
        const std::string done = patchText();
        EXPECT_EQ(done != before, GetParam().changes);
        start = now();
        EXPECT_TRUE(history->undo());
        steps.undone = since(start, now());
        EXPECT_TRUE(patchText() == before) << "undo";
        start = now();
        EXPECT_TRUE(history->redo());
        steps.redone = since(start, now());
        EXPECT_TRUE(patchText() == done) << "redo";
        history->processor().ClearCommands();
        canvas->showGroup(root);
        for (const std::string& uid : children())
            delete root->removeNodlet(uid, true, true);
        canvas->scene->reset(root);
        return steps;
    }
};

TEST_P(LargeCommandsTest, DoUndoAndRedoCostNoMoreForEachModuleAdded)
{
    LogCapture quiet;
    const Steps ten = run(10);
    const Steps twenty = run(20);
    const Steps thirty = run(30);
    const std::pair<const char*, Counts Steps::*> steps[] = {
        {"do", &Steps::done}, {"undo", &Steps::undone}, {"redo", &Steps::redone}};
    for (const auto& [step, counts] : steps) {
        const Counts& a = ten.*counts;
        const Counts& b = twenty.*counts;
        const Counts& c = thirty.*counts;
        // Without a hold on recompiling, each module or link changed
        // compiles the walks again.
        EXPECT_EQ(c.compiled, a.compiled) << step;
        // A search or a removal per module walks the scene once each.
        EXPECT_EQ(c.scenePasses, a.scenePasses) << step;
        // Ten modules more cost as many link records read again: a search
        // of the group's links per module reads ten more for each of them.
        EXPECT_EQ(c.linksRead - b.linksRead, b.linksRead - a.linksRead)
            << step << ": " << a.linksRead << ", " << b.linksRead << ", " << c.linksRead;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LargeCommandsTest, ::testing::ValuesIn(largeCommands()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvik::test
