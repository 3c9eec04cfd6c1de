/*
 * Draws the matrix grid and turns mouse input into toggles and renames. Geometry, labels and the
 * on/off state it paints come from grid_, so a parameter changed elsewhere has to be passed to
 * grid_ before a repaint can show it. A press takes the mouse capture; the release toggles the
 * cell in grid_ first and then reports the new state to the panel, which writes the parameter.
 */
#include "widgets/matrix/MatrixCanvas2.h"

#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/matrix/MatrixGUI2.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace tarvik {

MatrixCanvas2::MatrixCanvas2(Matrix2& module, MatrixGUI2& panel)
    : grid_(module), module_(module), panel_(panel)
{
    // The window is created here and not in the initializer list because its size depends on
    // grid_: size 10 gives 20 * 10 + 20 = 220 pixels, while size 30 gives 620 and is held to 420.
    const int extent = grid_.extent();
    const int shown = std::min(extent, kMaxShown);
    Create(&panel, wxID_ANY, wxDefaultPosition, wxSize(shown, shown), wxHSCROLL | wxVSCROLL, "panel");
    applySkinBackground(this);
    // With this style wxWidgets erases nothing beforehand, so onPaint has to clear the background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Two characters of a name fit a 20-pixel cell at 8 points.
    SetFont(GuiFonts::controlFont(0.9 * GuiFonts::backingScale(this)));
    SetMinSize(wxSize(shown, shown));
    SetScrollbars(MatrixGrid::kScrollStep, MatrixGrid::kScrollStep, grid_.scrollSteps(), grid_.scrollSteps(), 0, 0);
    Bind(wxEVT_PAINT, &MatrixCanvas2::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &MatrixCanvas2::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MatrixCanvas2::onLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &MatrixCanvas2::onDoubleClick, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &MatrixCanvas2::onCaptureLost, this);
}

void MatrixCanvas2::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll position, so everything below draws in grid coordinates;
    // gridPoint does the matching conversion for the mouse.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    const int extent = grid_.extent();
    const int32_t n = grid_.size();
    for (int32_t b = 0; b < n; ++b) {
        const int d = (b + 1) * MatrixGrid::kCell;
        dc.DrawLine(0, d, extent, d);
        const MatrixGrid::Point output = MatrixGrid::outputLabelAt(b);
        dc.DrawText(wxString::FromUTF8(grid_.outputLabel(b)), output.x, output.y);
        dc.DrawLine(d, 0, d, extent);
        const MatrixGrid::Point input = MatrixGrid::inputLabelAt(b);
        dc.DrawText(wxString::FromUTF8(grid_.inputLabel(b)), input.x, input.y);
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t o = 0; o < n; ++o) {
            if (!grid_.shown(i, o))
                continue;
            const MatrixGrid::Point at = MatrixGrid::markAt(i, o);
            dc.DrawText("X", at.x, at.y);
        }
    }
}

MatrixGrid::Point MatrixCanvas2::gridPoint(const wxMouseEvent& event) const
{
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    return {at.x, at.y};
}

void MatrixCanvas2::onLeftDown(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    event.Skip();
}

void MatrixCanvas2::onLeftUp(wxMouseEvent& event)
{
    // The second press of a double-click arrives as wxEVT_LEFT_DCLICK and takes no capture, so its
    // release toggles nothing.
    if (!HasCapture())
        return;
    const int32_t id = grid_.toggleAt(gridPoint(event));
    if (id >= 0) {
        // Ids run input by input: with size 16, id 35 is input 35 / 16 = 2 and output 35 % 16 = 3.
        panel_.crosspointToggled(id, grid_.shown(id / grid_.size(), id % grid_.size()));
        Refresh(false);
    }
    ReleaseMouse();
}

void MatrixCanvas2::onDoubleClick(wxMouseEvent& event)
{
    const MatrixGrid::RenameTarget target = grid_.renameAt(gridPoint(event));
    if (!target.valid)
        return;
    RenameDialog dialog(this, wxString::FromUTF8(grid_.renameText(target)));
    if (dialog.ShowModal() != wxID_OK)
        return;
    grid_.rename(target, std::string(dialog.value.utf8_str()));
    Refresh(false);
}

// wxWidgets expects a window that captures the mouse to handle its loss. Nothing needs undoing,
// since a toggle happens only on release.
void MatrixCanvas2::onCaptureLost(wxMouseCaptureLostEvent&)
{
}

} // namespace tarvik
