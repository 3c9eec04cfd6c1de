#pragma once
#include "widgets/matrix/MatrixGrid.h"

#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace tarvik {

class Matrix2;
class MatrixGUI2;

// The matrix grid: a header row of input labels, a header column of output
// labels and an "X" in every cell whose crosspoint is on, scrolled in
// 10-pixel steps over 20 n + 20 pixels each way (at most kMaxShown of it in
// view at once). Releasing the left button over a cell (pressed anywhere on
// the grid) toggles that crosspoint through the panel; a double-click on a
// header label renames that input or output. GUI thread only.
class MatrixCanvas2 : public wxScrolled<wxPanel> {
public:
    static constexpr int kMaxShown = 420;

    MatrixCanvas2(Matrix2& module, MatrixGUI2& panel);

    MatrixGrid& grid() { return grid_; }

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onDoubleClick(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    MatrixGrid::Point gridPoint(const wxMouseEvent& event) const;

    MatrixGrid grid_;
    Matrix2& module_;
    MatrixGUI2& panel_;
};

} // namespace tarvik
