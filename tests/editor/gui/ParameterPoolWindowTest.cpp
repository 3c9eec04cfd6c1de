#include "editor/commands/history/Clipboard.h"
#include "editor/dialogs/LearnDialog.h"
#include "editor/gui/MIDIPortSupport.h"
#include "editor/parameters/ParameterPoolWindow.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/ParameterPool.h"
#include "support/FakeNodletContext.h"
#include "support/PoolTestSupport.h"
#include "support/TestModule.h"
#include "widgets/harness/GuiTest.h"

#include <wx/display.h>
#include <wx/scrolwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

class LinkWindowClipboard : public Clipboard {
public:
    explicit LinkWindowClipboard(std::string* text) : text_(text) {}
    bool setText(const std::string& text) override
    {
        *text_ = text;
        return true;
    }
    bool getText(std::string& out) override
    {
        out = *text_;
        return true;
    }
    void clear() override { text_->clear(); }

private:
    std::string* text_;
};

// A window that reports full screen and records what closing asks of it.
class FullScreenLinkWindow : public ParameterPoolWindow {
public:
    using ParameterPoolWindow::ParameterPoolWindow;
    bool inFullScreen() const override { return fullScreen; }
    bool ShowFullScreen(bool show, long style = wxFULLSCREEN_ALL) override
    {
        calls.push_back(show ? "full screen" : "leave full screen");
        fullScreen = show;
        return ParameterPoolWindow::ShowFullScreen(show, style);
    }
    bool Show(bool show = true) override
    {
        calls.push_back(show ? "show" : "hide");
        return ParameterPoolWindow::Show(show);
    }
    bool fullScreen = true;
    std::vector<std::string> calls;
};

// The link window on a frame of its own, over modules with only the
// parameters a test gives them ("P0", "P1", ... with ids 0, 1, ...),
// registered with the pool like the modules of a patch.
class ParameterPoolWindowTest : public GuiTest {
protected:
    using Tree = ParameterPoolGUI::Tree;

    void SetUp() override
    {
        GuiTest::SetUp();
        Clipboard::install(std::make_unique<LinkWindowClipboard>(&clipboardText));
    }
    void TearDown() override
    {
        if (window)
            window->Destroy();
        pump(20);
        modules.clear();
        EXPECT_TRUE(ParameterPool::instance()->getLinks().empty());
        Clipboard::install(nullptr);
        GuiTest::TearDown();
    }
    void open()
    {
        window = new ParameterPoolWindow(frame);
        window->Show();
        pump(20);
    }
    PoolModule* module(const std::string& name, int parameters)
    {
        modules.push_back(std::make_unique<PoolModule>(name));
        PoolModule* m = modules.back().get();
        for (int id = 0; id < parameters; ++id)
            m->add(id, "P" + std::to_string(id));
        ParameterPool::instance()->registerSource(m);
        return m;
    }
    wxTreeItemId node(Tree tree, Nodlet* m) const { return window->moduleItem(tree, m->getUID()); }
    wxTreeItemId node(Tree tree, Nodlet* m, int id) const
    {
        wxTreeCtrl* t = tree == ParameterPoolGUI::SourceTree ? window->sourceTree() : window->targetTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(node(tree, m), cookie); c.IsOk(); c = t->GetNextChild(node(tree, m), cookie))
            if (ParameterPoolWindow::parameterOf(t, c) == m->getParameter(id))
                return c;
        return {};
    }
    void select(const wxTreeItemId& source, const std::vector<wxTreeItemId>& targets)
    {
        window->sourceTree()->UnselectAll();
        if (source.IsOk())
            window->sourceTree()->SelectItem(source);
        window->targetTree()->UnselectAll();
        for (const wxTreeItemId& t : targets)
            window->targetTree()->SelectItem(t);
    }
    void press(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void listEvent(wxEventType type, int code, int column = 0)
    {
        wxListEvent event(type, ParameterPoolWindow::IdLinkList);
        event.SetEventObject(window->linkList());
        event.SetKeyCode(code);
        event.SetColumn(column);
        window->linkList()->GetEventHandler()->ProcessEvent(event);
    }
    void selectRows(std::initializer_list<long> rows)
    {
        for (long row = 0; row < window->linkList()->GetItemCount(); ++row)
            window->linkList()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            window->linkList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    std::vector<std::string> column(int col) const
    {
        std::vector<std::string> out;
        for (long row = 0; row < window->linkList()->GetItemCount(); ++row)
            out.push_back(window->linkList()->GetItemText(row, col).utf8_string());
        return out;
    }
    bool rowButtonsEnabled() const
    {
        return window->FindWindow(ParameterPoolWindow::IdUnlink)->IsEnabled();
    }

    RecordingMessenger messages;
    std::string clipboardText;
    std::vector<std::unique_ptr<PoolModule>> modules;
    ParameterPoolWindow* window = nullptr;
    static constexpr Tree S = ParameterPoolGUI::SourceTree;
    static constexpr Tree T = ParameterPoolGUI::TargetTree;
};

TEST_F(ParameterPoolWindowTest, TreesHoldModulesInByteOrderAndFollowThePool)
{
    module("beta", 2);
    PoolModule* upper = module("Zeta", 1);
    PoolModule* alpha = module("alpha", 1);
    open();
    auto names = [&](Tree tree) {
        wxTreeCtrl* t = tree == S ? window->sourceTree() : window->targetTree();
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = t->GetRootItem();
        for (wxTreeItemId c = t->GetFirstChild(root, cookie); c.IsOk(); c = t->GetNextChild(root, cookie))
            out.push_back(t->GetItemText(c).utf8_string() + ":" + std::to_string(t->GetChildrenCount(c, false)));
        return out;
    };
    const std::vector<std::string> expected{"Zeta:1", "alpha:1", "beta:2"};
    EXPECT_EQ(names(S), expected);
    EXPECT_EQ(names(T), expected);

    // A later single parameter goes in id order; one already there is not
    // added twice.
    Parameter* p5 = alpha->add(5, "P5");
    ParameterPool::instance()->registerParameter(p5);
    Parameter* p3 = alpha->add(3, "P3");
    ParameterPool::instance()->registerParameter(p3);
    window->addParameter(S, p3, 1);
    wxTreeCtrl* t = window->sourceTree();
    std::vector<std::string> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = t->GetFirstChild(node(S, alpha), cookie); c.IsOk(); c = t->GetNextChild(node(S, alpha), cookie))
        children.push_back(t->GetItemText(c).utf8_string());
    EXPECT_EQ(children, (std::vector<std::string>{"P0", "P3", "P5"}));

    // Withdrawing a parameter takes its nodes; the module's node stays.
    ParameterPool::instance()->unlinkParameter(upper->getParameter(0));
    EXPECT_EQ(names(T)[0], "Zeta:0");

    // Locating selects the module's node in the asked tree only.
    window->locate(alpha->getUID(), true);
    EXPECT_TRUE(window->targetTree()->IsSelected(node(T, alpha)));
    EXPECT_FALSE(window->sourceTree()->IsSelected(node(S, alpha)));
    window->locate("no such module", false);
}

// Built hidden at start-up, the window keeps no node for modules that come
// and go until it is first shown (or locates one): then it holds every
// module the pool has, in byte order, and follows the pool from there on.
// Links made meanwhile have their rows all along.
// At any display scale (the test runs again at 2) the window's least size
// lies within the display's work area, and its last row of buttons can be
// scrolled to when the window is at that size.
TEST_F(ParameterPoolWindowTest, FitsTheWorkAreaAtItsLeastSize)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    open();
    EXPECT_LE(window->GetMinSize().x, area.width);
    EXPECT_LE(window->GetMinSize().y, area.height);
    window->SetSize(window->GetMinSize());
    pump(20);
    wxWindow* unlink = window->FindWindow(ParameterPoolWindow::IdUnlink);
    ASSERT_NE(unlink, nullptr);
    auto* area_ = dynamic_cast<wxScrolledWindow*>(unlink->GetParent());
    const bool whole = window->GetClientRect().Contains(window->ScreenToClient(unlink->GetScreenPosition()));
    EXPECT_TRUE(whole || (area_ && area_->GetVirtualSize().y >= unlink->GetPosition().y + unlink->GetSize().y));
    EXPECT_FALSE(screenshot(window, "parameters-least-scale-" + std::to_string(int(window->GetContentScaleFactor())))
                     .empty());
}

TEST_F(ParameterPoolWindowTest, TreesAreFilledWhenTheWindowIsFirstShown)
{
    PoolModule* beta = module("beta", 2);
    window = new ParameterPoolWindow(frame);
    PoolModule* alpha = module("alpha", 1);
    PoolModule* gone = module("gone", 1);
    ParameterPool::instance()->unregisterSource(gone);
    modules.pop_back();
    ASSERT_TRUE(ParameterPool::instance()->link(alpha->getParameter(0), beta->getParameter(1), nullptr, true));
    EXPECT_EQ(window->sourceTree()->GetCount(), 1u);  // the root alone
    EXPECT_EQ(window->targetTree()->GetCount(), 1u);
    EXPECT_FALSE(node(S, alpha).IsOk());
    EXPECT_EQ(window->linkList()->GetItemCount(), 1);

    window->Show();
    pump(20);
    for (Tree tree : {S, T}) {
        wxTreeCtrl* t = tree == S ? window->sourceTree() : window->targetTree();
        wxTreeItemIdValue cookie;
        EXPECT_EQ(t->GetItemText(t->GetFirstChild(t->GetRootItem(), cookie)), "alpha");
        EXPECT_EQ(t->GetChildrenCount(t->GetRootItem(), false), 2u);
        EXPECT_EQ(t->GetChildrenCount(node(tree, alpha), false), 1u);
        EXPECT_EQ(t->GetChildrenCount(node(tree, beta), false), 2u);
    }
    PoolModule* later = module("later", 1);
    window->Show(false);
    EXPECT_TRUE(node(S, later).IsOk());
    ParameterPool::instance()->unlinkParameter(alpha->getParameter(0));
}

// A paste of n modules beside n: each new module node takes its place in
// byte order among the root's nodes without reading them one by one, so
// twice the modules read no more per module (a walk over the siblings
// before each place read about n / 2 each).
TEST_F(ParameterPoolWindowTest, PastedModuleNodesFindTheirPlaceWithoutReadingTheirSiblings)
{
    open();
    auto rootLabels = [&](wxTreeCtrl* t) {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = t->GetRootItem();
        for (wxTreeItemId c = t->GetFirstChild(root, cookie); c.IsOk(); c = t->GetNextChild(root, cookie))
            out.push_back(t->GetItemText(c).utf8_string());
        return out;
    };
    auto paste = [&](int n) {
        for (int i = 1; i <= n; ++i)
            module("Gain_" + std::to_string(i), 1);
        const size_t before = window->siblingsRead();
        for (int i = n + 1; i <= 2 * n; ++i)
            module("Gain_" + std::to_string(i), 1);
        const size_t read = window->siblingsRead() - before;
        std::vector<std::string> expected;
        for (int i = 1; i <= 2 * n; ++i)
            expected.push_back("Gain_" + std::to_string(i));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rootLabels(window->sourceTree()), expected) << n;
        EXPECT_EQ(rootLabels(window->targetTree()), expected) << n;
        for (const auto& m : modules)
            ParameterPool::instance()->unregisterSource(m.get());
        modules.clear();
        EXPECT_EQ(window->sourceTree()->GetChildrenCount(window->sourceTree()->GetRootItem(), false), 0u);
        return read;
    };
    const size_t few = paste(150);
    const size_t many = paste(300);
    EXPECT_LE(many, 2 * few) << few << ", " << many;
}

// The patch's top group holds Outer, which holds Inner: Outer hangs under the
// root in the group font, Inner under Outer. The first parameter of Inner
// brings all of Outer with it; removing Outer takes both nodes and their rows.
TEST_F(ParameterPoolWindowTest, ModulesOfNestedGroupsHangUnderTheirGroup)
{
    FakeGroups groups;
    PoolModule top("Top");
    PoolModule* outer = module("Outer", 1);
    modules.push_back(std::make_unique<PoolModule>("Inner"));
    PoolModule* inner = modules.back().get();
    inner->add(0, "P0");
    groups.put(top, *outer);
    groups.put(*outer, *inner);
    ParameterPool::instance()->unregisterSource(outer);
    open();
    EXPECT_FALSE(node(S, outer).IsOk());

    window->addParameter(S, inner->getParameter(0), 0);
    wxTreeCtrl* t = window->sourceTree();
    ASSERT_TRUE(node(S, outer).IsOk());
    EXPECT_EQ(t->GetItemParent(node(S, outer)), t->GetRootItem());
    EXPECT_TRUE(t->GetItemFont(node(S, outer)).GetStyle() == wxFONTSTYLE_ITALIC);
    ASSERT_TRUE(node(S, inner).IsOk());
    EXPECT_EQ(t->GetItemParent(node(S, inner)), node(S, outer));
    EXPECT_EQ(t->GetChildrenCount(node(S, inner), false), 1u);  // not added twice
    EXPECT_TRUE(node(T, inner).IsOk());  // the group came into both trees
    EXPECT_EQ(window->moduleItem(T, top.getUID()), wxTreeItemId());
    // A later module of Outer goes among its module nodes, after Outer's own
    // parameter: P0, Alpha, Inner.
    modules.push_back(std::make_unique<PoolModule>("Alpha"));
    PoolModule* alpha = modules.back().get();
    alpha->add(0, "P0");
    groups.put(*outer, *alpha);
    ParameterPool::instance()->registerSource(alpha);
    std::vector<std::string> under;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = t->GetFirstChild(node(S, outer), cookie); c.IsOk(); c = t->GetNextChild(node(S, outer), cookie))
        under.push_back(t->GetItemText(c).utf8_string());
    EXPECT_EQ(under, (std::vector<std::string>{"P0", "Alpha", "Inner"}));

    ParameterPool::instance()->registerSource(outer);
    ASSERT_TRUE(ParameterPool::instance()->link(inner->getParameter(0), outer->getParameter(0), nullptr, true));
    window->removeSource(outer);
    EXPECT_FALSE(node(S, outer).IsOk());
    EXPECT_FALSE(node(T, inner).IsOk());
    EXPECT_EQ(t->GetChildrenCount(t->GetRootItem(), false), 0u);
    EXPECT_EQ(window->linkList()->GetItemCount(), 0);
    // Out of the pool while the fake groups still know their children.
    ParameterPool::instance()->unregisterSource(alpha);
    ParameterPool::instance()->unregisterSource(inner);
    ParameterPool::instance()->unregisterSource(outer);
    modules.pop_back();
    modules.pop_back();
    modules.pop_back();
}

TEST_F(ParameterPoolWindowTest, LinkPairsModulesByPositionAndNamesTheMissingSide)
{
    PoolModule* a = module("A", 5);
    PoolModule* b = module("B", 3);
    open();

    select(node(S, a), {node(T, b)});
    press(ParameterPoolWindow::IdLink);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(window->linkList()->GetItemCount(), 3);
    EXPECT_EQ(column(0), (std::vector<std::string>{fullName(a->getParameter(0)), fullName(a->getParameter(1)),
                                                   fullName(a->getParameter(2))}));
    EXPECT_EQ(ParameterPool::instance()->getLinks().size(), 3u);
    // Pairs the pool refuses (they exist) leave no row.
    press(ParameterPoolWindow::IdLink);
    EXPECT_EQ(window->linkList()->GetItemCount(), 3);
    messages.messages.clear();

    const std::string source = "Please select a source parameter";
    const std::string target = "Please select a target parameter";
    struct Case {
        const char* what;
        wxTreeItemId source;
        std::vector<wxTreeItemId> targets;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"no target", node(S, a, 3), {}, {}},
        {"three targets, no source", {}, {node(T, b, 0), node(T, b, 1), node(T, b, 2)}, {source, source, source}},
        {"parameter onto module", node(S, a, 3), {node(T, b)}, {target}},
        {"module onto parameter", node(S, a), {node(T, b, 0)}, {source}},
        {"module onto itself", node(S, a), {node(T, a)}, {source}},
        {"source root", window->sourceTree()->GetRootItem(), {node(T, b, 0)}, {source}},
        {"target root", node(S, a, 3), {window->targetTree()->GetRootItem()}, {target}},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        select(c.source, c.targets);
        press(ParameterPoolWindow::IdLink);
        EXPECT_EQ(messages.messages, c.shown) << c.what;
        EXPECT_EQ(window->linkList()->GetItemCount(), 3) << c.what;
    }

    // The path labels follow the trees.
    select(node(S, a, 4), {node(T, b, 0), node(T, b, 2)});
    EXPECT_EQ(window->sourcePathText(), "Source: /A/P4");
    EXPECT_EQ(window->targetPathText(), "Target: /B/P0,/B/P2");
}

TEST_F(ParameterPoolWindowTest, RowsCopyInCreationOrderSortByColumnAndFollowRenames)
{
    PoolModule* a = module("Alpha", 2);
    PoolModule* b = module("Beta", 2);
    PoolModule* c = module("Gamma", 1);
    ParameterPool* pool = ParameterPool::instance();
    ASSERT_TRUE(pool->link(b->getParameter(0), c->getParameter(0), nullptr, true));
    open();  // an existing link is there before the trees
    ASSERT_TRUE(pool->link(a->getParameter(1), b->getParameter(1), nullptr, true));
    ASSERT_TRUE(pool->link(c->getParameter(0), a->getParameter(0), nullptr, true));
    const std::vector<std::string> made{fullName(b->getParameter(0)), fullName(a->getParameter(1)),
                                        fullName(c->getParameter(0))};
    ASSERT_EQ(column(0), made);
    std::string copied;
    for (long row = 0; row < 3; ++row)
        copied += column(0)[row] + " -> " + column(1)[row] + "\n";

    // First click descending, then ascending; each column keeps its own.
    listEvent(wxEVT_LIST_COL_CLICK, 0, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{made[2], made[0], made[1]}));
    listEvent(wxEVT_LIST_COL_CLICK, 0, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{made[1], made[0], made[2]}));
    listEvent(wxEVT_LIST_COL_CLICK, 0, 1);
    EXPECT_EQ(column(1)[0], fullName(c->getParameter(0)));

    // 'c' in either case copies every row in creation order, whatever the sort.
    for (int key : {'c', 'C'}) {
        clipboardText.clear();
        listEvent(wxEVT_LIST_KEY_DOWN, key);
        EXPECT_EQ(clipboardText, copied);
    }

    // Renames relabel the module's nodes and every row it stands in.
    a->rename("Aleph");
    EXPECT_EQ(window->sourceTree()->GetItemText(node(S, a)), "Aleph");
    EXPECT_EQ(window->targetTree()->GetItemText(node(T, a)), "Aleph");
    b->getParameter(1)->setName("Cutoff");
    std::string relabelled;
    for (long row = 0; row < 3; ++row)
        relabelled += column(0)[row] + column(1)[row];
    EXPECT_NE(relabelled.find(fullName(a->getParameter(1))), std::string::npos);
    EXPECT_NE(relabelled.find(fullName(b->getParameter(1))), std::string::npos);
    EXPECT_EQ(relabelled.find("Alpha"), std::string::npos);
    listEvent(wxEVT_LIST_KEY_DOWN, 'c');
    EXPECT_NE(clipboardText.find("Aleph"), std::string::npos);
    EXPECT_NE(clipboardText.find("Cutoff"), std::string::npos);

    // An empty list copies an empty text.
    selectRows({0, 1, 2});
    listEvent(wxEVT_LIST_KEY_DOWN, WXK_DELETE);
    EXPECT_EQ(window->linkList()->GetItemCount(), 0);
    EXPECT_TRUE(pool->getLinks().empty());
    listEvent(wxEVT_LIST_KEY_DOWN, 'c');
    EXPECT_EQ(clipboardText, "");
}

TEST_F(ParameterPoolWindowTest, UnlinkAndReplaceGoThroughThePoolAndARefusalLosesNothing)
{
    PoolModule* a = module("A", 2);
    PoolModule* b = module("B", 2);
    PoolModule* c = module("C", 1);
    ParameterPool* pool = ParameterPool::instance();
    open();
    pool->link(a->getParameter(0), b->getParameter(0), nullptr, true);
    pool->link(a->getParameter(1), b->getParameter(1), nullptr, true);
    pool->link(b->getParameter(1), c->getParameter(0), nullptr, true);

    // Selecting one row shows its two ends and enables the buttons.
    selectRows({0});
    EXPECT_TRUE(rowButtonsEnabled());
    EXPECT_EQ(window->sourcePathText(), "Source: /A/P0");
    EXPECT_EQ(window->targetPathText(), "Target: /B/P0");

    // Replace the source with C.P0: A.P0 -> B.P0 becomes C.P0 -> B.P0.
    selectRows({0});
    select(node(S, c, 0), {});
    press(ParameterPoolWindow::IdReplaceSource);
    EXPECT_FALSE(rowButtonsEnabled());
    ASSERT_EQ(pool->getLinks().size(), 3u);
    EXPECT_EQ(pool->getLinks()[2].producer, c->getParameter(0));
    EXPECT_EQ(pool->getLinks()[2].listener, b->getParameter(0));
    EXPECT_EQ(window->linkList()->GetItemCount(), 3);

    // Replacing A.P1 -> B.P1 with C.P0 -> B.P1 would close B.P1 -> C.P0 ->
    // B.P1: the pool refuses, and the old link and its row stay.
    const long row = 0;  // A.P1 -> B.P1
    ASSERT_EQ(column(0)[row], fullName(a->getParameter(1)));
    selectRows({row});
    select(node(S, c, 0), {});
    messages.messages.clear();
    press(ParameterPoolWindow::IdReplaceSource);
    EXPECT_EQ(messages.messages.size(), 1u);  // the pool's own refusal
    EXPECT_EQ(pool->getLinks().size(), 3u);
    EXPECT_EQ(column(0)[row], fullName(a->getParameter(1)));

    // Replace Target uses the first selected target in tree order.
    selectRows({row});
    select({}, {node(T, a, 1), node(T, a, 0)});
    press(ParameterPoolWindow::IdReplaceTarget);
    bool found = false;
    for (const ParameterLink& link : pool->getLinks())
        found = found || (link.producer == a->getParameter(1) && link.listener == a->getParameter(0));
    EXPECT_TRUE(found);

    // Unlink with several rows takes them all out of the pool.
    selectRows({0, 1, 2});
    press(ParameterPoolWindow::IdUnlink);
    EXPECT_EQ(window->linkList()->GetItemCount(), 0);
    EXPECT_TRUE(pool->getLinks().empty());
    EXPECT_FALSE(rowButtonsEnabled());
    EXPECT_EQ(window->rows().nextId(), 5);  // ids are never reused
}

TEST_F(ParameterPoolWindowTest, ClosingHidesAndShiftHomeFoldsTheTree)
{
    PoolModule* a = module("A", 2);
    open();
    window->sourceTree()->Expand(node(S, a));
    wxTreeEvent keyEvent(wxEVT_TREE_KEY_DOWN, window->sourceTree());
    wxKeyEvent shiftHome(wxEVT_KEY_DOWN);
    shiftHome.m_keyCode = WXK_HOME;
    shiftHome.SetShiftDown(true);
    keyEvent.SetKeyEvent(shiftHome);
    keyEvent.SetId(ParameterPoolWindow::IdSourceTree);
    window->sourceTree()->GetEventHandler()->ProcessEvent(keyEvent);
    EXPECT_FALSE(window->sourceTree()->IsExpanded(node(S, a)));
    EXPECT_TRUE(window->sourceTree()->IsExpanded(window->sourceTree()->GetRootItem()));
    EXPECT_TRUE(window->sourceTree()->IsSelected(window->sourceTree()->GetRootItem()));
    screenshot(window, "ParameterPoolWindow");

    window->Close();
    pump(20);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(wxWindow::FindWindowByName("ParameterPoolGUI"), window);

    // From full screen it first leaves full screen, then hides.
    auto* full = new FullScreenLinkWindow(frame);
    full->Show();
    full->calls.clear();
    full->Close();
    pump(20);
    EXPECT_EQ(full->calls, (std::vector<std::string>{"leave full screen", "hide"}));
    full->Destroy();
}

// A controller learnt from an in-process MIDI port links one of the input
// module's hidden parameters; deleting either module leaves no row behind
// (a row holding a deleted parameter would be read by the next rename or
// sort).
TEST_F(ParameterPoolWindowTest, DeletingAModuleWithLearnedControllersLeavesNoRow)
{
    MIDIPorts ports;
    ports.addPort("Keys");
    DSPInfo dsp{44100, 512, 512, 4, 0, 1};
    FakeNodletContext context{&dsp};
    for (bool deleteInput : {true, false}) {
        std::unique_ptr<MIDIDevice> keys(ports.module(0, &context, &dsp));
        ASSERT_NE(keys, nullptr);
        auto filter = std::make_unique<TestModule>("com.tarvik.test.Filter", "Filter");
        Parameter* cutoff = filter->addReal("Cutoff", 0.5, 0.0, 1.0);
        ParameterPool::instance()->registerSource(keys.get());
        ParameterPool::instance()->registerSource(filter.get());
        if (!window)
            open();

        auto* dialog = new LearnDialog(frame, cutoff, keys.get());
        dialog->Show();
        ASSERT_TRUE(waitUntil([&] { return keys->isLearning(); }));
        ports.controlChange(0, keys.get(), 0, 74, 90);
        ASSERT_TRUE(waitUntil([&] { return dialog->hasLearned(); }));
        dialog->Destroy();
        pump(20);
        ASSERT_EQ(window->linkList()->GetItemCount(), 1);
        Parameter* cc = keys->getParameter(74);
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(window->rows().useCount(cc), 1);

        if (deleteInput)
            keys.reset();
        else
            filter.reset();
        EXPECT_EQ(window->linkList()->GetItemCount(), 0) << deleteInput;
        EXPECT_EQ(window->rows().size(), 0u);
        EXPECT_FALSE(window->isLinkedParameter(cc)) << deleteInput;
        // What renames and sorting read still works on what is left.
        listEvent(wxEVT_LIST_COL_CLICK, 0, 0);
    }

    // A module whose only linked parameter is hidden: its row goes with it.
    PoolModule* shown = module("Shown", 1);
    modules.push_back(std::make_unique<PoolModule>("Hider"));
    PoolModule* hider = modules.back().get();
    hider->add(0, "Visible");
    Parameter* hidden = hider->add(7, "Hidden", false);
    ParameterPool::instance()->registerSource(hider);
    ASSERT_TRUE(ParameterPool::instance()->link(hidden, shown->getParameter(0), nullptr, true));
    ASSERT_EQ(window->linkList()->GetItemCount(), 1);
    modules.pop_back();
    EXPECT_EQ(window->linkList()->GetItemCount(), 0);
    EXPECT_EQ(window->rows().size(), 0u);
    messages.messages.clear();
}

} // namespace
} // namespace tarvik::test
