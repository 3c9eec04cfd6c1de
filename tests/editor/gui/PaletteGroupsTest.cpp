// Saved groups in the palette: a group file in a groups folder is offered
// among the module types and made into the patch by the palette's three
// ways (a double-click, Find's "Use Next", a drag onto the canvas); the
// palette follows the library when groups come, move and go.
#include "document/NodletDocument.h"
#include "document/catalog/CatalogEntry.h"
#include "document/catalog/GroupFactory.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "editor/palette/NodletsTree.h"
#include "editor/support/GroupLibraryRegistry.h"
#include "editor/support/PaletteItem.h"
#include "editor/support/EditedInstance.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"

#include <wx/sizer.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// The attributes are spliced as they stand into the NodletGroup start tag, so a test chooses the
// name, type and palette path of a group while its content stays fixed. That content is one
// Constant module, which is why a group loaded from such a file has exactly one child.
std::string groupFile(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n<NodletGroup id=\"UID_901\" " +
           attributes +
           ">\n<Nodlet id=\"UID_902\" type=\"com.tarvik.Constant\" displayName=\"440.0\">\n"
           "<Geometry x=\"40\" y=\"40\" w=\"100\" h=\"40\"/>\n</Nodlet>\n</NodletGroup>\n</BoardLayout>\n";
}

class PaletteGroupsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        // Written before the library is registered on "app", so the group is in the palette from
        // the start. A file written later is not there until the factories are refreshed or the
        // file is added by name.
        folder.write("app/groups/Dub Chamber.ngrp", groupFile("displayName=\"Dub Chamber\""));
        registry.emplace(folder / "app");

        instance = makeEditedInstance(document, folder);
        frame->SetClientSize(1000, 600);
        palette = std::make_unique<NodletsTree>(frame, wxSize(280, 560));
        canvas = new Patchbay(instance.get(), document->getRoot(), frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        // The spacer is wider than the 280 of the palette, which is placed by hand outside the
        // sizer, so the canvas starts to its right and the two do not overlap.
        sizer->AddSpacer(300);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        palette->toggle();
        instance->setCanvas(canvas);
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    }
    void TearDown() override
    {
        // The instance outlives the canvas here, so it lets go of its pointer before the canvas is
        // destroyed.
        instance->setCanvas(nullptr);
        palette.reset();
        canvas->Destroy();
        pump(20);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
        registry.reset();
    }

    wxTreeItemId item(const std::vector<std::string>& labels) const { return paletteItem(palette->tree(), labels); }
    // Looks only at the direct children of the root and walks them afresh at each call, so a wait
    // can poll it until a new group turns up.
    std::vector<NodletGroup*> groups() const
    {
        std::vector<NodletGroup*> found;
        for (const auto& [uid, module] : document->getRoot()->getChildMap())
            if (auto* group = dynamic_cast<NodletGroup*>(module))
                found.push_back(group);
        return found;
    }

    // Declared first and so destroyed last: the files stay on disk until every other member is
    // gone.
    ScratchFolder folder;
    // Optional because it can only be built once SetUp has written the group file, and TearDown
    // ends it after the palette and the instance.
    std::optional<GroupLibraryRegistry> registry;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    std::unique_ptr<NodletsTree> palette;
    Patchbay* canvas = nullptr;
};

TEST_F(PaletteGroupsTest, ASavedGroupIsMadeByDoubleClickFindAndDrag)
{
    LogCapture quiet;
    wxTreeCtrl* tree = palette->tree();
    const wxTreeItemId leaf = item({"Groups", "Dub Chamber"});
    ASSERT_TRUE(leaf.IsOk()) << "the saved group is not in the palette";
    EXPECT_TRUE(tree->GetItemFont(leaf).GetStyle() == wxFONTSTYLE_ITALIC) << "the group font";

    // An item scrolled away or under a closed category has no bounding rectangle, so the leaf is
    // brought into view before its row is asked for.
    tree->EnsureVisible(leaf);
    tree->SelectItem(leaf);
    pump(50);
    wxRect row;
    // With true the rectangle covers the label alone, so its centre is a point on the text and not
    // on empty space beside it.
    ASSERT_TRUE(tree->GetBoundingRect(leaf, row, true));
    doubleClick(tree, wxPoint(row.x + row.width / 2, row.y + row.height / 2));
    ASSERT_TRUE(waitUntil([&] { return groups().size() == 1; })) << "double-click";

    TextBox* field = palette->searcher()->searchField();
    field->ChangeValue("");
    // The double-clicked leaf is still selected. Moving the selection to the root means that Use
    // Next has to act on what the typed text finds, not on what was left selected.
    tree->SelectItem(tree->GetRootItem());
    type(field, "Dub Chamber");
    wxCommandEvent useNext(wxEVT_MENU, NodletsTree::kUseNextId);
    palette->ProcessEvent(useNext);
    ASSERT_TRUE(waitUntil([&] { return groups().size() == 2; })) << "Find, then Use Next";

    // What the leaf's drag hands over, dropped where the pointer lets go.
    auto* data = dynamic_cast<StringTreeData*>(tree->GetItemData(leaf));
    ASSERT_TRUE(data && data->leaf);
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);
    // The drop is handed straight to the target, in canvas coordinates, without a drag loop. The
    // group is counted right after the call, with no wait, unlike for the two ways before.
    ASSERT_TRUE(drops->OnDropText(330, 260, data->text));
    ASSERT_EQ(groups().size(), 3u) << "drag";

    std::vector<std::string> names;
    for (NodletGroup* group : groups()) {
        EXPECT_EQ(group->getTypeId(), "com.tarvik.groups.Dub Chamber");
        EXPECT_EQ(group->getChildMap().size(), 1u) << "loaded from its file";
        names.push_back(group->getName());
    }
    // The child map is keyed by UID, which need not follow the order of making, so the names are
    // sorted before they are compared. The suffixes 0 to 2 show that three groups of one type get
    // distinct names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Dub Chamber_0", "Dub Chamber_1", "Dub Chamber_2"}));
    pump(100);
    canvas->requestRedraw();
    pump(100);
    EXPECT_FALSE(screenshot(frame, "palette-groups-made").empty());
}

// "Scan groups" finds a file put into the folder; a download that moves its
// group to another palette path leaves one item; a removal empties the
// category away.
TEST_F(PaletteGroupsTest, ThePaletteFollowsTheLibrary)
{
    LogCapture quiet;
    folder.write("app/groups/Verb.ngrp", groupFile("displayName=\"Verb\""));
    // The file is already on disk, but writing it alone does not change the palette; the refresh
    // on the next line does.
    EXPECT_FALSE(item({"Groups", "Verb"}).IsOk());
    Factory::instance()->refreshGroupFactories();
    EXPECT_TRUE(item({"Groups", "Verb"}).IsOk()) << "scan groups";

    // The file name differs from that of the first group but the type is the same, so this counts
    // as the same group under a new path. In the display path a backslash and a t, not a tab
    // character, part the category "Rooms" from the item "Dub Chamber".
    const std::string moved =
        folder.write("app/groups/Chamber 2.ngrp", groupFile("displayName=\"Dub Chamber\" type=\"com.tarvik.groups.Dub "
                                                            "Chamber\" displayPath=\"Rooms\\tDub Chamber\""));
    CatalogEntry entry;
    GroupFactory::instance()->addGroupFile(moved, entry);
    EXPECT_TRUE(item({"Rooms", "Dub Chamber"}).IsOk());
    EXPECT_FALSE(item({"Groups", "Dub Chamber"}).IsOk()) << "the old version's item stays";
    // Made without being put into the document, so the test owns it and frees it at the end of its
    // scope, before TearDown releases the instance. It shows that the type can still be made after
    // its move.
    std::unique_ptr<Nodlet> made(Factory::instance()->newInstance(instance.get(), "com.tarvik.groups.Dub Chamber", ""));
    ASSERT_NE(made, nullptr);

    std::string error;
    ASSERT_TRUE(GroupFactory::instance()->deleteGroupFile(moved, error)) << error;
    ASSERT_TRUE(GroupFactory::instance()->deleteGroupFile(folder / "app/groups/Verb.ngrp", error)) << error;
    // Asking for the category label alone shows that the category itself is gone. "Rooms" held
    // only the moved group, and "Groups" held only Verb once Dub Chamber had left it, so the two
    // deletions empty both.
    EXPECT_FALSE(item({"Rooms"}).IsOk());
    EXPECT_FALSE(item({"Groups"}).IsOk());
    EXPECT_EQ(Factory::instance()->findEntry("com.tarvik.groups.Verb"), nullptr);
}

} // namespace
} // namespace tarvik::test
