#include "editor/gui/CanvasFrameTest.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/dialogs/GroupConfigDialog.h"
#include "editor/dialogs/PolyphonyConfigDialog.h"
#include "engine/DSPAdapter.h"
#include "model/registry/Factory.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "support/LogCapture.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace tarvik::test {
namespace {

// Picks an item of the context menu that is up by keys, one key per tick:
// Down to the item (disabled items and separators are passed over), Right
// into each submenu on the way, Return on the item.
class MenuKeys : public wxTimer {
public:
    // menu: the menu that is up, asked once it is.
    MenuKeys(std::function<wxMenu*()> menu, int id) : menuOf_(std::move(menu)), id_(id) { Start(120); }
    bool done = false;
    bool found = false;
    // The enabled state of items when the menu came up.
    std::map<int, bool> enabled;

    void Notify() override
    {
        if (keys_.empty() && !planned_)
            plan();
        if (keys_.empty()) {
            Stop();
            done = true;
            return;
        }
        wxUIActionSimulator sim;
        sim.Char(keys_.front());
        keys_.erase(keys_.begin());
    }

private:
    static bool path(wxMenu* menu, int id, std::vector<std::pair<wxMenu*, wxMenuItem*>>& out)
    {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            out.emplace_back(menu, item);
            if (item->GetId() == id || (item->GetSubMenu() && path(item->GetSubMenu(), id, out)))
                return true;
            out.pop_back();
        }
        return false;
    }
    void plan()
    {
        planned_ = true;
        menu_ = menuOf_();
        for (int item : {60020, 60082, 60083})
            if (wxMenuItem* found = menu_->FindItem(item))
                enabled[item] = found->IsEnabled();
        std::vector<std::pair<wxMenu*, wxMenuItem*>> steps;
        found = path(menu_, id_, steps);
        if (!found) {
            keys_.push_back(WXK_ESCAPE);
            return;
        }
        for (size_t level = 0; level < steps.size(); ++level) {
            auto [menu, target] = steps[level];
            int before = 0;
            for (wxMenuItem* item : menu->GetMenuItems()) {
                if (item == target)
                    break;
                before += !item->IsSeparator() && item->IsEnabled();
            }
            // The first Down selects the first item of the menu that came up;
            // a submenu entered by Right starts on its first item.
            for (int i = 0; i < before + (level == 0 ? 1 : 0); ++i)
                keys_.push_back(WXK_DOWN);
            keys_.push_back(level + 1 < steps.size() ? WXK_RIGHT : WXK_RETURN);
        }
    }

    std::function<wxMenu*()> menuOf_;
    wxMenu* menu_ = nullptr;
    int id_;
    bool planned_ = false;
    std::vector<int> keys_;
};

// The canvas in a frame of its own over a real instance and the editing
// history; the module actions answer the colour and group-file dialogs as
// a user would and run the group and polyphony dialogs for real.
class ModuleActionsWalkthroughTest : public CanvasFrameTest {
protected:
    ModuleActionsWalkthroughTest() { blockSize = 512; }
    void SetUp() override
    {
        CanvasFrameTest::SetUp();
        PatchbayActions::Answers answers = PatchbayActions::dialogs(canvas);
        answers.colour = [this](const wxColour& start) {
            coloursAsked.push_back(start);
            return wxColour(40, 160, 90);
        };
        answers.groupFilePath = [this](const std::string& proposed, std::string& path) {
            proposedFile = proposed;
            path = folder / "Delay Line.ngrp";
            return true;
        };
        canvas->setModuleActions(std::make_unique<PatchbayActions>(instance.get(), canvas, answers));
    }
    void TearDown() override
    {
        CanvasFrameTest::TearDown();
        installGroupSettingsAsker({});
    }

    // The canvas as it stands, nothing selected or hovered (so colours show).
    void shoot(const std::string& name)
    {
        canvas->getScene()->deselectAll();
        wxUIActionSimulator().MouseMove(screenPoint(empty()));
        pump(60);
        shootCanvas("actions-" + name);
    }
    wxPoint screenPoint(wxPoint pixels) const
    {
        return canvas->ClientToScreen(wxPoint(int(pixels.x / scale), int(pixels.y / scale)));
    }
    // A left click at a point of the canvas (backing pixels), Shift held to
    // add to the selection.
    void clickAt(wxPoint pixels, bool shift = false)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screenPoint(pixels));
        pump(60);
        if (shift)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        if (shift)
            sim.KeyUp(WXK_SHIFT);
        pump(120);
    }
    // Only the bodies at the points selected: a click on empty canvas,
    // then one on each (Shift held after the first).
    void select(const std::vector<wxPoint>& points)
    {
        clickAt(empty());
        for (size_t i = 0; i < points.size(); ++i)
            clickAt(points[i], i > 0);
        EXPECT_EQ(canvas->getScene()->selectedBodyCount(), int(points.size()));
    }
    // A point of the canvas where no module stands.
    static wxPoint empty() { return {900, 650}; }

    // A right click at the point brings the context menu up; its item `id`
    // is chosen by keys. Returns the enabled state of the parameter items.
    std::map<int, bool> choose(wxPoint pixels, int id)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screenPoint(pixels));
        pump(60);
        sim.MouseDown(wxMOUSE_BTN_RIGHT);
        pump(60);
        MenuKeys keys(
            [this] {
                return canvas->getScene()->selectionCount() == 0 ? canvas->getCanvasMenu() : canvas->getModuleMenu();
            },
            id);
        sim.MouseUp(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(waitUntil([&] { return keys.done; }, 8000)) << id;
        EXPECT_TRUE(keys.found) << id;
        pump(200);
        return keys.enabled;
    }
    // The one module of the root of the type.
    template <typename T>
    T* only()
    {
        T* found = nullptr;
        for (const auto& [uid, module] : root()->getChildMap())
            if (auto* m = dynamic_cast<T*>(module))
                found = m;
        return found;
    }
    // The step's change, undone to the patch before it and redone to the
    // same bytes; the screenshot shows it done.
    void undoAndRedo(const std::string& before, const std::string& name)
    {
        const std::string done = patchText();
        EXPECT_NE(done, before) << name;
        ASSERT_TRUE(history->undo()) << name;
        EXPECT_EQ(patchText(), before) << name;
        shoot(name + "-undone");
        ASSERT_TRUE(history->redo()) << name;
        EXPECT_EQ(patchText(), done) << name;
        shoot(name);
    }
    static void replaceText(TextBox* box, const std::string& text)
    {
        key(box, 'A', wxMOD_CONTROL);
        type(box, text);
    }
    std::vector<wxColour> coloursAsked;
    std::string proposedFile;
};

TEST_F(ModuleActionsWalkthroughTest, GroupEnterEditPolyphonizeAdaptColourAlignReplaceSaveEachUndoneAndRedone)
{
    LogCapture quiet;
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);
    // Three modules in a row to group, two below to align and replace.
    const wxPoint places[] = {{200, 200}, {420, 200}, {640, 200}, {250, 520}, {560, 580}};
    std::vector<Nodlet*> made;
    for (const wxPoint& p : places) {
        ASSERT_TRUE(drops->OnDropText(int(p.x / scale), int(p.y / scale), "com.tarvik.Gain"));
        const Vec3f at = canvas->canvasPointAt(float(p.x), float(p.y));
        for (const auto& [uid, m] : root()->getChildMap())
            if (std::fabs(m->getGeometry(0).x - at.x) < 0.5f && std::fabs(m->getGeometry(0).y - at.y) < 0.5f)
                made.push_back(m);
    }
    ASSERT_EQ(made.size(), 5u);
    const std::string a = made[0]->getUID(), b = made[1]->getUID(), c = made[2]->getUID();
    const std::string d = made[3]->getUID(), e = made[4]->getUID();
    ASSERT_TRUE(history->submit(new LinkNodletsBundleCommand(
        root(), {Link{a, 0, b, 0}, Link{b, 0, c, 0}, Link{d, 0, e, 0}}, instance.get())));
    const wxPoint grip(22, -10);  // from a module's place to a point on its body
    auto on = [&](int index) { return places[index] + grip; };
    shoot("1-five-modules");

    // Group the three from the context menu; the dialog answered by keys.
    std::string before = patchText();
    select({on(0), on(1), on(2)});
    onNextDialog([&](wxDialog* dialog) {
        auto* properties = dynamic_cast<GroupConfigDialog*>(dialog);
        ASSERT_NE(properties, nullptr);
        replaceText(properties->nameField(), "Echo");
        screenshot(dialog, "actions-2-group-dialog");
        key(properties->nameField(), WXK_RETURN);
    });
    choose(on(1), 60010);
    auto* group = only<NodletGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getName(), "Echo");
    EXPECT_EQ(group->getChildMap().size(), 3u);
    EXPECT_EQ(root()->getChildMap().size(), 3u);
    undoAndRedo(before, "2-grouped");
    group = only<NodletGroup>();
    ASSERT_NE(group, nullptr);
    const std::string groupUID = group->getUID();
    // The group stands where the grouping menu came up.
    auto groupPoint = [&] { return on(1) + grip; };

    // Enter through Expand, leave through Parent group of the canvas menu.
    select({groupPoint()});
    choose(groupPoint(), 60018);
    EXPECT_EQ(canvas->getCurrentGroup(), group);
    EXPECT_EQ(bodies().size(), 3u);
    shoot("3-inside");
    clickAt(empty());  // nothing selected: the canvas menu
    choose(empty(), 60019);
    EXPECT_EQ(canvas->getCurrentGroup(), root());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(canvas->getCurrentGroup(), group);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(canvas->getCurrentGroup(), root());
    shoot("3-left");

    // Its pins: one sample input instead of two, by keys in the dialog.
    before = patchText();
    select({groupPoint()});
    onNextDialog([&](wxDialog* dialog) {
        auto* properties = dynamic_cast<GroupConfigDialog*>(dialog);
        ASSERT_NE(properties, nullptr);
        replaceText(properties->countField(SignalSample, true), "1");
        screenshot(dialog, "actions-4-pins-dialog");
        key(properties->countField(SignalSample, true), WXK_RETURN);
    });
    const std::map<int, bool> items = choose(groupPoint(), 60015);
    EXPECT_TRUE(items.at(60020));  // one group selected
    EXPECT_TRUE(items.at(60082));
    size_t sampleInputs = 0;
    for (const PinInfo& pin : group->getConnectors(0))
        sampleInputs += pin.type == SignalSample;
    EXPECT_EQ(sampleInputs, 1u);
    undoAndRedo(before, "4-pins");

    // Polyphonize with the dialog's defaults (Return), then UnPolyphonize.
    before = patchText();
    select({groupPoint()});
    onNextDialog([&](wxDialog* dialog) {
        auto* poly = dynamic_cast<PolyphonyConfigDialog*>(dialog);
        ASSERT_NE(poly, nullptr);
        EXPECT_FALSE(poly->unpolyphonizeButton->IsEnabled());
        EXPECT_EQ(poly->voicesCtrl->GetValue(), 12);
        key(poly->voicesCtrl, WXK_RETURN);
    });
    choose(groupPoint(), 60030);
    auto* poly = only<PolyphonicNodlet>();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->getPolyphony(), 12u);
    undoAndRedo(before, "5-polyphonic");
    select({groupPoint()});
    onNextDialog([&](wxDialog* dialog) {
        auto* dialogOf = dynamic_cast<PolyphonyConfigDialog*>(dialog);
        ASSERT_NE(dialogOf, nullptr);
        click(dialogOf->unpolyphonizeButton);
    });
    choose(groupPoint(), 60030);
    ASSERT_EQ(only<PolyphonicNodlet>(), nullptr);
    group = only<NodletGroup>();
    ASSERT_NE(group, nullptr);
    shoot("5-unpolyphonized");

    // A DSP adapter at 2x.
    before = patchText();
    select({groupPoint()});
    choose(groupPoint(), 60046);
    auto* adapter = only<DSPAdapter>();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getRateFactor(), 2.0);
    undoAndRedo(before, "6-adapted");
    adapter = only<DSPAdapter>();

    // Recolour the adapter and the module below it.
    before = patchText();
    select({groupPoint(), on(3)});
    choose(on(3), 60040);
    ASSERT_EQ(coloursAsked.size(), 1u);
    ASSERT_TRUE(made[3]->hasCustomBodyColour());
    EXPECT_NEAR(made[3]->getCustomBodyColour()[1], 160.0 / 255.0, 0.01);
    undoAndRedo(before, "7-coloured");

    // Align the two lower modules at the top.
    before = patchText();
    select({on(3), on(4)});
    choose(on(4), 60023);
    EXPECT_FLOAT_EQ(made[3]->getGeometry(0).y, made[4]->getGeometry(0).y);
    undoAndRedo(before, "8-aligned");

    // Replace the last module (now level with the other), cabled from the
    // one beside it, by a delay.
    const wxPoint aligned(on(4).x, on(3).y);
    before = patchText();
    select({aligned});
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    int replaceId = -1;
    for (size_t i = 0; i < entries.size() && replaceId < 0; ++i)
        if (entries[i].getTypeId() == "com.tarvik.DelayLine")
            replaceId = 31999 + int(i);
    ASSERT_EQ(canvas->menuTypeId(replaceId), "com.tarvik.DelayLine");
    choose(aligned, replaceId);
    EXPECT_EQ(root()->getNodlet(e), nullptr);
    ASSERT_EQ(root()->getLinks().size(), 1u);
    Nodlet* delay = root()->getNodlet(root()->getLinks()[0].listenerUID);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->getTypeId(), "com.tarvik.DelayLine");
    undoAndRedo(before, "9-replaced");

    // Inside the adapter, save the group as a group file from the canvas menu.
    select({groupPoint()});
    choose(groupPoint(), 60018);
    ASSERT_EQ(canvas->getCurrentGroup(), adapter->getGroup());
    clickAt(empty());
    choose(empty(), 60011);
    EXPECT_EQ(proposedFile, "Echo.ngrp");
    EXPECT_TRUE(std::filesystem::exists(folder / "Delay Line.ngrp"));
    EXPECT_EQ(adapter->getGroup()->getTypeId(), "com.tarvik.groups.Delay Line");
    shoot("10-group-saved");
    choose(empty(), 60019);
    ASSERT_EQ(canvas->getCurrentGroup(), root());

    // Saved, opened again and saved: the same bytes.
    saveReopenAndSaveAgain("walked");
    shoot("11-reopened");
}

} // namespace
} // namespace tarvik::test
