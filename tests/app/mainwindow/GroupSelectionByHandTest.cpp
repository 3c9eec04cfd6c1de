// Grouping in the main window as a user does it on the default patch, with
// synthesized pointer input: a module window opened from the canvas and used,
// Undo and Redo, a band around two constants, a right click on one of them
// and Group > "Group selected object(s)" from the menu that comes up.
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/canvas/Scene.h"
#include "editor/dialogs/GroupConfigDialog.h"
#include "model/groups/NodletGroup.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace tarvik::test {
namespace {

class GroupSelectionByHandTest : public RunningMainWindowTest {
protected:
    void SetUp() override
    {
        RunningMainWindowTest::SetUp();
        ASSERT_TRUE(window->openPatch(sourceTreeFile("resources/layouts/default.nodlet")));
        canvas = window->canvas();
        ASSERT_NE(canvas, nullptr);
        drawn();
        scale = canvas->getBackingScale();
    }

    void drawn()
    {
        const int target = canvas->framesDrawn() + 1;
        canvas->requestRedraw();
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= target; }));
    }
    // The canvas window point (logical) that shows a scene point: the
    // inverse of the last frame's mapping, which is affine.
    wxPoint windowPointOf(double x, double y) const
    {
        const Vec3f o = canvas->canvasPointAt(0, 0);
        const Vec3f ex = canvas->canvasPointAt(100, 0);
        const Vec3f ey = canvas->canvasPointAt(0, 100);
        const double ax = (ex.x - o.x) / 100, bx = (ey.x - o.x) / 100;
        const double ay = (ex.y - o.y) / 100, by = (ey.y - o.y) / 100;
        const double det = ax * by - bx * ay;
        const double dx = x - o.x, dy = y - o.y;
        return wxPoint(int(std::lround((dx * by - bx * dy) / det / scale)),
                       int(std::lround((ax * dy - dx * ay) / det / scale)));
    }
    Nodlet* named(const std::string& name) const
    {
        for (const auto& [uid, module] : canvas->getCurrentGroup()->getChildMap())
            if (module->getName() == name)
                return module;
        return nullptr;
    }
    Body* bodyOf(Nodlet* module) const
    {
        std::vector<Body*> found;
        Scene* scene = canvas->getScene();
        scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), module, found);
        return found.empty() ? nullptr : found[0];
    }
    Connector* pinOf(Nodlet* module, int32_t direction, int32_t index) const
    {
        Scene* scene = canvas->getScene();
        return scene->findConnector(scene->getChildren().begin(), scene->getChildren().end(), module->getUID(),
                                    direction, index);
    }
    // A point on the body's title, clear of its pins.
    wxPoint titleOf(Nodlet* module) const
    {
        const Body* body = bodyOf(module);
        return windowPointOf(body->position.x + body->width / 2, body->position.y + body->height * 0.8);
    }
    // Press, a walk in steps with the button held, release.
    void drag(wxWindow* on, wxPoint from, wxPoint to)
    {
        wxUIActionSimulator sim;
        mouseMove(on, from);
        pump(40);
        sim.MouseDown();
        pump(40);
        for (int i = 1; i <= 8; ++i) {
            const wxPoint at(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            sim.MouseMove(on->ClientToScreen(at));
            pump(40);
        }
        sim.MouseUp();
        pump(60);
    }
    // A right click at the point; while the menu it pops up is open, the
    // enabled state of the ids in whichever menu is up, then the item id is
    // chosen (0: Escape only).
    struct Popup {
        wxMenu* menu = nullptr;
        std::map<int, bool> enabled;
    };
    Popup rightClickAndChoose(wxPoint at, std::initializer_list<int> ids, int choose)
    {
        Popup popup;
        bool shown = false;
        wxMenu* chosenMenu = nullptr;
        wxTimer reader;
        int ticks = 0;
        int shownAt = 0;
        reader.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ++ticks;
            const bool up = canvas->paintState().contextMenuShown;
            if (!shown && up) {
                shown = true;
                shownAt = ticks;
                for (wxMenu* menu : {canvas->getCanvasMenu(), canvas->getModuleMenu()})
                    if (menu && menu->GetInvokingWindow() == canvas)
                        popup.menu = menu;
                if (popup.menu) {
                    for (int id : ids)
                        if (wxMenuItem* item = popup.menu->FindItem(id))
                            popup.enabled[id] = item->IsEnabled();
                    wxMenuItem* chosen = choose != 0 ? popup.menu->FindItem(choose) : nullptr;
                    chosenMenu = chosen && chosen->IsEnabled() ? popup.menu : nullptr;
                }
            }
            // Escape again only for a menu still up long after the first: on a
            // loaded machine the menu takes its time to close, and a second
            // key would reach the dialog the chosen command opens.
            if (shown && up && (ticks - shownAt) % 20 == 0)
                wxUIActionSimulator().Char(WXK_ESCAPE);
            if ((shown && !up) || ticks > 100)
                reader.Stop();
        });
        mouseMove(canvas, at);
        pump(40);
        wxUIActionSimulator sim;
        sim.MouseDown(wxMOUSE_BTN_RIGHT);
        pump(40);
        reader.Start(100);
        sim.MouseUp(wxMOUSE_BTN_RIGHT);
        waitUntil([&] { return !reader.IsRunning(); }, 12000);
        pump(100);
        // The item's command, as the menu sends it when chosen, once the menu
        // and the keys that closed it are gone.
        if (chosenMenu) {
            wxCommandEvent command(wxEVT_MENU, choose);
            command.SetEventObject(chosenMenu);
            canvas->GetEventHandler()->ProcessEvent(command);
            pump(100);
        }
        return popup;
    }

    Patchbay* canvas = nullptr;
    double scale = 1.0;
};

Slider* firstSlider(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* slider = dynamic_cast<Slider*>(child))
            return slider;
        if (Slider* inner = firstSlider(child))
            return inner;
    }
    return nullptr;
}

TEST_F(GroupSelectionByHandTest, GroupTakesTheBandedConstantsAfterAModuleWindowWasUsed)
{
    Nodlet* volume = named("Volume");
    ASSERT_TRUE(volume && named("0.3548") && named("1.0"));
    NodletGroup* shown = canvas->getCurrentGroup();

    // One step in the history first, so that Undo and Redo below change the
    // scene: a module added from the canvas menu on empty canvas.
    int addId = 0;
    for (int id = 1000; id < 29001 && !addId; ++id)
        if (canvas->menuTypeId(id) == "com.tarvik.Pulse")
            addId = id;
    ASSERT_NE(addId, 0);
    const Body* pan = bodyOf(named("Pan"));
    rightClickAndChoose(windowPointOf(pan->position.x, pan->position.y - 150), {}, addId);
    ASSERT_EQ(shown->getChildMap().size(), 8u);

    doubleClick(canvas, titleOf(volume));
    ModuleWindow* volumeWindow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        volumeWindow = dynamic_cast<ModuleWindow*>(volume->getWindow());
        return volumeWindow && volumeWindow->IsShown();
    }));
    pump(200);
    Slider* slider = firstSlider(volumeWindow);
    ASSERT_NE(slider, nullptr);
    const wxSize size = slider->GetClientSize();
    const bool vertical = size.y > size.x;
    drag(slider, wxPoint(size.x / 2, size.y / 2),
         vertical ? wxPoint(size.x / 2, size.y / 4) : wxPoint(size.x / 4, size.y / 2));
    volumeWindow->Close();
    pump(100);
    send(MenuIds::Undo);
    ASSERT_EQ(shown->getChildMap().size(), 7u);
    send(MenuIds::Redo);
    ASSERT_EQ(shown->getChildMap().size(), 8u);
    pump(100);
    // The pointer left Volume for its window long ago: Volume is drawn plain.
    EXPECT_FALSE(bodyOf(volume)->hovered);

    // A band from above left of the first constant to the lower part of the
    // second, clear of the cables under them.
    const Body* first = bodyOf(named("0.3548"));
    const Body* second = bodyOf(named("1.0"));
    drag(canvas, windowPointOf(first->position.x - 15, first->position.y + first->height + 15),
         windowPointOf(second->position.x + second->width + 10, first->position.y + 6));
    drawn();
    ASSERT_TRUE(first->selected);
    ASSERT_TRUE(second->selected);
    ASSERT_FALSE(bodyOf(volume)->selected);
    screenshot(window, "group-by-hand-band");

    LogCapture log;
    onNextDialog([&](wxDialog* dialog) {
        auto* properties = dynamic_cast<GroupConfigDialog*>(dialog);
        ASSERT_NE(properties, nullptr);
        key(properties->nameField(), WXK_RETURN);
    });
    // On the output pin along the constant's lower edge, where a hurried
    // right click lands as often as on its title.
    const Connector* pin = pinOf(named("1.0"), 1, 0);
    ASSERT_NE(pin, nullptr);
    const wxPoint onPin = windowPointOf(pin->position.x + pin->width / 2, pin->position.y + pin->height / 2);
    const Popup popup = rightClickAndChoose(onPin, {CanvasMenuIds::Alignment, CanvasMenuIds::LocateSource},
                                            CanvasMenuIds::GroupSelection);
    ASSERT_EQ(popup.menu, canvas->getModuleMenu());
    EXPECT_TRUE(popup.enabled.at(CanvasMenuIds::Alignment)) << "two modules are selected";
    EXPECT_FALSE(popup.enabled.at(CanvasMenuIds::LocateSource));

    // The grouped modules are made again inside the new group.
    NodletGroup* made = nullptr;
    for (const auto& [uid, module] : shown->getChildMap())
        if (auto* group = dynamic_cast<NodletGroup*>(module))
            made = group;
    ASSERT_NE(made, nullptr);
    std::multiset<std::string> inside;
    for (const auto& [uid, module] : made->getChildMap())
        inside.insert(module->getName());
    EXPECT_EQ(inside, (std::multiset<std::string>{"0.3548", "1.0"}));
    EXPECT_EQ(named("Volume"), volume);
    EXPECT_FALSE(log.contains("linkNodlets - no callee"));
    drawn();
    screenshot(window, "group-by-hand-grouped");
}

// Shift and a double click on a group's title enter it, as the user does;
// the tool bar's Parent button then leads back, and is off at the top.
TEST_F(GroupSelectionByHandTest, ParentButtonLeadsBackFromAGroupEnteredOnTheCanvas)
{
    NodletGroup* root = canvas->getCurrentGroup();
    PButton* parent = window->parentButton();
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(parent->IsEnabled());
    std::vector<GLObject*> selection{bodyOf(named("0.3548")), bodyOf(named("1.0"))};
    auto* grouping = new GroupSelectionCommand(root, selection, instance.get(), NodletRect{300, 100, 0, 0},
                                               [](NodletGroup*, GroupSettings&) { return true; });
    ASSERT_TRUE(EditHistory::of(instance.get())->submit(grouping));
    auto* inner = dynamic_cast<NodletGroup*>(root->getChildMap().at(grouping->getNewGroupUID()));
    ASSERT_NE(inner, nullptr);
    drawn();

    wxUIActionSimulator sim;
    mouseMove(canvas, titleOf(inner));
    pump(40);
    sim.KeyDown(WXK_SHIFT);
    pump(40);
    doubleClick(canvas, titleOf(inner));
    sim.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(waitUntil([&] { return canvas->getCurrentGroup() == inner; }));
    EXPECT_TRUE(waitUntil([&] { return parent->IsEnabled(); }));
    drawn();
    screenshot(window, "parent-inside-group");

    click(parent);
    EXPECT_TRUE(waitUntil([&] { return canvas->getCurrentGroup() == root; }));
    EXPECT_FALSE(parent->IsEnabled());
    // Undo goes back in; New leaves the group for a patch of its own.
    send(MenuIds::Undo);
    EXPECT_EQ(canvas->getCurrentGroup(), inner);
    EXPECT_TRUE(parent->IsEnabled());
    instance->setModifiedFlag(0);
    send(MenuIds::New);
    EXPECT_FALSE(parent->IsEnabled());
}

} // namespace
} // namespace tarvik::test
