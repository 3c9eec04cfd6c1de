/*
 * Feeds wxWidgets events to a waveform layer and shows it above a scroll bar. Mouse and wheel
 * handlers first copy the modifier keys into the layers, then pass the event through
 * layers.deliver and repaint when that returns true. Calls in the other direction, for capture,
 * cursor, repaint and selection, arrive through the TLLayerWaveParent overrides, and the selection
 * goes on to the owner if there is one. The scroll position has two paths: layersChanged sets the
 * bar from the layers, and onScroll hands the thumb position back to them.
 */
#include "widgets/wave/WaveView.h"

#include "widgets/timeline/TLLayer.h"
#include "widgets/wave/TLLayerWave.h"

#include <wx/dcbuffer.h>
#include <wx/scrolbar.h>

namespace tarvik {

namespace {
constexpr int kWaveScrollBarId = 1020;
constexpr int ScrollBarHeight = 16;
} // namespace

WaveView::WaveView(wxWindow* parent, WaveViewParent* waveOwner, bool selectionEnabled)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize(), wxWANTS_CHARS, "panel"), owner(waveOwner)
{
    // wxAutoBufferedPaintDC requires this style; onPaint then has to fill the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    auto layer = std::make_unique<TLLayerWave>(*this, selectionEnabled);
    // The plain pointer is taken before the move, as the layer list owns the object from the next
    // line on.
    wave = layer.get();
    layers.add(std::move(layer));
    scrollBar = new wxScrollBar(this, kWaveScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                wxDefaultValidator, "scrollBar");
    const wxSize client = GetClientSize();
    layers.setAreaSize(client.x, client.y - ScrollBarHeight);

    Bind(wxEVT_PAINT, &WaveView::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &WaveView::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &WaveView::onLeftUp, this);
    Bind(wxEVT_MOTION, &WaveView::onMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &WaveView::onMouseWheel, this);
    Bind(wxEVT_LEAVE_WINDOW, &WaveView::onLeave, this);
    Bind(wxEVT_KEY_DOWN, &WaveView::onKey, this);
    Bind(wxEVT_KEY_UP, &WaveView::onKey, this);
    Bind(wxEVT_SIZE, &WaveView::onSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &WaveView::onCaptureLost, this);
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        scrollBar->Bind(type, &WaveView::onScroll, this);
    // The window got its size before the handlers were bound, so the first layout is run by hand.
    wxSizeEvent size(client);
    onSize(size);
}

WaveView::~WaveView()
{
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
    if (owner)
        owner->waveViewDestroyed(this);
}

void WaveView::layersChanged()
{
    // The bar's values are used only when the call returns true; otherwise the scroll bar stays as
    // it is.
    TimelineScrollBar bar;
    if (layers.layersChanged(scrollBar->GetThumbPosition(), bar))
        scrollBar->SetScrollbar(bar.position, bar.thumbSize, bar.range, bar.pageSize, true);
}

void WaveView::captureMouse()
{
    // wxWidgets asserts when a window captures the mouse twice, so repeated requests are dropped
    // here.
    if (!HasCapture())
        CaptureMouse();
}

void WaveView::releaseMouse()
{
    if (HasCapture())
        ReleaseMouse();
}

void WaveView::setCursor(const wxCursor& cursor)
{
    SetCursor(cursor);
}

void WaveView::selectionChanged(int64_t firstFrame, int64_t lastFrame)
{
    if (owner)
        owner->selectionChanged(this, firstFrame, lastFrame);
}

void WaveView::setModifiers(const wxMouseState& state)
{
    std::uint8_t bits = 0;
    if (state.AltDown())
        bits |= TLLayer::Option;
    if (state.ShiftDown())
        bits |= TLLayer::Shift;
    // Raw Control sets both bits, so a layer that tests for Command also reacts to it.
    if (state.RawControlDown())
        bits |= TLLayer::Control | TLLayer::Command;
    if (state.MetaDown())
        bits |= TLLayer::Command;
    for (const auto& layer : layers.layers())
        layer->setModifiers(bits);
}

void WaveView::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    for (const auto& layer : layers.layers())
        layer->draw(dc, 0, 0, layers.areaWidth(), layers.areaHeight(), layers.scrollOffset(), 0);
}

void WaveView::onLeftDown(wxMouseEvent& event)
{
    setModifiers(event);
    if (layers.deliver([&](TLLayer& l) { l.mouseDown(event.GetX(), event.GetY()); }))
        Refresh(false);
    SetFocus();
}

void WaveView::release(wxMouseEvent& event)
{
    setModifiers(event);
    if (layers.deliver([&](TLLayer& l) { l.mouseUp(event.GetX(), event.GetY()); }))
        Refresh(false);
}

void WaveView::onLeftUp(wxMouseEvent& event)
{
    release(event);
}

void WaveView::onLeave(wxMouseEvent& event)
{
    // Leaving the window with the mouse captured counts as letting the button go, so a drag ends
    // there.
    if (HasCapture())
        release(event);
}

// wxWidgets asserts when a capturing window leaves this event unhandled, so the handler must stay
// bound even though it is empty.
void WaveView::onCaptureLost(wxMouseCaptureLostEvent&) {}

void WaveView::onMotion(wxMouseEvent& event)
{
    setModifiers(event);
    if (layers.deliver([&](TLLayer& l) { l.mouseMovedTo(event.GetX(), event.GetY()); }))
        Refresh(false);
}

void WaveView::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.GetWheelDelta() == 0)
        return;
    setModifiers(event);
    // The division is between integers and only the sign is used below: with a delta of 120, a
    // rotation of 240 gives one wheelUp, and one of 60 gives 0 and no call.
    const double steps = (event.GetWheelRotation() / event.GetWheelDelta()) * 0.1;
    if (layers.deliver([&](TLLayer& l) {
            if (steps > 0)
                l.wheelUp(event.GetX(), event.GetY());
            else if (steps < 0)
                l.wheelDown(event.GetX(), event.GetY());
        }))
        Refresh(false);
}

void WaveView::onKey(wxKeyEvent& event)
{
    const long code = event.GetKeyCode();
    const bool down = event.GetEventType() == wxEVT_KEY_DOWN;
    if (layers.deliver([&](TLLayer& l) {
            if (down)
                l.keyDown(code);
            else
                l.keyUp(code);
        }))
        Refresh(false);
}

void WaveView::onSize(wxSizeEvent&)
{
    const wxSize client = GetClientSize();
    // The bar takes the bottom 16 pixels and stops 15 short of the right edge: a client area of
    // 560 by 220 puts it at y 204 with width 545, and leaves the layers an area 204 high.
    scrollBar->SetSize(0, client.y - ScrollBarHeight, client.x - 15, ScrollBarHeight);
    layers.setAreaSize(client.x, client.y - ScrollBarHeight);
    for (const auto& layer : layers.layers())
        layer->setSize(client.x, client.y);
    Refresh(false);
}

void WaveView::onScroll(wxScrollEvent&)
{
    layers.scrolledTo(scrollBar->GetThumbPosition());
    Refresh(false);
}

} // namespace tarvik
