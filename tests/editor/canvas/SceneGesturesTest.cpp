/*
 * Drives a scene with made-up mouse and key events and checks the selection, the view, the links
 * and the undo history that result. Helpers turn canvas points into window pixels and build the
 * events, and a drag is a press, two moves and a release. Tests place a body for each module they
 * need, then read gestureMode to see which gesture the scene believes it is in. Edits go through
 * the command history, so its size tells how many commands a gesture submitted, and undo has to
 * bring back both links and bodies.
 */
#include "editor/canvas/Connector.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "util/Plog2.h"

#include <cmath>

namespace tarvik::test {
namespace {

// A ready scene without OpenGL, 800 x 600 pixels: the window pixel (px, py)
// is the canvas point (px - 400, 300 - py) at zoom 1 and no offset.
class SceneGesturesTest : public CommandFixture {
protected:
    // Bits that can be combined; mouse() tests each one separately.
    enum Mods { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };

    void SetUp() override
    {
        CommandFixture::SetUp();
        scene = canvas->scene.get();
        scene->readyWithoutGL(800, 600);
    }
    // The body starts at the module's stored position, which is its lower left corner, and
    // measures 100 by 20 units. Its scene must already be ready.
    Body* place(Nodlet* module)
    {
        const NodletRect at = module->getGeometry(0);
        return Body::create(scene, module, {at.x, at.y, 0.0f}, 100.0, 20.0);
    }
    // An inner group standing for a module with the given sample pins.
    NodletGroup* pinsModule(uint32_t in, uint32_t out, float x, float y)
    {
        NodletGroup* group = makeInner(x, y);
        // Swallows what setChannels may log, so the test output stays readable.
        LogCapture quiet;
        group->setChannels(in, out, 0, 0, 0, 0, 0, 0, 0, 0);
        return group;
    }
    // Searches the body's direct children and gives null when there is no such pin, so tests
    // assert the result before they rely on it.
    static Connector* pin(Body* body, int32_t direction, int32_t index)
    {
        for (GLObject* child : body->getChildren())
            if (auto* p = dynamic_cast<Connector*>(child); p && p->direction == direction && p->index == index)
                return p;
        return nullptr;
    }
    // Window pixel of a canvas point.
    static wxPoint window(double x, double y) { return {int(std::lround(x + 400)), int(std::lround(300 - y))}; }
    static wxPoint centre(const Body* b) { return window(b->position.x + b->width / 2, b->position.y + b->height / 2); }
    static wxPoint centre(const Connector* p) { return window(p->position.x + p->width / 2, p->position.y + p->height / 2); }

    // The left and middle flags say which button is held during the event, not which one caused
    // it. That is why press and dragTo set left, while release leaves it false.
    static wxMouseEvent mouse(wxEventType type, wxPoint at, int mods = None, bool left = false, bool middle = false)
    {
        wxMouseEvent event(type);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_shiftDown = (mods & Shift) != 0;
        event.m_controlDown = (mods & Ctrl) != 0;
        event.m_altDown = (mods & Alt) != 0;
        event.m_leftDown = left;
        event.m_middleDown = middle;
        return event;
    }
    void press(wxPoint at, int mods = None) { scene->onMouse(mouse(wxEVT_LEFT_DOWN, at, mods, true)); }
    void release(wxPoint at, int mods = None) { scene->onMouse(mouse(wxEVT_LEFT_UP, at, mods)); }
    void dragTo(wxPoint at, int mods = None) { scene->onDrag(mouse(wxEVT_MOTION, at, mods, true)); }
    void drag(wxPoint from, wxPoint to, int mods = None)
    {
        press(from, mods);
        // The halfway move gives the scene more than one motion event, so a gesture that works in
        // steps is exercised too.
        dragTo({(from.x + to.x) / 2, (from.y + to.y) / 2}, mods);
        dragTo(to, mods);
        release(to, mods);
    }
    std::vector<GLObject*> selected()
    {
        std::vector<GLObject*> out;
        GLObject::collectSelected(scene, out);
        // Cables and pins can be selected as well; dropping them lets tests compare against bodies
        // alone.
        std::erase_if(out, [](GLObject* o) { return dynamic_cast<Body*>(o) == nullptr; });
        return out;
    }
    std::string lastCommand() const
    {
        const wxCommand* command = history->processor().GetCurrentCommand();
        // There is no current command while nothing has been submitted, hence the null check. The
        // string copies the text before the temporary UTF-8 buffer goes away.
        return command ? std::string(command->GetName().utf8_str()) : "";
    }

    // Borrowed from the canvas, which owns it; set in SetUp.
    Scene* scene = nullptr;
};

TEST_F(SceneGesturesTest, ClicksSelectToggleAndKeepASelectionForDragging)
{
    Body* a = place(make("com.tarvik.Gain", root, -300.0f, 100.0f));
    Body* b = place(make("com.tarvik.Gain", root, -100.0f, 100.0f));
    Body* c = place(make("com.tarvik.Gain", root, 100.0f, 100.0f));
    press(centre(a));
    release(centre(a));
    press(centre(b), Shift);
    release(centre(b), Shift);
    EXPECT_EQ(selected(), (std::vector<GLObject*>{a, b}));
    // A plain click on a selected body keeps the selection.
    press(centre(a));
    release(centre(a));
    EXPECT_EQ(selected().size(), 2u);
    // Ctrl (Command) toggles like Shift.
    press(centre(a), Ctrl);
    release(centre(a), Ctrl);
    EXPECT_EQ(selected(), (std::vector<GLObject*>{b}));
    // A plain click on an unselected body makes it the only selection.
    press(centre(c));
    release(centre(c));
    EXPECT_EQ(selected(), (std::vector<GLObject*>{c}));
    // The mode stays at ObjectPressed after the release and returns to Idle with the press on
    // empty canvas further down.
    EXPECT_EQ(scene->gestureMode, Scene::ObjectPressed);

    // Dragging the selection moves the body and the module's stored place.
    const Vec3f before = c->position;
    // Twenty pixels up in the window are twenty units more on the canvas's y axis.
    drag(centre(c), {centre(c).x + 30, centre(c).y - 20});
    EXPECT_FLOAT_EQ(c->position.x, before.x + 30);
    EXPECT_FLOAT_EQ(c->position.y, before.y + 20);
    EXPECT_FLOAT_EQ(c->module->getGeometry(0).x, before.x + 30);
    EXPECT_EQ(history->size(), 0u);  // moving is no editing command

    // A press on empty canvas clears the selection.
    press({780, 580});
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(scene->gestureMode, Scene::Idle);
}

TEST_F(SceneGesturesTest, BandsAddToTheSelectionAndTogglePansInstead)
{
    Body* a = place(make("com.tarvik.Gain", root, -300.0f, 100.0f));
    Body* b = place(make("com.tarvik.Gain", root, -100.0f, 100.0f));
    Body* c = place(make("com.tarvik.Gain", root, 100.0f, -200.0f));
    // The band spans x -350 to 50 and y 50 to 150. It takes in a and b, which lie at y 100 to 120,
    // and misses c at y -200.
    drag(window(-350, 150), window(50, 50));
    EXPECT_EQ(selected(), (std::vector<GLObject*>{a, b}));
    EXPECT_EQ(scene->gestureMode, Scene::ObjectPressed);
    // A band over nothing: Shift keeps the selection, a plain one clears it.
    press({780, 10});
    ASSERT_EQ(scene->gestureMode, Scene::Idle);
    drag({780, 10}, {790, 20});
    EXPECT_TRUE(selected().empty());
    press(centre(c));
    release(centre(c));
    // The mode is set by hand so that the next motion opens a band without a press: a plain press
    // on empty canvas would already have cleared the selection that Shift is meant to keep.
    scene->gestureMode = Scene::Idle;
    scene->onDrag(mouse(wxEVT_MOTION, {790, 20}, None, true));
    ASSERT_EQ(scene->gestureMode, Scene::RubberBand);
    release({795, 25}, Shift);
    EXPECT_EQ(selected(), (std::vector<GLObject*>{c}));
    EXPECT_EQ(scene->gestureMode, Scene::Idle);

    // Shift-drag and middle-drag on empty canvas pan by the pixel difference.
    press({700, 500}, Shift);
    dragTo({710, 490}, Shift);
    EXPECT_FLOAT_EQ(scene->position.x, 10.0f);
    EXPECT_FLOAT_EQ(scene->position.y, 10.0f);
    release({710, 490}, Shift);
    scene->onMouse(mouse(wxEVT_MIDDLE_DOWN, {700, 500}, None, false, true));
    // Ten pixels to the left cancel the earlier pan in x, while y keeps its 10. The y check after
    // the double-click is therefore the one that shows the view going home.
    scene->onDrag(mouse(wxEVT_MOTION, {690, 500}, None, false, true));
    EXPECT_FLOAT_EQ(scene->position.x, 0.0f);
    // A middle double-click goes home.
    root->zoom = 2.0;
    scene->onMouse(mouse(wxEVT_MIDDLE_DCLICK, {5, 5}));
    EXPECT_FLOAT_EQ(scene->position.y, 0.0f);
    EXPECT_DOUBLE_EQ(root->zoom, 1.0);
}

TEST_F(SceneGesturesTest, KeysPanZoomWithAFloorAndGoHome)
{
    // The rows build on each other: each starts from the position and zoom the row before left.
    // Key 314 moves x to 5 and 316 brings it back to 0. With bit 1 set, 315 and 317 zoom by 0.1
    // instead of panning, and 314 is not handled at all.
    struct Step {
        int bits;
        int key;
        bool handled;
        double zoom;
        float x, y;
    } steps[] = {
        {0, 314, true, 1.0, 5, 0},     {0, 316, true, 1.0, 0, 0},    {1, 314, false, 1.0, 0, 0},
        {0, 315, true, 1.0, 0, -5},    {0, 317, true, 1.0, 0, 0},    {1, 315, true, 1.1, 0, 0},
        {0, 367, true, 1.0, 0, 0},     {0, 366, true, 1.1, 0, 0},    {1, 317, true, 1.0, 0, 0},
        {0, 65, false, 1.0, 0, 0},     {0, 1234, false, 1.0, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(scene->onKeyDown(s.bits, s.key), s.handled) << s.key;
        // Steps of 0.1 have no exact binary form, so the zoom is compared with a tolerance.
        EXPECT_NEAR(root->zoom, s.zoom, 1e-9) << s.key;
        EXPECT_FLOAT_EQ(scene->position.x, s.x) << s.key;
        EXPECT_FLOAT_EQ(scene->position.y, s.y) << s.key;
    }
    root->zoom = 0.3;
    scene->zoomChanged = false;
    EXPECT_TRUE(scene->onKeyDown(0, 367));
    // One step down from 0.3 would give 0.2, and the floor lifts it to 0.25.
    EXPECT_DOUBLE_EQ(root->zoom, 0.25);
    scene->zoomChanged = false;
    // At the floor the key is still handled and still sets zoomChanged, although the value stays
    // the same.
    EXPECT_TRUE(scene->onKeyDown(0, 367));
    EXPECT_DOUBLE_EQ(root->zoom, 0.25);
    EXPECT_TRUE(scene->zoomChanged);
    EXPECT_TRUE(scene->onKeyDown(0, 366));
    EXPECT_NEAR(root->zoom, 0.35, 1e-9);

    // Pans x to 5 first, so that going home has something to undo. The zoom returns from 0.35 to 1
    // as well, but this path leaves zoomChanged false.
    scene->onKeyDown(0, 314);
    scene->zoomChanged = false;
    EXPECT_TRUE(scene->onKeyDown(0, 313));
    EXPECT_FLOAT_EQ(scene->position.x, 0.0f);
    EXPECT_DOUBLE_EQ(root->zoom, 1.0);
    EXPECT_FALSE(scene->zoomChanged);

    // The wheel: rotation / delta truncated, a zero delta steps nothing.
    EXPECT_DOUBLE_EQ(Patchbay::wheelStep(120, 120), 0.1);
    EXPECT_DOUBLE_EQ(Patchbay::wheelStep(-240, 120), -0.2);
    EXPECT_DOUBLE_EQ(Patchbay::wheelStep(60, 120), 0.0);
    EXPECT_DOUBLE_EQ(Patchbay::wheelStep(120, 0), 0.0);

    EXPECT_DOUBLE_EQ(Plog2(8.0), 3.0);
    EXPECT_DOUBLE_EQ(Plog2(1.0), 0.0);
    // The logarithm follows IEEE rules rather than failing: zero gives an infinity and a negative
    // number gives NaN.
    EXPECT_TRUE(std::isinf(Plog2(0.0)));
    EXPECT_TRUE(std::isnan(Plog2(-1.0)));
}

TEST_F(SceneGesturesTest, DeleteSelectAllEscapeAndFindByName)
{
    Nodlet* osc = make("com.tarvik.Gain", root, -300.0f, 100.0f);
    osc->setInstanceName("lead osc");
    Nodlet* other = make("com.tarvik.Gain", root, -100.0f, 100.0f);
    other->setInstanceName("LEAD");
    NodletGroup* inner = makeInner(100.0f, 100.0f);
    inner->setInstanceName("Voices");
    // A group inside the group puts the module "deep lead" two levels below the root, so a name
    // search has to descend through both.
    auto* middle = new NodletGroup(inner);
    middle->init(instance.get(), inner->getDSPInfo());
    inner->addNodlet(middle);
    make("com.tarvik.Gain", middle, 0.0f, 0.0f)->setInstanceName("deep lead");
    Body* a = place(osc);
    Body* b = place(other);
    Body* g = place(inner);

    scene->selectByName("lead");
    // The match respects case and accepts part of a name: "lead osc" matches and "LEAD" does not.
    // The group is selected for the module nested inside it, not for its own name "Voices".
    EXPECT_EQ(selected(), (std::vector<GLObject*>{a, g}));
    scene->selectByName("");
    EXPECT_EQ(selected().size(), 3u);
    scene->selectByName("nothing");
    EXPECT_TRUE(selected().empty());

    // With nothing selected there is nothing to delete, so the key counts as not handled.
    EXPECT_FALSE(scene->onKeyDown(0, 127));
    EXPECT_TRUE(scene->onKeyDown(8, 97));
    EXPECT_EQ(selected().size(), 3u);
    EXPECT_TRUE(scene->onKeyDown(0, 27));
    EXPECT_TRUE(selected().empty());

    b->setSelected(true);
    a->setSelected(true);
    // Set by hand to show that deleting resets the gesture, which would otherwise still refer to a
    // pressed body.
    scene->gestureMode = Scene::ObjectPressed;
    EXPECT_TRUE(scene->onKeyDown(0, 8));
    EXPECT_EQ(lastCommand(), "Delete Selection");
    // Both bodies go in a single command, so one undo restores them together.
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(scene->gestureMode, Scene::Idle);
    EXPECT_EQ(bodies(), 1u);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(bodies(), 3u);
    // Tab leaves an inner group only.
    EXPECT_TRUE(scene->onKeyDown(0, 9));
    // The undone deletion still counts as an entry, so a size of 1 means that Tab submitted
    // nothing.
    EXPECT_EQ(history->size(), 1u);
}

TEST_F(SceneGesturesTest, AHoverMarkNeverOutlivesTheSceneTrackingIt)
{
    Body* kept = place(make("com.tarvik.Gain", root, -300.0f, 100.0f));
    Body* deleted = place(make("com.tarvik.Gain", root, -100.0f, 100.0f));
    const wxPoint empty{780, 580};
    // A motion event with no button held, passed to onHover rather than onDrag.
    auto hoverOver = [&](wxPoint at) { scene->onHover(mouse(wxEVT_MOTION, at)); };

    // The pointer rests on one body while an edit takes another out and
    // puts it back: the resting body is drawn plain again, and no later
    // pass over empty canvas leaves it marked.
    hoverOver(centre(kept));
    ASSERT_TRUE(kept->hovered);
    deleted->setSelected(true);
    ASSERT_TRUE(scene->onKeyDown(0, 127));
    EXPECT_FALSE(kept->hovered);
    ASSERT_TRUE(history->undo());
    // Another redo and undo take the body out and put it back once more, so the mark is checked
    // after repeated removals.
    ASSERT_TRUE(history->redo());
    ASSERT_TRUE(history->undo());
    hoverOver(empty);
    EXPECT_FALSE(kept->hovered);
    EXPECT_EQ(scene->hoveredObject, nullptr);

    // What a press acts on: the top hit under the pointer, a body over its
    // title, nothing on empty canvas whatever still wears a mark.
    kept->setHover(true);
    EXPECT_EQ(scene->topHitAt(mouse(wxEVT_RIGHT_DOWN, empty)), nullptr);
    EXPECT_EQ(scene->topHitAt(mouse(wxEVT_RIGHT_DOWN, centre(kept))), kept);
    Connector* out = pin(kept, 1, 0);
    ASSERT_NE(out, nullptr);
    // The pin is a child of the body, and a hit on it gives the pin itself rather than its parent.
    EXPECT_EQ(scene->topHitAt(mouse(wxEVT_RIGHT_DOWN, centre(out))), out);
}

TEST_F(SceneGesturesTest, RubberCablesLinkCompatiblePinsInOneStep)
{
    Body* a = place(make("com.tarvik.Gain", root, -300.0f, 0.0f));
    Body* b = place(make("com.tarvik.Gain", root, 0.0f, 100.0f));
    Connector* out = pin(a, 1, 0);
    Connector* in = pin(b, 0, 0);
    ASSERT_TRUE(out && in);
    // Releases that make nothing: the same pin, another output, empty canvas.
    drag(centre(out), centre(out));
    drag(centre(out), centre(pin(b, 1, 0)));
    drag(centre(out), {790, 590});
    EXPECT_EQ(history->size(), 0u);
    EXPECT_TRUE(scene->pressedPins.empty());

    press(centre(out));
    EXPECT_EQ(scene->gestureMode, Scene::DraggingCable);
    dragTo(centre(in));
    // The drag distance is kept in window pixels, measured from the press.
    EXPECT_EQ(scene->dragX, centre(in).x - centre(out).x);
    release(centre(in));
    EXPECT_EQ(scene->gestureMode, Scene::Idle);
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(lastCommand(), "Multi-Link nodlets");
    EXPECT_EQ(root->getLinks(), (std::vector<Link>{link(a->module, 0, b->module, 0)}));
    EXPECT_EQ(cables(), 1u);
    // The same link again submits nothing.
    drag(centre(out), centre(in));
    EXPECT_EQ(history->size(), 1u);

    // Grabbing the input end of the selected cable unlinks it and goes on
    // as a rubber cable from the output; dropping it on a's own input is
    // refused (same body), on b's input again links anew.
    Cable* cable = scene->findCable(link(a->module, 0, b->module, 0));
    ASSERT_NE(cable, nullptr);
    cable->setSelected(true);
    // The press alone changes no link; the move after it submits the unlink command.
    press(centre(in));
    EXPECT_EQ(scene->gestureMode, Scene::CableGrabbed);
    dragTo({centre(in).x + 20, centre(in).y});
    EXPECT_EQ(scene->gestureMode, Scene::DraggingCable);
    EXPECT_EQ(lastCommand(), "Multi-Unlink nodlets");
    EXPECT_TRUE(root->getLinks().empty());
    // The grabbed input end is replaced by the output at the other end, and the press point moves
    // there too, so that the rubber cable is drawn from the output.
    EXPECT_EQ(scene->pressedPins, (std::vector<Connector*>{out}));
    EXPECT_EQ(scene->pressX, centre(out).x);
    dragTo(centre(in));
    release(centre(in));
    EXPECT_EQ(root->getLinks().size(), 1u);
    // Three commands by now: link, unlink and link again. Undoing the last two restores the first
    // link.
    EXPECT_EQ(history->size(), 3u);
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(cables(), 1u);
}

TEST_F(SceneGesturesTest, AToggleReleaseLinksAChannelBundle)
{
    NodletGroup* eight = pinsModule(0, 8, -300.0f, 0.0f);
    NodletGroup* four = pinsModule(4, 0, 0.0f, 150.0f);
    Body* from = place(eight);
    Body* to = place(four);
    ASSERT_TRUE(pin(from, 1, 2) && pin(to, 0, 0));
    {
        LogCapture quiet;
        // Shift held from a pin starts a cable, not a pan. From output 2 there are six outputs
        // left for four inputs, so four links are made: 2 to 0, up to 5 to 3.
        drag(centre(pin(from, 1, 2)), centre(pin(to, 0, 0)), Shift);
    }
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(lastCommand(), "Multi-Link nodlets");
    EXPECT_EQ(root->getLinks(), (std::vector<Link>{link(eight, 2, four, 0), link(eight, 3, four, 1),
                                                   link(eight, 4, four, 2), link(eight, 5, four, 3)}));
    // All linked already: no command.
    drag(centre(pin(from, 1, 2)), centre(pin(to, 0, 0)), Shift);
    // Still the one command from the first drag, since no missing link was left to make.
    EXPECT_EQ(history->size(), 1u);
}

TEST_F(SceneGesturesTest, AltDragInsertsAModuleIntoACableAndPullsItOut)
{
    Body* a = place(make("com.tarvik.Gain", root, -300.0f, 0.0f));
    Body* b = place(make("com.tarvik.Gain", root, 200.0f, 0.0f));
    Body* m = place(make("com.tarvik.Gain", root, -100.0f, 200.0f));
    // The starting link is made through the history, so it counts as the first command in the
    // sizes checked below.
    ASSERT_TRUE(history->submit(new LinkNodletsBundleCommand(root, {link(a->module, 0, b->module, 0)}, instance.get())));
    Cable* cable = scene->findCable(link(a->module, 0, b->module, 0));
    ASSERT_NE(cable, nullptr);
    // Move m so that its output pin lies on the cable's middle.
    Cable::ControlPoints points{};
    ASSERT_TRUE(cable->controlPoints(points));
    // Half way along the curve, well away from the pins at both ends.
    const Vec3f onCable = Cable::pointAt(points, 0.5f);
    Connector* out = pin(m, 1, 0);
    const wxPoint grip = centre(m);
    // The offset from m's output pin to the curve is added to the grip point, so the pin and not
    // the body's centre lands on the cable. The y part is subtracted because window pixels count
    // downwards.
    const wxPoint target{grip.x + int(std::lround(onCable.x - (out->position.x + out->width / 2))),
                         grip.y - int(std::lround(onCable.y - (out->position.y + out->height / 2)))};
    // The press has no Alt; the moves and the release carry it.
    press(grip);
    dragTo({(grip.x + target.x) / 2, (grip.y + target.y) / 2}, Alt);
    dragTo(target, Alt);
    // Each step searches where the pins were before it moves them.
    dragTo(target, Alt);
    // The cable is found as a candidate during the drag and marked as hovered, but it is not cut
    // before the release.
    EXPECT_EQ(scene->insertCandidates, (std::vector<Cable*>{cable}));
    EXPECT_TRUE(cable->hovered);
    {
        LogCapture quiet;
        release(target, Alt);
    }
    // The release adds two commands to the first one: unlink a from b, then link both through m.
    EXPECT_EQ(history->size(), 3u);
    const std::vector<Link> through{link(a->module, 0, m->module, 0), link(m->module, 0, b->module, 0)};
    EXPECT_EQ(root->getLinks(), through);

    // Pulling it out again: one Alt step unlinks both and joins a to b.
    press(centre(m));
    dragTo({centre(m).x + 5, centre(m).y - 80}, Alt);
    EXPECT_EQ(root->getLinks(), (std::vector<Link>{link(a->module, 0, b->module, 0)}));
    // The pull-out again takes two commands, an unlink and a link, and both happen during the
    // move, before the release.
    EXPECT_EQ(history->size(), 5u);
    release({centre(m).x, centre(m).y});
    // Undo of the pull-out's link takes away only the link it made.
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    std::vector<Link> back = root->getLinks();
    ASSERT_EQ(back.size(), 2u);
    // Undo brings back both links, but their order in the list is not guaranteed, so either one is
    // accepted.
    EXPECT_TRUE(back == through || back == (std::vector<Link>{through[1], through[0]}));
}

TEST_F(SceneGesturesTest, PullingOutNeverMakesALinkThatExists)
{
    Body* a = place(make("com.tarvik.Gain", root, -300.0f, 0.0f));
    Body* b = place(make("com.tarvik.Gain", root, 200.0f, 0.0f));
    Body* m = place(make("com.tarvik.Gain", root, -100.0f, 200.0f));
    // a already feeds b directly, alongside the path through m. Joining a to b after the pull-out
    // would make this link a second time.
    const Link direct = link(a->module, 0, b->module, 0);
    ASSERT_TRUE(history->submit(new LinkNodletsBundleCommand(
        root, {direct, link(a->module, 0, m->module, 0), link(m->module, 0, b->module, 0)}, instance.get())));
    press(centre(m));
    dragTo({centre(m).x + 5, centre(m).y - 5}, Alt);
    release({centre(m).x + 5, centre(m).y - 5});
    EXPECT_EQ(root->getLinks(), (std::vector<Link>{direct}));
    // The unlink is the last command, so no link command followed it, and a single undo restores
    // all three links.
    EXPECT_EQ(lastCommand(), "Multi-Unlink nodlets");
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks().size(), 3u);
}

TEST_F(SceneGesturesTest, TheOverviewTakesClicksAndGuardsATinyFrame)
{
    Body* a = place(make("com.tarvik.Gain", root, -40.0f, -10.0f));
    // The frame holds two opposite corners, x and y of the lower left and then of the upper right,
    // in canvas units.
    scene->radarFrame[0] = -60.0, scene->radarFrame[1] = -20.0;
    scene->radarFrame[2] = 60.0, scene->radarFrame[3] = 20.0;
    // The body's centre is (10, 0), inside the frame. The frame gets the click before the body
    // does, so nothing is selected; the point lies 10 units right of the frame's middle, so the
    // view moves in x.
    press(centre(a));
    EXPECT_TRUE(selected().empty());
    EXPECT_NE(scene->position.x, 0.0f);
    // A frame under one unit wide: nothing moves, nothing breaks.
    scene->position = {};
    scene->radarFrame[0] = 10.0, scene->radarFrame[1] = 10.0;
    scene->radarFrame[2] = 10.5, scene->radarFrame[3] = 10.5;
    // Rounding to whole pixels turns (10.2, 10.2) into the canvas point (10, 10), which is exactly
    // the corner of the frame.
    press(window(10.2, 10.2));
    EXPECT_FLOAT_EQ(scene->position.x, 0.0f);
    EXPECT_FLOAT_EQ(scene->position.y, 0.0f);
}

} // namespace
} // namespace tarvik::test
