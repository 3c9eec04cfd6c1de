#include "document/DocumentTestSupport.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/walk/BlockRunner.h"

#include <algorithm>

namespace tarvik::test {
namespace {

// Two linked modules with bodies and a cable on the scene, and a third one
// linked to the first from outside the selection.
class CutPasteTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        a = make("com.tarvik.Gain", root, 0.0f, 0.0f);
        b = make("com.tarvik.Gain", root, 100.0f, 50.0f);
        outside = make("com.tarvik.Gain", root, -200.0f, 0.0f);
        for (Nodlet* m : {a, b, outside})
            Body::create(canvas->scene.get(), m, {}, 100.0, 20.0);
        for (const Link& l : {link(a, 0, b, 0), link(outside, 0, a, 1)}) {
            ASSERT_TRUE(root->linkNodlets(l, true));
            new Cable(canvas->scene.get(), l);
        }
        uidA = a->getUID();
        uidB = b->getUID();
    }
    // By UID: an undone cut or delete builds the modules anew.
    std::vector<GLObject*> selection()
    {
        a = findNodletByUID(uidA);
        b = findNodletByUID(uidB);
        return {bodyOf(a), bodyOf(b), canvas->scene->findCable(link(a, 0, b, 0))};
    }
    bool submitCut(int32_t mode)
    {
        const char* names[] = {"Cut Selection", "Copy Selection", "Delete Selection"};
        bool ok = history->submit(new CutSelectionCommand(root, selection(), instance.get(), mode, names[mode]));
        canvas->pasteCount = mode == CutSelectionCommand::Copy ? 1 : 0;
        return ok;
    }
    // Pastes as the canvas's menu does; the modules added, in group order.
    std::vector<Nodlet*> paste(const float* at = nullptr)
    {
        auto* command = new PasteSelectionCommand(root, instance.get());
        if (at)
            command->setPastePosition(at[0], at[1]);
        std::vector<Nodlet*> added;
        if (!history->submit(command))
            return added;
        ++canvas->pasteCount;
        for (const std::string& uid : command->getPasted())
            added.push_back(root->getNodlet(uid));
        return added;
    }
    static NodletRect place(Nodlet* m) { return m->getGeometry(0); }

    Nodlet* a = nullptr;
    Nodlet* b = nullptr;
    Nodlet* outside = nullptr;
    std::string uidA;
    std::string uidB;
};

TEST_F(CutPasteTest, CopyThenThreePastesShiftByTenEachAndSelectTheNewest)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Copy));
    EXPECT_EQ(children().size(), 3u);
    std::vector<std::string> seen = children();
    std::vector<Nodlet*> previous;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        std::vector<Nodlet*> pasted = paste();
        ASSERT_EQ(pasted.size(), 2u);
        // Fresh UIDs every time; the copies keep their link between them
        // and not the one from outside the selection.
        for (Nodlet* m : pasted) {
            EXPECT_EQ(std::find(seen.begin(), seen.end(), m->getUID()), seen.end());
            seen.push_back(m->getUID());
            EXPECT_TRUE(bodyOf(m)->selected);
        }
        std::sort(pasted.begin(), pasted.end(), [](Nodlet* x, Nodlet* y) { return place(x).x < place(y).x; });
        EXPECT_FLOAT_EQ(place(pasted[0]).x, 10.0f * float(k));
        EXPECT_FLOAT_EQ(place(pasted[0]).y, 10.0f * float(k));
        EXPECT_FLOAT_EQ(place(pasted[1]).x, 100.0f + 10.0f * float(k));
        EXPECT_FLOAT_EQ(place(pasted[1]).y, 50.0f + 10.0f * float(k));
        std::vector<Link> links;
        NodletGroup::getLinksOf(root->getLinks(), pasted[0]->getUID(), links);
        EXPECT_EQ(links, std::vector<Link>{link(pasted[0], 0, pasted[1], 0)});
        for (Nodlet* m : previous)
            EXPECT_FALSE(bodyOf(m)->selected);
        previous = pasted;
    }
    EXPECT_EQ(canvas->pasteCount, 4);
}

// The pasted cables' pins are hovered without their names going into the
// status line one by one (a repaint of it each, thousands in a large paste).
TEST_F(CutPasteTest, APasteHoversThePastedPinsQuietly)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Copy));
    canvas->status.clear();
    std::vector<Nodlet*> pasted = paste();
    ASSERT_EQ(pasted.size(), 2u);
    std::sort(pasted.begin(), pasted.end(), [](Nodlet* x, Nodlet* y) { return place(x).x < place(y).x; });
    Cable* cable = canvas->scene->findCable(link(pasted[0], 0, pasted[1], 0));
    ASSERT_NE(cable, nullptr);
    for (Connector* end : {cable->source, cable->target}) {
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(end->hovered);
    }
    for (const std::string& text : canvas->status)
        EXPECT_EQ(text, "");
}

TEST_F(CutPasteTest, CutThenPasteComesBackInPlaceWithTheOldUIDs)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Cut));
    EXPECT_EQ(children(), std::vector<std::string>{outside->getUID()});
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_EQ(cables(), 0u);
    std::vector<Nodlet*> pasted = paste();
    ASSERT_EQ(pasted.size(), 2u);
    Nodlet* backA = findNodletByUID(uidA);
    ASSERT_NE(backA, nullptr);
    ASSERT_NE(findNodletByUID(uidB), nullptr);
    EXPECT_FLOAT_EQ(place(backA).x, 0.0f);
    EXPECT_FLOAT_EQ(place(backA).y, 0.0f);
    EXPECT_EQ(canvas->pasteCount, 1);
}

// The caller counts the paste after it: a redo still lands where the
// first Do did, not one step further.
TEST_F(CutPasteTest, RedoPastesWhereTheFirstDoDid)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Copy));
    std::vector<Nodlet*> pasted = paste();
    ASSERT_EQ(pasted.size(), 2u);
    std::vector<std::string> uids;
    std::vector<NodletRect> places;
    for (Nodlet* m : pasted) {
        uids.push_back(m->getUID());
        places.push_back(place(m));
    }
    const std::string done = patchText();
    ASSERT_TRUE(history->undo());
    ASSERT_EQ(canvas->pasteCount, 2);
    ASSERT_TRUE(history->redo());
    for (size_t i = 0; i < uids.size(); ++i) {
        SCOPED_TRACE(uids[i]);
        Nodlet* m = root->getNodlet(uids[i]);
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(place(m).x, places[i].x);
        EXPECT_FLOAT_EQ(place(m).y, places[i].y);
    }
    EXPECT_EQ(patchText(), done);
}

TEST_F(CutPasteTest, PasteAtAPositionPutsTheAnchorThere)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Copy));
    const float at[2] = {500.0f, -300.0f};
    std::vector<Nodlet*> pasted = paste(at);
    ASSERT_EQ(pasted.size(), 2u);
    // a (0, 0) is the anchor: b's copy keeps its distance of (100, 50).
    std::sort(pasted.begin(), pasted.end(), [](Nodlet* x, Nodlet* y) { return place(x).x < place(y).x; });
    EXPECT_FLOAT_EQ(place(pasted[0]).x, 500.0f);
    EXPECT_FLOAT_EQ(place(pasted[0]).y, -300.0f);
    EXPECT_FLOAT_EQ(place(pasted[1]).x, 600.0f);
    EXPECT_FLOAT_EQ(place(pasted[1]).y, -250.0f);
}

TEST_F(CutPasteTest, DeleteRemovesOutsideLinksAndUndoBringsThemBackWithCables)
{
    LogCapture quiet;
    ASSERT_TRUE(submitCut(CutSelectionCommand::Delete));
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_EQ(bodies(), 1u);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(cables(), 2u);
    EXPECT_EQ(bodies(), 3u);
    std::string held;
    EXPECT_FALSE(clipboard->getText(held));  // delete never touches the clipboard
}

TEST_F(CutPasteTest, UndoOfCutOrCopyClearsOnlyItsOwnText)
{
    struct Case {
        const char* name;
        int32_t mode;
        bool otherProgramCopiedSince;
        bool textAfterUndo;
    };
    const Case cases[] = {
        {"copy, clipboard untouched", CutSelectionCommand::Copy, false, false},
        {"copy, another program's text", CutSelectionCommand::Copy, true, true},
        {"cut, clipboard untouched", CutSelectionCommand::Cut, false, false},
        {"cut, another program's text", CutSelectionCommand::Cut, true, true},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(submitCut(c.mode));
        std::string held;
        ASSERT_TRUE(clipboard->getText(held));
        EXPECT_NE(held.find("<NodletSelection"), std::string::npos);
        if (c.otherProgramCopiedSince)
            clipboard->setText("a line from the text editor");
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(clipboard->getText(held), c.textAfterUndo);
        if (c.textAfterUndo) {
            EXPECT_EQ(held, "a line from the text editor");
        } else {
            EXPECT_TRUE(paste().empty());  // nothing to paste after the undo
        }
        EXPECT_EQ(children().size(), 3u);
        clipboard->clear();
    }
}

// Two large pastes that together would take the patch past what the program
// opens: the whole patch counts, also for a paste into a group, and the one
// that would pass the limit is refused and says so; up to it, pastes work.
TEST_F(CutPasteTest, APasteThatWouldTakeThePatchPastWhatItOpensIsRefused)
{
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    const size_t most = XMLSerializer::kMaxModules;
    ASSERT_EQ(XMLSerializer::savedModuleCount(root), 4u);  // three modules and the group
    auto selection = [](size_t n, size_t firstUID) {
        std::string text = "<NodletSelection>";
        for (size_t k = 0; k < n; ++k)
            text += "<Nodlet id=\"UID_" + std::to_string(firstUID + k) + "\" type=\"com.tarvik.Constant\"/>";
        return text + "</NodletSelection>";
    };
    auto pasteInto = [&](NodletGroup* group) {
        return history->submit(new PasteSelectionCommand(group, instance.get()));
    };
    clipboard->setText(selection(most - 5, 500000));
    ASSERT_TRUE(pasteInto(root));
    ASSERT_EQ(XMLSerializer::savedModuleCount(root), most - 1);

    MessageRecorder messages;
    clipboard->setText(selection(2, 700000));
    EXPECT_FALSE(pasteInto(inner));
    EXPECT_TRUE(inner->getChildMap().empty());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot paste: the patch would hold 100001 nodlets, more "
                                                          "than the 100000 a patch may hold"});
    clipboard->setText(selection(1, 700000));
    EXPECT_TRUE(pasteInto(inner));
    EXPECT_EQ(XMLSerializer::savedModuleCount(root), most);
}

TEST_F(CutPasteTest, TextFromOtherProgramsBuildsNothingUnlessItIsASelection)
{
    std::string many = "<NodletSelection>";
    for (size_t k = 0; k <= XMLSerializer::kMaxModules; ++k)
        many += "<Nodlet/>";
    many += "</NodletSelection>";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"an empty text", ""},
        {"plain words", "hello there"},
        {"cut off", "<?xml version=\"1.0\"?>\n<NodletSelection><Nodlet id=\"UID_1\" type=\"com.tarvik.Gain\""},
        {"a whole patch", "<BoardLayout><NodletGroup id=\"UID_5\"/></BoardLayout>"},
        {"too many modules", many},
        {"too large", std::string(SelectionSnapshot::kMaxTextBytes + 1, ' ')},
    };
    const std::string before = patchText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        LogCapture log;
        clipboard->setText(c.text);
        EXPECT_TRUE(paste().empty());
        EXPECT_EQ(patchText(), before);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].rfind("Cannot paste: ", 0), 0u) << messages.messages[0];
    }
    EXPECT_EQ(history->size(), 0u);
}

using DeleteManyTest = CommandFixture;

// Deleting a large selection (a chain of modules and a group of them) that
// feeds what is kept (a Gain into a display): the engine compiles once for
// it all, the patch's schedule of what remains, not once for each module or
// link removed.
TEST_F(DeleteManyTest, DeletingALargeSelectionCompilesOnce)
{
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    std::vector<GLObject*> selection{Body::create(canvas->scene.get(), inner, {}, 100.0, 20.0)};
    Nodlet* previous = nullptr;
    for (int i = 0; i < 40; ++i) {
        Nodlet* module = make("com.tarvik.Gain", root, 10.0f * i, 0.0f);
        make("com.tarvik.Gain", inner);
        selection.push_back(Body::create(canvas->scene.get(), module, {}, 100.0, 20.0));
        if (previous) {
            ASSERT_TRUE(root->linkNodlets(link(previous, 0, module, 0), true));
        }
        previous = module;
    }
    Nodlet* kept = make("com.tarvik.Gain", root, 0.0f, 100.0f);
    Nodlet* display = make("com.tarvik.AudioValueDisplay.Terminal", root, 0.0f, 200.0f);
    ASSERT_TRUE(root->linkNodlets(link(previous, 0, kept, 0), true));
    ASSERT_TRUE(root->linkNodlets(link(kept, 0, display, 0), true));
    const uint64_t before = BlockRunner::compilationCount();
    ASSERT_TRUE(history->submit(
        new CutSelectionCommand(root, selection, instance.get(), CutSelectionCommand::Delete, "Delete Selection")));
    std::vector<std::string> left{kept->getUID(), display->getUID()};
    std::sort(left.begin(), left.end());
    std::vector<std::string> now = children();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, left);
    EXPECT_EQ(BlockRunner::compilationCount() - before, 1u);
}

// The links of a group gathered by the modules they name: each link once,
// in the group's order for each module, a link from a module to itself and
// links gathered before counted as gathered.
TEST(LinkGatheringTest, AddsEachModulesLinksOnceInTheRangesOrder)
{
    const std::vector<Link> range = {{"A", 0, "B", 0}, {"B", 0, "C", 0}, {"C", 1, "A", 0},
                                     {"A", 1, "A", 1}, {"D", 0, "E", 0}, {"B", 1, "A", 2}};
    std::vector<Link> out = {range[1]};
    LinkGathering gathering(out);
    gathering.addLinksOf(range, "A");
    EXPECT_EQ(out, (std::vector<Link>{range[1], range[0], range[2], range[3], range[5]}));
    gathering.addLinksOf(range, "B");
    gathering.addLinksOf(range, "nobody");
    EXPECT_EQ(out.size(), 5u);
    // Another range is indexed anew.
    const std::vector<Link> other = {{"E", 0, "F", 0}, {"D", 0, "E", 0}};
    gathering.addLinksOf(other, "E");
    EXPECT_EQ(out, (std::vector<Link>{range[1], range[0], range[2], range[3], range[5], other[0], other[1]}));
}

} // namespace
} // namespace tarvik::test
