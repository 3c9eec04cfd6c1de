/*
 * Passes window events to a stack of layers and repaints when they ask for it. Most input handlers
 * run a call through layers.deliver, and its result goes to finish(), which refreshes the window.
 * The bottom 16 rows belong to the scroll bar: layersChanged() sets it from the layers' extent,
 * and onScroll() hands its thumb position back to them. The layer in turn calls the view for mouse
 * capture, the status text and the point store. The frame finds the view through its view pointer,
 * which the constructor sets and the destructor clears.
 */
#include "widgets/curves/CurveView.h"

#include "widgets/curves/CurveViewFrame.h"
#include "widgets/curves/TLLayerGraph.h"
#include "widgets/timeline/TLLayer.h"

#include <wx/dcbuffer.h>
#include <wx/scrolbar.h>

#include <cstdio>

namespace tarvik {

namespace {
constexpr int ScrollBarId = 1020;
// TLLayerGraph::mouseMovedTo takes a motion for a drag only when bits 2 and 16 are both in its
// state. A motion with the left button held sends 32 + 16 + 2 = 50 and has them; a press sends 2
// and does not.
constexpr std::uint32_t StateReleased = 1;
constexpr std::uint32_t StatePressed = 2;
constexpr std::uint32_t StateAnyButton = 16;
constexpr std::uint32_t StateMoved = 32;

std::uint8_t modifiersOf(const wxKeyboardState& event)
{
    std::uint8_t bits = 0;
    if (event.AltDown())
        bits |= TLLayer::Option;
    if (event.ShiftDown())
        bits |= TLLayer::Shift;
    // On macOS ControlDown() reports the Command key, so the raw call is needed to tell the real
    // Control key from it.
    if (event.RawControlDown())
        bits |= TLLayer::Control;
    if (event.MetaDown())
        bits |= TLLayer::Command;
    return bits;
}
} // namespace

CurveView::CurveView(CurveViewFrame* owningFrame, CurveDB& pointStore, std::function<void()> onDestroyed)
    : wxWindow(owningFrame, wxID_ANY, wxPoint(0, 0), owningFrame->GetClientSize(), wxWANTS_CHARS, "panel"),
      store(pointStore), frame(owningFrame), destroyed(std::move(onDestroyed))
{
    // wxAutoBufferedPaintDC requires this background style; it also stops the system from erasing
    // the window before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    // The layer's constructor calls back into getPoints(), which reads store, so store must be set
    // by then. The raw pointer is taken before the move because layers owns the object afterwards.
    auto layer = std::make_unique<TLLayerGraph>(*this);
    graph = layer.get();
    layers.add(std::move(layer));
    scrollBar = new wxScrollBar(this, ScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL, wxDefaultValidator,
                                "scrollBar");
    wxSize client = GetClientSize();
    layers.setAreaSize(client.x, client.y - 16);
    frame->view = this;

    Bind(wxEVT_PAINT, &CurveView::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CurveView::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CurveView::onLeftUp, this);
    Bind(wxEVT_MOTION, &CurveView::onMotion, this);
    Bind(wxEVT_LEFT_DCLICK, &CurveView::onLeftDClick, this);
    Bind(wxEVT_MOUSEWHEEL, &CurveView::onMouseWheel, this);
    Bind(wxEVT_LEAVE_WINDOW, &CurveView::onLeave, this);
    Bind(wxEVT_KEY_DOWN, &CurveView::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &CurveView::onKeyUp, this);
    Bind(wxEVT_SIZE, &CurveView::onSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CurveView::onCaptureLost, this);
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        scrollBar->Bind(type, &CurveView::onScroll, this);
    // Lays out the bar and the layers for the first time; onSize reads the client size itself and
    // ignores the event.
    wxSizeEvent size(client);
    onSize(size);
}

CurveView::~CurveView()
{
    // The toolkit does not allow a window to be destroyed while it still holds the mouse capture,
    // as it would when closed in the middle of a drag.
    if (HasCapture())
        ReleaseMouse();
    if (frame && frame->view == this)
        frame->view = nullptr;
    if (destroyed)
        destroyed();
}

void CurveView::finish(bool refresh)
{
    if (refresh)
        Refresh(false);
}

void CurveView::layersChanged()
{
    TimelineScrollBar bar;
    // On false the bar keeps its present settings; bar is used only after true.
    if (!layers.layersChanged(scrollBar->GetThumbPosition(), bar))
        return;
    scrollBar->SetScrollbar(bar.position, bar.thumbSize, bar.range, bar.pageSize, true);
}

void CurveView::captureMouse()
{
    // A second capture by the same window is an error in the toolkit, and each capture needs its
    // own release. The test keeps the two balanced when a press comes without a release before it.
    if (!HasCapture())
        CaptureMouse();
}

void CurveView::releaseMouse()
{
    if (HasCapture())
        ReleaseMouse();
}

void CurveView::setCursor(const wxCursor& cursor)
{
    SetCursor(cursor);
}

void CurveView::showPosition(double x, double y)
{
    char text[64];
    std::snprintf(text, sizeof text, "x: %f y: %f", x, y);
    // Cuts the text to 30 characters. "x: 0.500000 y: 0.250000" has 23, so the cut lands behind
    // its end and changes nothing.
    text[30] = '\0';
    // A paint that arrives while the status line is being set finds this flag and draws no layers.
    settingStatus = true;
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(text, 0);
    settingStatus = false;
}

void CurveView::OnIdle(double elapsedMs)
{
    // Layers are ticked once more than 50 ms have gathered: with calls 20 ms apart the sum goes
    // 20, 40, 60, so the third call delivers and the sum starts again at 0.
    idleElapsed += elapsedMs;
    if (idleElapsed <= 50)
        return;
    idleElapsed = 0;
    finish(layers.deliver([&](TLLayer& l) { l.idle(elapsedMs); }));
}

void CurveView::onPaint(wxPaintEvent&)
{
    // A paint handler has to create its paint DC even when it draws nothing, so this comes before
    // the early return.
    wxAutoBufferedPaintDC dc(this);
    if (settingStatus)
        return;
    PrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    for (const auto& layer : layers.layers())
        layer->draw(dc, 0, 0, layers.areaWidth(), layers.areaHeight(), layers.scrollOffset(), 0);
}

void CurveView::onLeftDown(wxMouseEvent& event)
{
    std::uint8_t m = modifiersOf(event);
    // The modifiers are set before the press is delivered, because the layer reads them to choose
    // between selecting one point and toggling it.
    bool refresh = layers.deliver([&](TLLayer& l) {
        l.setModifiers(m);
        l.mouseDown(event.GetX(), event.GetY());
    });
    for (const auto& layer : layers.layers())
        layer->setState(StatePressed);
    finish(refresh);
    // Without the focus, Delete and the zoom keys would not reach this window after a click.
    SetFocus();
}

void CurveView::release(wxMouseEvent& event)
{
    std::uint8_t m = modifiersOf(event);
    bool refresh = layers.deliver([&](TLLayer& l) { l.mouseUp(event.GetX(), event.GetY()); });
    for (const auto& layer : layers.layers()) {
        layer->setModifiers(m);
        layer->setState(StateReleased);
    }
    finish(refresh);
}

void CurveView::onLeftUp(wxMouseEvent& event)
{
    release(event);
    SetFocus();
}

void CurveView::onLeave(wxMouseEvent& event)
{
    // A drag that leaves the window ends here as if the button had been released; without a
    // capture there is no drag to end.
    if (HasCapture())
        release(event);
}

// The toolkit demands a handler for this event from a window that captures the mouse, and raises
// an assertion without one.
void CurveView::onCaptureLost(wxMouseCaptureLostEvent&) {}

void CurveView::onMotion(wxMouseEvent& event)
{
    // The motion is delivered before the new state is set, so a layer judges it by the state that
    // an earlier event left.
    bool refresh = layers.deliver([&](TLLayer& l) { l.mouseMovedTo(event.GetX(), event.GetY()); });
    std::uint32_t state = StateMoved;
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY))
        state |= StateAnyButton;
    if (event.LeftIsDown())
        state |= StatePressed;
    for (const auto& layer : layers.layers())
        layer->setState(state);
    finish(refresh);
}

void CurveView::onLeftDClick(wxMouseEvent& event)
{
    finish(layers.deliver([&](TLLayer& l) { l.mouseDoubleClick(event.GetX(), event.GetY()); }));
}

void CurveView::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.GetWheelDelta() == 0)
        return;
    // Integer division counts whole notches, and only the sign is used below: a rotation of 120
    // with a delta of 120 gives one step, a rotation of 60 gives zero and does nothing.
    double steps = (event.GetWheelRotation() / event.GetWheelDelta()) * 0.1;
    finish(layers.deliver([&](TLLayer& l) {
        if (steps > 0)
            l.wheelUp(event.GetX(), event.GetY());
        else if (steps < 0)
            l.wheelDown(event.GetX(), event.GetY());
    }));
}

void CurveView::deliverKey(wxKeyEvent& event, bool down)
{
    long code = event.GetKeyCode();
    finish(layers.deliver([&](TLLayer& l) {
        if (down)
            l.keyDown(code);
        else
            l.keyUp(code);
    }));
}

void CurveView::onKeyDown(wxKeyEvent& event)
{
    deliverKey(event, true);
}

void CurveView::onKeyUp(wxKeyEvent& event)
{
    deliverKey(event, false);
}

void CurveView::onSize(wxSizeEvent&)
{
    wxSize client = GetClientSize();
    // With a client area of 640 by 240 the bar sits at row 224, 625 wide, and the layers get an
    // area of 640 by 224.
    scrollBar->SetSize(0, client.y - 16, client.x - 15, 16);
    layers.setAreaSize(client.x, client.y - 16);
    for (const auto& layer : layers.layers())
        layer->setSize(client.x, client.y);
}

void CurveView::onScroll(wxScrollEvent&)
{
    layers.scrolledTo(scrollBar->GetThumbPosition());
    Refresh(false);
}

} // namespace tarvik
