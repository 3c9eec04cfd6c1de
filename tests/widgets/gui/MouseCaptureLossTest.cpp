#include "support/ModuleBench.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/math/LFSRGUI.h"
#include "widgets/sequencers/GateTriggerSeqGUI.h"
#include "widgets/spectral/SpectralCanvas.h"
#include "widgets/spectral/SpectralGraphGUI.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/ContainedPanel.h"

#include "modules/generators/GateTrigger.h"
#include "modules/math/logic/LFSR.h"
#include "modules/spectral/graph/SpectralGraph.h"

#include <wx/dialog.h>

#include <functional>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

using MouseCaptureLossTest = GuiTest;

// The module windows whose canvases hold the mouse during a press: a modal
// dialog coming up meanwhile (a shortcut's question) takes the mouse, which
// the toolkit asserts on unless the canvas takes the loss; the canvas then
// no longer holds it, and the late release is harmless.
TEST_F(MouseCaptureLossTest, APressedCanvasLetsAModalDialogTakeTheMouse)
{
    const struct {
        const char* what;
        std::function<Nodlet*()> make;
        std::function<wxWindow*(ContainedGUI*)> canvasOf;
        wxPoint press;
    } cases[] = {
        {"shift register taps", [] { return new LFSR; }, [](ContainedGUI* p) -> wxWindow* { return dynamic_cast<LFSRGUI*>(p)->canvas(); },
         wxPoint(30, 15)},
        {"gate steps", [] { return new GateTriggerSequencer(32); },
         [](ContainedGUI* p) -> wxWindow* { return dynamic_cast<GateTriggerSeqGUI*>(p)->canvas(); }, wxPoint(30, 15)},
        {"spectral pen", [] { return new SpectralGraph(); },
         [](ContainedGUI* p) -> wxWindow* { return dynamic_cast<SpectralGraphGUI*>(p)->canvas(); }, wxPoint(200, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleBench bench(44100, 512);
        Nodlet& module = bench.load(c.make());
        module.showGUI(ModuleWindow::handleOf(frame));
        auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
        ASSERT_NE(window, nullptr);
        wxWindow* canvas = c.canvasOf(window->getPanel());
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(waitUntil([&] { return canvas->IsShownOnScreen(); }));
        mouseDown(canvas, c.press);
        mouseMove(canvas, c.press + wxPoint(20, 5));
        ASSERT_TRUE(canvas->HasCapture());
        wxDialog question(frame, wxID_ANY, "Save changes?");
        runModal(question, [&] { question.EndModal(wxID_CANCEL); });
        EXPECT_FALSE(canvas->HasCapture());
        mouseUp(canvas, c.press + wxPoint(40, 5));
        EXPECT_FALSE(canvas->HasCapture());
        module.hideGUI();
        pump(50);
    }
}

} // namespace
