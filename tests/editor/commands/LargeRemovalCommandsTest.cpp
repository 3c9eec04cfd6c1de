// Commands that take many modules out of a group (deleting or grouping a
// selection, undoing a paste or an inserted layout) compile the engine's
// walks and pass over the canvas's scene a fixed number of times, whatever
// the number of modules, and still restore the saved patch byte for byte;
// so does the step that builds the modules again (the undo of a delete or
// of a grouping, a paste, an inserted layout).
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "engine/BlockRunner.h"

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

} // namespace
} // namespace tarvik::test
