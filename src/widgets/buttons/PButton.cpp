/*
 * Draws the button's faces into bitmaps in advance, so that painting only copies the one the state
 * machine selects. Mouse events, toggling and enabling go to state_, whose returned action
 * carryOut performs on the window. Set-up has a fixed order: create finds the scale and font,
 * measuring needs both, applySize makes the bitmaps, and drawFaces fills them. width_ and height_
 * are in window units, while the bitmaps are drawn in pixels, scale_ times as large.
 */
#include "widgets/buttons/PButton.h"

#include "widgets/GuiFonts.h"
#include "widgets/buttons/ButtonFaceLayout.h"
#include "widgets/skin/Skin.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace tarvik {

namespace {
const wxColour kLabelColour(50, 50, 50);
} // namespace

PButton::PButton(wxWindow* parent, wxWindowID id, const wxString& label, bool toggleMode)
    : PButton(parent, id, label, toggleMode, wxDefaultSize)
{
    // The delegated constructor got the default size and so drew nothing; it has set font_ and
    // scale_, which measuring and sizing need.
    const wxSize text = measure(label);
    const ButtonFaceLayout::Size size = ButtonFaceLayout::buttonSize(text.x, text.y, scale_);
    applySize(wxSize(size.width, size.height));
    drawFaces();
}

PButton::PButton(wxWindow* parent, wxWindowID id, const wxString& label, bool toggleMode, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel")
    , state_(toggleMode)
{
    create(label);
    // With the default size the calling constructor must do the sizing and drawing. A call to
    // drawFaces from here runs this class's version even for a subclass, because the subclass is
    // not constructed yet.
    if (size != wxDefaultSize) {
        applySize(size);
        drawFaces();
    }
}

PButton::~PButton()
{
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
}

void PButton::create(const wxString& label)
{
    SetLabel(label);
    // Keeps the toolkit from erasing the background before each paint, which would flicker under
    // the face.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    scale_ = GuiFonts::backingScale(this);
    font_ = GuiFonts::controlFont(scale_);
    Bind(wxEVT_PAINT, &PButton::onPaint, this);
    // The second press of a quick pair arrives as a double click instead of a left down, so it
    // must be bound too or that click would be lost.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_LEFT_DCLICK})
        Bind(type, &PButton::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &PButton::onCaptureLost, this);
}

wxSize PButton::measure(const wxString& text)
{
    wxClientDC dc(this);
    dc.SetFont(font_);
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(text, &w, &h);
    return wxSize(w, h);
}

void PButton::applySize(const wxSize& size)
{
    SetSize(size);
    // The toolkit may not grant the exact size asked for, so the bitmaps and the hit test use the
    // size read back.
    const wxSize actual = GetSize();
    width_ = actual.x;
    height_ = actual.y;
    // A button of 40 x 24 at scale 2 gets bitmaps of 80 x 48 pixels. The lower bound of 1 below
    // keeps the bitmaps valid when the button has no area.
    const int pixelWidth = static_cast<int>(width_ * scale_);
    const int pixelHeight = static_cast<int>(height_ * scale_);
    // The faces are drawn in their own pixels and shown at the window's
    // scale (drawFace).
    for (wxBitmap* face : {&upFace_, &downFace_, &upDisabledFace_, &downDisabledFace_})
        *face = wxBitmap(std::max(1, pixelWidth), std::max(1, pixelHeight), 32);
    // Also makes this the minimum size, so a sizer does not shrink the button below its faces.
    SetInitialSize(wxSize(width_, height_));
}

void PButton::drawFaces()
{
    drawFace(PButtonState::Down, GetLabel());
    drawFace(PButtonState::Up, GetLabel());
    facesDirty_ = false;
}

void PButton::drawFace(PButtonState::FaceState which, const wxString& label)
{
    const bool down = which == PButtonState::Down;
    drawOneFace(down ? downFace_ : upFace_, which, label, false);
    drawOneFace(down ? downDisabledFace_ : upDisabledFace_, which, label, true);
}

const wxBitmap& PButton::shownFace() const
{
    if (state_.showsDisabledFace())
        return state_.showsDownFace() ? downDisabledFace_ : upDisabledFace_;
    return state_.showsDownFace() ? downFace_ : upFace_;
}

void PButton::drawOneFace(wxBitmap& face, PButtonState::FaceState which, const wxString& label, bool greyed)
{
    Skin* skin = Skin::instance();
    const bool down = which == PButtonState::Down;
    const wxColour colour = skin->getColour(down ? 20 : 19);
    const wxImage& image = down ? skin->buttonDownImage() : skin->buttonUpImage();
    // A drawing context on a bitmap of a scale factor draws in points:
    // every coordinate and the font here are the face's pixels.
    face.SetScaleFactor(1.0);
    const int w = face.GetWidth();
    const int h = face.GetHeight();

    wxMemoryDC dc(face);
    dc.SetBackground(wxBrush(colour));
    dc.SetBrush(wxBrush(colour));
    dc.Clear();
    if (image.IsOk()) {
        wxBitmap border(image);
        wxMemoryDC source(border);
        for (const ButtonFaceLayout::Copy& c :
             ButtonFaceLayout::borderCopies(image.GetWidth(), image.GetHeight(), w, h))
            dc.Blit(c.dstX, c.dstY, c.width, c.height, &source, c.srcX, c.srcY);
        // The bitmap is taken out of the context before it is destroyed; the context was declared
        // after it.
        source.SelectObject(wxNullBitmap);
    }
    dc.SetFont(font_);
    // Greyed: halfway between the label's colour and the face's.
    dc.SetTextForeground(greyed ? wxColour((kLabelColour.Red() + colour.Red()) / 2,
                                           (kLabelColour.Green() + colour.Green()) / 2,
                                           (kLabelColour.Blue() + colour.Blue()) / 2)
                                : kLabelColour);
    dc.SetTextBackground(colour);
    const int x = state_.face() == PButtonState::Down ? 6 : 5;
    dc.DrawText(label, static_cast<int>(x * scale_), static_cast<int>(5 * scale_));
    if (showArrow_)
        dc.DrawText("v", static_cast<int>((width_ - 10) * scale_), static_cast<int>(7 * scale_));
    // The drawing must be finished and the bitmap released before its scale factor changes and it
    // is painted elsewhere.
    dc.SelectObject(wxNullBitmap);
    // At scale 2 a face 80 pixels wide again covers 40 units of the window.
    face.SetScaleFactor(scale_);
}

void PButton::setLabel(const wxString& label)
{
    SetLabel(label);
    drawFaces();
    Refresh(false);
}

void PButton::toggle()
{
    carryOut(state_.toggle(HasCapture()));
    Refresh(false);
    // Paints at once instead of waiting for the event loop.
    Update();
}

bool PButton::Enable(bool enable)
{
    const bool changed = wxPanel::Enable(enable);
    // Runs even when the toolkit reports no change, so state_ follows the last request.
    carryOut(state_.setEnabled(enable, HasCapture()));
    Refresh(true);
    return changed;
}

void PButton::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The flag starts true and drawFaces clears it, so faces not drawn by then are made at the
    // first paint.
    if (facesDirty_)
        drawFaces();
    dc.DrawBitmap(shownFace(), 0, 0);
}

void PButton::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_UP) {
        const wxPoint p = event.GetPosition();
        // The right and bottom limits are exclusive: at width 40, x = 39 is inside and x = 40 is
        // outside.
        const bool inside = p.x >= 0 && p.x < width_ && p.y >= 0 && p.y < height_;
        const long modifiers =
            PButtonState::modifierBits(event.AltDown(), event.ControlDown(), event.MetaDown(), event.ShiftDown());
        carryOut(state_.release(inside, HasCapture(), modifiers));
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        carryOut(state_.press(HasCapture()));
    } else {
        carryOut(state_.other());
    }
}

// Performs the action in a fixed order. The capture is given back before the command goes out, so
// a handler that opens a dialog or menu finds the mouse free. popUpMenu is not handled here; the
// pull-up button does that after this call.
void PButton::carryOut(const PButtonState::Action& action)
{
    if (action.captureMouse)
        CaptureMouse();
    // The capture is checked again because wxWidgets asserts when a window releases a mouse it
    // does not hold.
    if (action.releaseCapture && HasCapture())
        ReleaseMouse();
    if (action.sendCommand) {
        sendCommand(action.commandValue, action.commandExtra);
        // The handler has already run and may have disabled the button, so the enabled state is
        // read only now. The button must outlive its handler, since its members are used from here
        // on.
        state_.afterCommand(IsEnabled());
    }
    if (action.repaint)
        Refresh(false);
}

void PButton::sendCommand(int value, long extra)
{
    wxCommandEvent event(wxEVT_MENU, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetExtraLong(extra);
    // Handled synchronously; a command event that no handler takes here travels on to the parent
    // windows.
    GetEventHandler()->ProcessEvent(event);
}

void PButton::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so it must not be released here; only the state is reset.
    state_.captureLost();
    Refresh(false);
}

} // namespace tarvik
