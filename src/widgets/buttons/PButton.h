#pragma once
#include "widgets/buttons/PButtonState.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

namespace tarvik {

// The program's push button: a panel that paints one of two faces drawn in
// advance from the skin's button images and colours ("pbutton.up",
// "pbutton.down", colours 19 and 20) and its label, which a disabled button
// shows greyed. A completed click (press
// and release inside) reaches the owner as a menu command with the button's
// window id, integer 0 and the modifier bits as extra value
// (PButtonState::modifierBits), so a button, a menu item and an accelerator
// of the same id share one handler. In toggle mode every click flips the
// toggled state; with notifyOnPress a press already sends the command with
// integer 1. Right clicks are swallowed; there is no hover look and no
// keyboard press. GUI thread only.
class PButton : public wxPanel {
public:
    PButton(wxWindow* parent, wxWindowID id, const wxString& label, bool toggleMode = false);
    ~PButton() override;

    // New label and faces; the button keeps its size.
    void setLabel(const wxString& label);
    // Shows the other state without sending anything (a state changed from
    // elsewhere); releases the mouse capture when turning off.
    void toggle();
    // The toolkit's enable; a disabled button shows the face of its latched
    // state with its label greyed.
    bool Enable(bool enable = true) override;

    bool isToggled() const { return state_.toggled(); }
    PButtonState::FaceState faceState() const { return state_.face(); }
    bool showsDownFace() const { return state_.showsDownFace(); }
    bool showsDisabledFace() const { return state_.showsDisabledFace(); }
    // Owners set the latched flag and the face directly, then Refresh().
    void setToggled(bool toggled) { state_.setToggled(toggled); }
    void setFaceState(PButtonState::FaceState face) { state_.setFace(face); }
    void setNotifyOnPress(bool notify) { state_.setNotifyOnPress(notify); }

    double scale() const { return scale_; }
    const wxBitmap& upFace() const { return upFace_; }
    const wxBitmap& downFace() const { return downFace_; }
    // The face painted now.
    const wxBitmap& shownFace() const;

protected:
    // For subclasses that size themselves (size given, or two labels).
    PButton(wxWindow* parent, wxWindowID id, const wxString& label, bool toggleMode, const wxSize& size);

    virtual void onPaint(wxPaintEvent& event);
    virtual void onMouse(wxMouseEvent& event);
    // Draws both faces again (subclasses draw other labels on them).
    virtual void drawFaces();
    // Draws the face and its disabled twin (the label greyed).
    void drawFace(PButtonState::FaceState which, const wxString& label);
    // Applies the size, reads it back and makes the two face bitmaps.
    void applySize(const wxSize& size);
    wxSize measure(const wxString& text);
    void carryOut(const PButtonState::Action& action);
    void sendCommand(int value, long extra);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    PButtonState state_;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    bool facesDirty_ = true;
    bool showArrow_ = false;
    wxFont font_;
    wxBitmap upFace_;
    wxBitmap downFace_;
    wxBitmap upDisabledFace_;
    wxBitmap downDisabledFace_;

private:
    void create(const wxString& label);
    void drawOneFace(wxBitmap& face, PButtonState::FaceState which, const wxString& label, bool greyed);
};

} // namespace tarvik
