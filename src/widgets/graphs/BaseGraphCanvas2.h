#pragma once
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <string>
#include <vector>

namespace tarvik {

class GraphGUI2;
class Nodlet;

// The FIR-table editor's graph: point i at x = 40 + i, its normalized value
// n drawn at y = H - H n over the whole canvas height H; drawn with the
// mouse like the lookup-table graph. GUI thread only.
class BaseGraphCanvas2 : public wxScrolled<wxPanel> {
public:
    BaseGraphCanvas2(GraphGUI2* panel, Nodlet& module, int pointCount);

    void updatePoint(int index);
    double valueOf(int index) const { return values[static_cast<size_t>(index)]; }

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void setPoint(int index, double normalized);

    std::vector<double> values;
    int height = 400;
    int previousX = -1;
    int previousY = -1;
    Nodlet& module;
    GraphGUI2* panel;
    int count;
};

} // namespace tarvik
