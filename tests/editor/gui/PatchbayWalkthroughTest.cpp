// A patch built by hand on the virtual display: synthesized keys and mouse
// (the X test extension) on the palette and the canvas, every structural
// edit undone and redone through the history, saved, opened and compared,
// with a screenshot of every stage.
#include "devices/DeviceTestSupport.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/palette/DropSourceEx.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tarvik::test {
namespace {

constexpr int kPaletteWidth = 280;
constexpr int kCanvasLeft = kPaletteWidth + 20;

class PatchbayWalkthroughTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        Clipboard::install(nullptr);
        // One output-only sound card, offered by the registry like any
        // module type.
        std::vector<std::unique_ptr<AudioDeviceRecord>> cards;
        cards.push_back(makeAudioRecord("Speakers", 0, 2, {44100}));
        cards[0]->displayName = "Speakers(out)";
        DeviceManager::instance()->setAudioDevices(std::move(cards));
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.audioDevices = AudioDeviceFactory::source();
        Factory::setSetup(setup);
        Factory::instance();

        instance = makeEditedInstance(document, folder, 64);
        history = EditHistory::of(instance.get());
        ASSERT_NE(history, nullptr);

        frame->SetClientSize(1180, 760);
        palette = std::make_unique<NodletsTree>(frame, wxSize(kPaletteWidth, 700));
        canvas = new Patchbay(instance.get(), document->getRoot(), frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->AddSpacer(kCanvasLeft);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        palette->toggle();
        instance->setCanvas(canvas);
        // The main window's keyboard table, standing in: canvas keys go to
        // the scene (bit 1 Shift, bit 8 Ctrl), which says whether it used them.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (wxWindow::FindFocus() != canvas) {
                event.Skip();
                return;
            }
            const int bits = (event.ShiftDown() ? 1 : 0) | (event.ControlDown() ? 8 : 0);
            if (canvas->getScene()->onKeyDown(bits, event.GetKeyCode()))
                canvas->requestRedraw();
            else
                event.Skip();
        });
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
        scale = canvas->getBackingScale();
    }
    void TearDown() override
    {
        instance->setCanvas(nullptr);
        palette.reset();
        canvas->Destroy();
        pump(20);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
        Factory::destroy();
        Factory::setSetup(FactorySetup::standard());
        DeviceManager::destroy();
    }

    // The scene in window points
    void drawn()
    {
        const int target = canvas->framesDrawn() + 1;
        canvas->requestRedraw();
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= target; }));
    }
    void shoot(const std::string& name)
    {
        drawn();
        EXPECT_FALSE(screenshot(canvas, "walk-" + name).empty());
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
        const double px = (dx * by - bx * dy) / det;
        const double py = (ax * dy - dx * ay) / det;
        return wxPoint(int(std::lround(px / scale)), int(std::lround(py / scale)));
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
    wxPoint centreOf(const Connector* pin) const
    {
        return windowPointOf(pin->position.x + pin->width / 2, pin->position.y + pin->height / 2);
    }
    // A point on the body's title, clear of its pins.
    wxPoint titleOf(Nodlet* module) const
    {
        const Body* body = bodyOf(module);
        return windowPointOf(body->position.x + body->width / 2, body->position.y + body->height * 0.8);
    }
    // A press, a walk in steps with the button held, a release; modifiers
    // (WXK_SHIFT, WXK_ALT) are held from before the press until after the
    // release.
    void drag(wxPoint from, wxPoint to, std::initializer_list<int> held = {}, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator sim;
        mouseMove(canvas, from);
        for (int key : held)
            sim.KeyDown(key);
        pump(30);
        sim.MouseDown(button);
        pump(40);
        // The scene looks for cables under a dragged pin where the previous
        // motion left it: the walk rests on its last point for one more.
        const int steps = 8;
        for (int i = 1; i <= steps + 1; ++i) {
            const int k = std::min(i, steps);
            const wxPoint at(from.x + (to.x - from.x) * k / steps + (i > steps ? 1 : 0),
                             from.y + (to.y - from.y) * k / steps);
            sim.MouseMove(canvas->ClientToScreen(at));
            pump(40);
        }
        sim.MouseUp(button);
        pump(40);
        for (int key : held)
            sim.KeyUp(key);
        pump(40);
    }
    // A right click at the point; while the menu it pops up is open, the
    // enabled state of the ids in whichever menu is up, then Escape.
    struct Popup {
        bool shown = false;
        wxMenu* menu = nullptr;
        std::map<int, bool> enabled;
    };
    Popup rightClick(wxPoint at, std::initializer_list<int> ids)
    {
        Popup popup;
        // Polls until the menu is up, reads it, then sends Escape until the
        // popup has returned (a key sent before the menu took the keyboard
        // would be lost).
        wxTimer reader;
        int ticks = 0;
        reader.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ++ticks;
            const bool up = canvas->paintState().contextMenuShown;
            if (!popup.shown && up) {
                popup.shown = true;
                for (wxMenu* menu : {canvas->getCanvasMenu(), canvas->getModuleMenu()})
                    if (menu && menu->GetInvokingWindow() == canvas)
                        popup.menu = menu;
                if (popup.menu)
                    for (int id : ids)
                        if (wxMenuItem* item = popup.menu->FindItem(id))
                            popup.enabled[id] = item->IsEnabled();
            }
            if (popup.shown && up && ticks % 3 == 0)
                wxUIActionSimulator().Char(WXK_ESCAPE);
            if ((popup.shown && !up) || ticks > 100)
                reader.Stop();
        });
        mouseMove(canvas, at);
        wxUIActionSimulator sim;
        sim.MouseDown(wxMOUSE_BTN_RIGHT);
        pump(40);
        reader.Start(100);
        sim.MouseUp(wxMOUSE_BTN_RIGHT);
        waitUntil([&] { return !reader.IsRunning(); }, 12000);
        pump(40);
        return popup;
    }
    void typeKey(int code, int modifiers = 0)
    {
        canvas->SetFocus();
        pump(20);
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        pump(60);
    }
    // The drag text of the palette's selected leaf: its type id.
    std::string searchPalette(const std::string& text)
    {
        TextBox* field = palette->searcher()->searchField();
        field->ChangeValue("");
        type(field, text);
        EXPECT_EQ(field->GetValue(), wxString::FromUTF8(text));
        // Find Next searches on from the selection and stops at the root
        // when nothing follows: the next Return starts from the top.
        wxTreeItemId item;
        for (int tries = 0; tries < 3; ++tries) {
            key(field, WXK_RETURN);
            item = palette->tree()->GetSelection();
            if (item.IsOk() && palette->tree()->GetItemText(item) == wxString::FromUTF8(text))
                break;
        }
        if (!item.IsOk())
            return "";
        auto* data = dynamic_cast<StringTreeData*>(palette->tree()->GetItemData(item));
        return data && data->leaf ? data->text : "";
    }
    Nodlet* moduleOfType(const std::string& typeId) const
    {
        for (const auto& [uid, module] : shown()->getChildMap())
            if (module->getTypeId() == typeId)
                return module;
        return nullptr;
    }
    NodletGroup* shown() const { return canvas->getCurrentGroup(); }
    bool linked(Nodlet* from, int out, Nodlet* to, int in) const
    {
        for (const Link& l : shown()->getLinks())
            if (l.producerUID == from->getUID() && l.producerOutput == out && l.listenerUID == to->getUID() &&
                l.listenerInput == in)
                return true;
        return false;
    }
    std::string patchText()
    {
        std::ostringstream out;
        XMLSerializer writer;
        writer.save(document->getRoot(), out, nullptr, false);
        return out.str();
    }
    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    EditHistory* history = nullptr;
    std::unique_ptr<NodletsTree> palette;
    Patchbay* canvas = nullptr;
    double scale = 1.0;
};

TEST_F(PatchbayWalkthroughTest, BuildAPatchByHand)
{
    LogCapture quiet;
    const std::string empty = patchText();
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);

    // 1. Search the palette with typed keys; the found leaf carries the
    // text its drag would hand over. GTK's drag loop does not run under
    // the virtual display's synthesized pointer, so the same text is handed
    // to the canvas's drop target at the release point.
    struct Pick {
        std::string search;
        std::string typeId;
        wxPoint at;
    };
    const Pick picks[] = {{"BLIT", "com.tarvik.BLIT", {90, 160}},
                          {"Basic Filter", "com.tarvik.BasicFilter", {360, 420}},
                          {"Pan", "com.tarvik.Pan", {520, 160}},
                          {"Speakers(out)", "AudioOutput_0", {730, 300}}};
    for (const Pick& pick : picks) {
        const std::string text = searchPalette(pick.search);
        ASSERT_EQ(text, pick.typeId) << pick.search;
        if (&pick == &picks[0]) {
            const std::string shot = screenshot(palette->tree(), "walk-01-palette-search");
            ASSERT_FALSE(shot.empty());
            // The picture the drag shows under the pointer: the entry's label.
            const wxBitmap picture = DropSourceEx::labelImage("BLIT", frame->GetFont());
            EXPECT_GT(picture.GetWidth(), picture.GetHeight());
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            const std::string folderOfShots = shot.substr(0, shot.rfind('/'));
            EXPECT_TRUE(picture.SaveFile(folderOfShots + "/walk-01-drag-label.png", wxBITMAP_TYPE_PNG));
        }
        ASSERT_TRUE(drops->OnDropText(pick.at.x, pick.at.y, text));
    }
    Nodlet* blit = moduleOfType("com.tarvik.BLIT");
    Nodlet* filter = moduleOfType("com.tarvik.BasicFilter");
    Nodlet* pan = moduleOfType("com.tarvik.Pan");
    Nodlet* speakers = moduleOfType("AudioOutput_0");
    ASSERT_TRUE(blit && filter && pan && speakers);
    shoot("02-dropped");

    // 2. A cable drawn pin to pin, and a Shift bundle from the pan's first
    // output onto the speakers' first input: both channels in one step.
    drag(centreOf(pinOf(blit, 1, 0)), centreOf(pinOf(pan, 0, 0)));
    EXPECT_TRUE(linked(blit, 0, pan, 0));
    drag(centreOf(pinOf(pan, 1, 0)), centreOf(pinOf(speakers, 0, 0)), {WXK_SHIFT});
    EXPECT_TRUE(linked(pan, 0, speakers, 0));
    EXPECT_TRUE(linked(pan, 1, speakers, 1));
    shoot("03-cables");

    // 3. Alt held while the filter is dragged with its output over the
    // cable: it goes into the cable on the release.
    {
        const Connector* out = pinOf(filter, 1, 0);
        const Cable* cable = canvas->getScene()->findCable(Link{blit->getUID(), 0, pan->getUID(), 0});
        ASSERT_NE(cable, nullptr);
        const wxPoint grab = titleOf(filter);
        const wxPoint pin = centreOf(out);
        Cable::ControlPoints curve;
        ASSERT_TRUE(cable->controlPoints(curve));
        const Vec3f half = Cable::pointAt(curve, 0.5f);
        const wxPoint mid = windowPointOf(half.x, half.y);
        drag(grab, wxPoint(grab.x + mid.x - pin.x, grab.y + mid.y - pin.y), {WXK_ALT});
    }
    EXPECT_TRUE(linked(blit, 0, filter, 0));
    EXPECT_TRUE(linked(filter, 0, pan, 0));
    EXPECT_FALSE(linked(blit, 0, pan, 0));
    shoot("04-inserted");

    // ... and Alt-dragged away again, it is pulled out: the cable closes.
    {
        const wxPoint grab = titleOf(filter);
        drag(grab, wxPoint(grab.x, grab.y + 150), {WXK_ALT});
    }
    EXPECT_TRUE(linked(blit, 0, pan, 0));
    EXPECT_FALSE(linked(blit, 0, filter, 0));
    EXPECT_FALSE(linked(filter, 0, pan, 0));
    shoot("05-pulled-out");

    // 4. A band around the oscillator and the pan, then both moved by
    // dragging one of them.
    {
        const wxPoint a = titleOf(blit), b = titleOf(pan);
        drag(wxPoint(std::min(a.x, b.x) - 80, std::min(a.y, b.y) - 60),
             wxPoint(std::max(a.x, b.x) + 80, std::max(a.y, b.y) + 40));
        EXPECT_TRUE(bodyOf(blit)->selected);
        EXPECT_TRUE(bodyOf(pan)->selected);
        EXPECT_FALSE(bodyOf(speakers)->selected);
        shoot("06-band");
        const NodletRect blitBefore = blit->getGeometry(0);
        const NodletRect panBefore = pan->getGeometry(0);
        const wxPoint from = titleOf(pan);
        drag(from, wxPoint(from.x + 40, from.y + 70));
        EXPECT_NE(blit->getGeometry(0).y, blitBefore.y);
        EXPECT_NEAR(blit->getGeometry(0).x - blitBefore.x, pan->getGeometry(0).x - panBefore.x, 1.0);
        shoot("07-moved");
    }

    // 5. Zoom with Page Up / Page Down, pan with the middle button.
    Scene* scene = canvas->getScene();
    const double zoom = scene->getZoom();
    typeKey(WXK_PAGEUP);
    EXPECT_NEAR(scene->getZoom(), zoom + 0.1, 1e-9);
    typeKey(WXK_PAGEUP);
    shoot("08-zoomed");
    typeKey(WXK_PAGEDOWN);
    typeKey(WXK_PAGEDOWN);
    EXPECT_NEAR(scene->getZoom(), zoom, 1e-9);
    const Vec3f offset = scene->position;
    drag(wxPoint(600, 600), wxPoint(500, 560), {}, wxMOUSE_BTN_MIDDLE);
    EXPECT_NE(scene->position.x, offset.x);
    shoot("09-panned");

    // 6. Right clicks: on empty canvas the canvas menu (nothing to cut, no
    // parent group), on the filter the module menu for one module, with
    // Shift on the oscillator too the menu for two.
    {
        const wxPoint emptySpot(700, 600);
        Popup popup = rightClick(emptySpot, {60003, 60019});
        EXPECT_TRUE(popup.shown);
        EXPECT_EQ(popup.menu, canvas->getCanvasMenu());
        EXPECT_FALSE(popup.enabled[60003]);
        EXPECT_FALSE(popup.enabled[60019]);
        popup = rightClick(titleOf(filter), {60082, 60029, 60032});
        EXPECT_EQ(popup.menu, canvas->getModuleMenu());
        EXPECT_TRUE(popup.enabled[60082]);  // locate: one module
        EXPECT_FALSE(popup.enabled[60029]);  // no alignment
        EXPECT_TRUE(popup.enabled[60032]);   // re-init
        EXPECT_TRUE(bodyOf(filter)->selected);
        {
            wxUIActionSimulator sim;
            mouseMove(canvas, titleOf(blit));
            sim.KeyDown(WXK_SHIFT);
            pump(30);
            sim.MouseClick();
            pump(40);
            sim.KeyUp(WXK_SHIFT);
            pump(30);
        }
        popup = rightClick(titleOf(blit), {60082, 60029});
        EXPECT_TRUE(popup.enabled[60029]);
        EXPECT_FALSE(popup.enabled[60082]);
        EXPECT_EQ(scene->selectedBodyCount(), 2);
    }

    // 7. The oscillator and the filter grouped; Shift + double-click enters
    // the group, Tab leaves it.
    scene->deselectAll();
    bodyOf(blit)->setSelected(true);
    bodyOf(filter)->setSelected(true);
    std::vector<GLObject*> selection;
    GLObject::collectSelected(scene, selection);
    auto* grouping = new GroupSelectionCommand(shown(), selection, instance.get(), NodletRect{200, 100, 0, 0},
                                               [](NodletGroup*, GroupSettings& settings) {
                                                   settings.name = "Voice";
                                                   return true;
                                               });
    ASSERT_TRUE(history->submit(grouping));
    NodletGroup* voice = nullptr;
    for (const auto& [uid, module] : shown()->getChildMap())
        if (auto* group = dynamic_cast<NodletGroup*>(module))
            voice = group;
    ASSERT_NE(voice, nullptr);
    drawn();
    // A group's own items are on for it alone.
    {
        Popup popup = rightClick(titleOf(voice), {60015, 60018, 60037});
        EXPECT_EQ(popup.menu, canvas->getModuleMenu());
        EXPECT_TRUE(popup.enabled[60015]);
        EXPECT_TRUE(popup.enabled[60018]);
        EXPECT_TRUE(popup.enabled[60037]);
        popup = rightClick(titleOf(pan), {60015, 60037});
        EXPECT_FALSE(popup.enabled[60015]);
        EXPECT_FALSE(popup.enabled[60037]);
    }
    {
        wxUIActionSimulator sim;
        mouseMove(canvas, titleOf(voice));
        sim.KeyDown(WXK_SHIFT);
        pump(30);
        sim.MouseDblClick();
        pump(60);
        sim.KeyUp(WXK_SHIFT);
        pump(30);
    }
    ASSERT_TRUE(waitUntil([&] { return canvas->getCurrentGroup() == voice; }));
    shoot("10-inside-group");
    typeKey(WXK_TAB);
    ASSERT_TRUE(waitUntil([&] { return canvas->getCurrentGroup() == document->getRoot(); }));
    shoot("11-left-group");

    // 8. Every structural edit undone, then redone, through the history.
    const std::string end = patchText();
    int steps = 0;
    while (history->canUndo()) {
        ASSERT_TRUE(history->undo());
        ++steps;
    }
    EXPECT_EQ(steps, 13);  // 4 adds, link, bundle, insert and pull-out (2 each), group, in, out
    EXPECT_EQ(patchText(), empty);
    shoot("12-all-undone");
    while (history->canRedo())
        ASSERT_TRUE(history->redo());
    EXPECT_EQ(patchText(), end);
    canvas->setGroup(document->getRoot());
    shoot("13-all-redone");

    // 9. Saved, opened again and saved: the same bytes.
    const std::string first = folder / "walk.nodlet";
    const std::string second = folder / "walk-again.nodlet";
    ASSERT_TRUE(document->saveDocument(first, nullptr, true, true));
    ASSERT_TRUE(document->openDocument(first, nullptr));
    canvas->setGroup(document->getRoot());
    ASSERT_TRUE(document->saveDocument(second, nullptr, true, true));
    EXPECT_EQ(fileText(second), fileText(first));
    shoot("14-reopened");
}

} // namespace
} // namespace tarvik::test
