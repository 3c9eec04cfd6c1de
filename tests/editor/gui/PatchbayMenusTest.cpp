/*
 * Drives the patchbay canvas, its two context menus and the module palette in a real window and
 * checks what they show and do. The tests build modules through the registry or by hand, put them
 * in the root group and have the canvas rebuild its scene, since bodies come from the scene and
 * not from the modules. Menu state is read after prepareContextMenu, which picks the canvas menu
 * or the module menu from the current selection. The palette tests swap the global wxConfig object
 * for one in a scratch folder and put the old one back at the end.
 */
#include "editor/gui/CanvasFrameTest.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/palette/NodletsTree.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/treectrl.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class PatchbayMenusTest : public CanvasFrameTest {
protected:
    // Set in the constructor because the base SetUp runs later and builds with it. The popup test
    // below counts on 512.
    PatchbayMenusTest() { blockSize = 512; }
    void SetUp() override
    {
        // The base builds the document, so the root group can be fetched only after this call.
        CanvasFrameTest::SetUp();
        root = document->getRoot();
    }
    // Turns a menu into comparable strings. GetItemLabel keeps the mnemonic ampersands, so Cut
    // reads "Cu&t", and a separator becomes "-".
    static std::vector<std::string> labels(wxMenu* menu)
    {
        std::vector<std::string> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? "-" : std::string(item->GetItemLabel().utf8_str()));
        return out;
    }
    // Takes an initialised module that is in no group yet. The body exists only once populateScene
    // has run, hence add, populate, then search; the result is null if the scene made no body for
    // the module.
    Body* place(Nodlet* module)
    {
        root->addNodlet(module);
        canvas->populateScene();
        std::vector<Body*> found;
        canvas->getScene()->findBodies(canvas->getScene()->getChildren().begin(),
                                       canvas->getScene()->getChildren().end(), module, found);
        return found.empty() ? nullptr : found[0];
    }

    NodletGroup* root = nullptr;  // the shown group
};

// Menu ids are positions in the registry list plus a base, so the same list must be read here as
// the menus were built from.
TEST_F(PatchbayMenusTest, MenusListTheRegistryAndMapIdsToTypesWhenBuilt)
{
    wxMenu* menu = canvas->getCanvasMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    ASSERT_FALSE(entries.empty());
    // Every listed type with a category has an entry whose id names it.
    size_t items = 0;
    // Entry 5, for example, must answer to 1005 and to 32004. An entry whose palette path has no
    // tab has no category and is skipped, but its position still counts, so the ids keep gaps.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].getPalettePath().find('\t') == std::string::npos)
            continue;
        ++items;
        EXPECT_EQ(canvas->menuTypeId(int(i) + 1000), entries[i].getTypeId());
        EXPECT_EQ(canvas->menuTypeId(int(i) + 31999), entries[i].getTypeId());
        EXPECT_NE(menu->FindItem(int(i) + 1000), nullptr);
    }
    // Without this the loop above would also pass if no entry had a category.
    EXPECT_GT(items, 0u);
    // 999 lies just below the first id and must give an empty string rather than some entry.
    EXPECT_EQ(canvas->menuTypeId(999), "");
    const std::vector<std::string> tail = labels(menu);
    // Stepping back seven from the end is defined only if there are at least seven labels.
    ASSERT_GE(tail.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(tail.end() - 7, tail.end()),
              (std::vector<std::string>{"-", "Cu&t", "&Copy", "&Paste", "-", "&Hide all windows", "&Group"}));

    // After a rebuild the Replace item follows the first separator.
    canvas->rebuildContextMenus();
    const std::vector<std::string> module = labels(canvas->getModuleMenu());
    EXPECT_EQ(std::vector<std::string>(module.begin(), module.begin() + 9),
              (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "-", "R&eplace", "&Rename",
                                        "&Monitor", "Re&Init"}));
    // The rebuild must leave the ids mapped as before: the first entry answers to 1000 if it has a
    // category, else the id names nothing.
    EXPECT_EQ(canvas->menuTypeId(1000), entries[0].getPalettePath().find('\t') == std::string::npos
                                            ? ""
                                            : entries[0].getTypeId());
}

// Goes from no selection to one group to two bodies, preparing the popup anew after each change,
// since the enabled states are worked out at that moment.
TEST_F(PatchbayMenusTest, ThePopupEnablesItemsAsTheSelectionSays)
{
    // Nothing selected in the top-level group: the canvas menu, its group
    // items off.
    wxMenu* shown = canvas->prepareContextMenu();
    EXPECT_EQ(shown, canvas->getCanvasMenu());
    for (int id : {60011, 60016, 60019, 60020, 60018})
        EXPECT_FALSE(shown->FindItem(id)->IsEnabled()) << id;

    // One group at 44100 Hz, block 512: 1/16x off (2756 Hz), 2x on.
    auto* group = new NodletGroup(root);
    // The group takes its rate and block size from the root. One sixteenth of 44100 is 2756.25 Hz,
    // which the menu must refuse, while doubling is allowed.
    group->init(instance.get(), root->getDSPInfo());
    Body* body = place(group);
    ASSERT_NE(body, nullptr);
    // Selecting the body directly leaves the mouse handling out of this test; prepareContextMenu
    // sees just the flag.
    body->setSelected(true);
    wxMenu* menu = canvas->prepareContextMenu();
    EXPECT_EQ(menu, canvas->getModuleMenu());
    EXPECT_FALSE(menu->FindItem(60042)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(60046)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(60037)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(60015)->IsEnabled());
    EXPECT_FALSE(menu->FindItem(60029)->IsEnabled());  // alignment: one body
    EXPECT_TRUE(menu->FindItem(60082)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(60039)->IsEnabled());

    // Two bodies: alignment on, locate and group items off.
    Nodlet* gain = Factory::instance()->newInstance(instance.get(), "com.tarvik.Gain", "");
    gain->init(instance.get(), root->getDSPInfo());
    place(gain);
    // Goes through the scene's present children instead of the earlier body pointer, because place
    // has populated the scene again since.
    for (GLObject* child : canvas->getScene()->getChildren())
        child->setSelected(true);
    menu = canvas->prepareContextMenu();
    EXPECT_TRUE(menu->FindItem(60029)->IsEnabled());
    EXPECT_FALSE(menu->FindItem(60082)->IsEnabled());
    EXPECT_FALSE(menu->FindItem(60015)->IsEnabled());
    // FindItem gives null only when the id is not in the menu at all, so these two items are
    // absent here, not merely greyed.
    EXPECT_EQ(menu->FindItem(60035), nullptr);  // no Control from MIDI
    EXPECT_EQ(menu->FindItem(60036), nullptr);  // no MP Assign
}

// The press must judge by its own position. Hover passes are paced, so the body last hovered may
// not be the one under the pointer when the button goes down.
TEST_F(PatchbayMenusTest, ARightPressSelectsOnlyTheBodyUnderThePointer)
{
    // The geometry is set before the module joins the group, so its body appears at a known place.
    // The two modules start 200 units apart.
    auto gain = [&](float x) {
        Nodlet* module = Factory::instance()->newInstance(instance.get(), "com.tarvik.Gain", "");
        module->init(instance.get(), root->getDSPInfo());
        module->setGeometry(NodletRect{x, 100.0f, 0.0f, 0.0f}, 0);
        root->addNodlet(module);
        return module;
    };
    Nodlet* left = gain(-200.0f);
    Nodlet* right = gain(0.0f);
    canvas->setGroup(root);
    std::vector<Body*> found = bodies();
    ASSERT_EQ(found.size(), 2u);
    // Sorts the bodies by module, as the order in which they are found is not relied on: a is the
    // left one, b the right one.
    Body* a = found[0]->module == left ? found[0] : found[1];
    Body* b = found[0]->module == right ? found[0] : found[1];
    // Lets two frames be drawn before scene positions are turned into window points.
    canvas->requestRedraw();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 2; }));
    // A point halfway across the body and at 80 percent of its height, in window coordinates.
    auto title = [&](const Body* body) {
        return windowPointOf(body->position.x + body->width / 2, body->position.y + body->height * 0.8);
    };
    const wxPoint empty = windowPointOf(300.0, -250.0);
    auto event = [&](wxEventType type, wxPoint at) {
        wxMouseEvent e(type);
        e.m_x = at.x;
        e.m_y = at.y;
        e.SetEventObject(canvas);
        return e;
    };
    // In the first case the last hover was over a but the press lands on empty canvas, so nothing
    // may be selected. In the second the pressed body is already selected and both stay so. In the
    // third b replaces a.
    const struct {
        const char* what;
        std::vector<Body*> before;
        Body* hoveredLast;  // the last hover pass the pacing let through
        wxPoint at;
        std::vector<Body*> after;
        bool moduleMenu;
    } cases[] = {
        {"empty canvas after a paced-out pass", {}, a, empty, {}, false},
        {"a selected body of two", {a, b}, b, title(b), {a, b}, true},
        {"an unselected body", {a}, b, title(b), {b}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own selection, not from what the previous press left.
        canvas->getScene()->deselectAll();
        for (Body* body : c.before)
            body->setSelected(true);
        // Calls the scene directly, past the canvas and its pacing, to leave a chosen body as the
        // one last hovered.
        canvas->getScene()->onHover(event(wxEVT_MOTION, title(c.hoveredLast)));
        wxMouseEvent press = event(wxEVT_RIGHT_DOWN, c.at);
        canvas->ProcessWindowEvent(press);
        // No release follows the press, so the flag is cleared by hand or the next case would
        // begin with the button held.
        canvas->rightButtonDown = false;
        std::vector<Body*> selected;
        // Collected in the order a, b, which is the order the expected lists use.
        for (Body* body : {a, b})
            if (body->selected)
                selected.push_back(body);
        EXPECT_EQ(selected, c.after);
        EXPECT_EQ(canvas->prepareContextMenu(), c.moduleMenu ? canvas->getModuleMenu() : canvas->getCanvasMenu());
    }
}

// A settings file that counts the numbers written into it.
class CountingConfig : public wxFileConfig {
public:
    // Names just a local file, so that the counts come from the scratch file and no global
    // settings are mixed in.
    explicit CountingConfig(const std::string& path)
        : wxFileConfig("", "", wxString::FromUTF8(path), "", wxCONFIG_USE_LOCAL_FILE)
    {
    }
    int numbersWritten = 0;

protected:
    // Write with a long ends here. The call is passed on after counting, so the value can still be
    // read back.
    bool DoWriteLong(const wxString& key, long value) override
    {
        ++numbersWritten;
        return wxFileConfig::DoWriteLong(key, value);
    }
};

// A paste or a grouping makes modules by the thousand: the palette adds
// them to their types' counts once a type, not once a module.
TEST_F(PatchbayMenusTest, ThePaletteCountsModulesMadeTogetherOnceAType)
{
    auto* config = new CountingConfig(folder / "counted.ini");
    // Set hands back the object it replaces. It is kept so that the last line can reinstall it and
    // delete this one.
    wxConfigBase* previous = wxConfigBase::Set(config);
    config->Write("/History/com.tarvik.Gain", 3L);
    {
        // The inner scope ends the palette while the counting configuration is still installed, so
        // its last write can be checked afterwards.
        NodletsTree palette(frame, wxSize(265, 460));
        // Drops the seeding write above, and whatever the palette wrote while being built, from
        // the count.
        config->numbersWritten = 0;
        // The module is destroyed at once and never joins a patch: being made is enough to be
        // counted.
        const auto makeOne = [&](const char* type) {
            std::unique_ptr<Nodlet> module(Factory::instance()->newInstance(instance.get(), type, ""));
            ASSERT_NE(module, nullptr);
        };
        // Every fourth of the 200 is a DelayLine, which makes 50 of them and 150 Gain.
        for (int i = 0; i < 200; ++i)
            makeOne(i % 4 ? "com.tarvik.Gain" : "com.tarvik.DelayLine");
        EXPECT_EQ(config->numbersWritten, 0);
        // Two types were made, so two numbers are written. Gain goes from the stored 3 to 153;
        // DelayLine had no entry and gets 50.
        palette.sortHistory();
        EXPECT_EQ(config->numbersWritten, 2);
        EXPECT_EQ(config->ReadLong("/History/com.tarvik.Gain", 0), 153);
        EXPECT_EQ(config->ReadLong("/History/com.tarvik.DelayLine", 0), 50);
        // The higher count comes first, and column 1 holds the count.
        wxListCtrl* list = palette.historyList();
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0, 1), "153");
        EXPECT_EQ(list->GetItemText(1, 1), "50");
        // What is made after the last count is written when the palette goes.
        makeOne("com.tarvik.DelayLine");
    }
    EXPECT_EQ(config->ReadLong("/History/com.tarvik.DelayLine", 0), 51);
    delete wxConfigBase::Set(previous);
}

// The first number is the height wanted, the second the room there is. An exact fit is kept at
// 700; one more and the height drops to 660, 40 less than the room.
TEST(DrawerTest, AHeightThatDoesNotFitLeavesRoomAboveAndBelow)
{
    EXPECT_EQ(Drawer::heightFor(460, 700), 460);
    EXPECT_EQ(Drawer::heightFor(700, 700), 700);
    EXPECT_EQ(Drawer::heightFor(701, 700), 660);
}

// Follows one type through the palette: found by search, added twice, counted, removed from the
// tree, then counted again by a second palette.
TEST_F(PatchbayMenusTest, ThePaletteFindsAddsCountsAndRemembersModules)
{
    wxConfigBase* previous = wxConfigBase::Set(
        new wxFileConfig("", "", wxString::FromUTF8(folder / "history.ini"), "", wxCONFIG_USE_LOCAL_FILE));
    frame->SetClientSize(900, 600);
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    const FactoryEntry* gain = Factory::instance()->findEntry("com.tarvik.Gain");
    ASSERT_NE(gain, nullptr);
    {
        auto palette = std::make_unique<NodletsTree>(frame, wxSize(265, 460));
        palette->toggle();
        EXPECT_TRUE(palette->isShown());
        EXPECT_TRUE(palette->panel()->IsShown());
        wxTreeCtrl* tree = palette->tree();
        // The count is not recursive, so it covers the top-level categories alone.
        EXPECT_GT(tree->GetChildrenCount(tree->GetRootItem(), false), 0u);

        // Search, then "Use Next" as the menu command its button sends.
        const std::string name = gain->getDisplayName();
        palette->searcher()->searchField()->ChangeValue(wxString::FromUTF8(name));
        // ProcessEvent runs the handler before it returns, so the module is in the group by the
        // next line; pump is there for the drawing.
        wxCommandEvent useNext(wxEVT_MENU, NodletsTree::kUseNextId);
        palette->panel()->GetEventHandler()->ProcessEvent(useNext);
        pump(50);
        // The canvas alone: the toolkit's notebook reports its pages in the
        // coordinates of the notebook's parent, which the clipping check
        // would take for pages outside the notebook.
        screenshot(canvas, "palette-use-next");
        std::vector<std::string> uids;
        root->getChildUIDs(uids);
        ASSERT_EQ(uids.size(), 1u);
        EXPECT_EQ(findNodletByUID(uids[0])->getTypeId(), "com.tarvik.Gain");
        // One step of 20 from 100. The second add further down steps again, to 140.
        EXPECT_EQ(canvas->lastMouseX, 120);  // stepped by (20, 20)

        // The registry counted it; the row shows on the next idle sort.
        palette->sortHistory();
        wxListCtrl* list = palette->historyList();
        const long row = list->FindItem(-1, wxString::FromUTF8(name));
        ASSERT_NE(row, wxNOT_FOUND);
        EXPECT_EQ(list->GetItemText(row, 1), "1");

        // A History activation adds as the tree does.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, NodletsTree::kListId);
        // A hand-made event carries no row, so the index must be filled in for the handler to know
        // which type was activated.
        activated.m_itemIndex = row;
        activated.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(activated);
        uids.clear();
        root->getChildUIDs(uids);
        EXPECT_EQ(uids.size(), 2u);
        EXPECT_EQ(canvas->lastMouseX, 140);

        // Shift+Home collapses to the top-level categories.
        tree->ExpandAll();
        // The whole tree was expanded first so that the collapse can be seen. The key travels
        // inside a tree event, as a tree control reports it.
        wxTreeEvent home(wxEVT_TREE_KEY_DOWN, tree);
        home.SetId(NodletsTree::kTreeId);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_HOME;
        key.m_shiftDown = true;
        home.SetKeyEvent(key);
        home.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(home);
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
        EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
        EXPECT_FALSE(tree->IsExpanded(first));
        EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());

        // A type leaving the registry takes its tree item and empty
        // categories with it.
        palette->entriesRemoved({*gain});
        // The search field still holds the name of the removed type, so this search runs over a
        // tree that no longer has that item.
        palette->searcher()->findNext();
        palette->toggle();
        EXPECT_FALSE(palette->panel()->IsShown());
    }
    wxConfigBase::Get()->Flush();
    // The counts survive a restart.
    {
        NodletsTree again(frame, wxSize(265, 460));
        wxListCtrl* list = again.historyList();
        const long row = list->FindItem(-1, wxString::FromUTF8(gain->getDisplayName()));
        ASSERT_NE(row, wxNOT_FOUND);
        // One from Use Next and one from the History activation; removing the type from the first
        // palette's tree did not lose its count.
        EXPECT_EQ(list->GetItemText(row, 1), "2");
    }
    // Reinstalls the earlier configuration; Set returns the one in use until now, which is then
    // deleted.
    delete wxConfigBase::Set(previous);
}

} // namespace
} // namespace tarvik::test
