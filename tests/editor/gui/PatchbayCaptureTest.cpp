#include "editor/gui/CanvasFrameTest.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "support/LogCapture.h"

#include <wx/dialog.h>

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// A press held on the canvas while a modal dialog comes up (the save
// question of a shortcut, a scan's summary): the dialog takes the mouse.
// The toolkit asserts unless the canvas takes that loss; the gesture must
// end where the mouse was, and the late release must not act again.
using PatchbayCaptureTest = CanvasFrameTest;

TEST_F(PatchbayCaptureTest, AModalDialogDuringAPressEndsTheGestureWhereTheMouseWas)
{
    LogCapture quiet;
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);
    const wxPoint bodyAt(int(300 / scale), int(250 / scale));
    ASSERT_TRUE(drops->OnDropText(bodyAt.x, bodyAt.y, "com.tarvik.Gain"));
    ASSERT_EQ(root()->getChildMap().size(), 1u);
    Nodlet* gain = root()->getChildMap().begin()->second;
    ASSERT_EQ(bodies().size(), 1u);
    const Body* body = bodies()[0];
    const int drawn = canvas->framesDrawn() + 1;
    canvas->requestRedraw();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= drawn; }));
    // The title bar of the body: a press there drags the module.
    const wxPoint title = windowPointOf(body->position.x + body->width / 2, body->position.y + body->height * 0.8);

    struct Case {
        const char* what;
        wxPoint press;
        bool moves;  // the module follows the drag
    };
    const Case cases[] = {{"band from empty canvas", wxPoint(int(800 / scale), int(550 / scale)), false},
                          {"module dragged", title, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float x0 = gain->getGeometry(0).x, y0 = gain->getGeometry(0).y;
        mouseDown(canvas, c.press);
        ASSERT_TRUE(canvas->HasCapture());
        for (int step = 1; step <= 5; ++step)
            mouseMove(canvas, c.press + wxPoint(5 * step, 5 * step));
        const int during = canvas->getScene()->gestureMode;
        EXPECT_TRUE(during == Scene::RubberBand || during == Scene::MovingSelection) << during;

        wxDialog question(frame, wxID_ANY, "Save changes?");
        runModal(question, [&] { question.EndModal(wxID_CANCEL); });
        EXPECT_FALSE(canvas->HasCapture());
        const int after = canvas->getScene()->gestureMode;
        EXPECT_NE(after, Scene::RubberBand);
        EXPECT_NE(after, Scene::MovingSelection);
        const float x1 = gain->getGeometry(0).x, y1 = gain->getGeometry(0).y;
        if (c.moves)
            EXPECT_GT(x1 - x0, 10.0f);
        else
            EXPECT_TRUE(x1 == x0 && y1 == y0);
        const int selected = canvas->getScene()->selectedBodyCount();

        // The release the user makes afterwards, further on, changes nothing.
        mouseUp(canvas, c.press + wxPoint(60, 60));
        EXPECT_EQ(gain->getGeometry(0).x, x1);
        EXPECT_EQ(gain->getGeometry(0).y, y1);
        EXPECT_EQ(canvas->getScene()->selectedBodyCount(), selected);
    }
}

} // namespace
} // namespace tarvik::test
