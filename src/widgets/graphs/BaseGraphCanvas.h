#pragma once
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <string>
#include <vector>

namespace tarvik {

class GUIContainer;
class GraphGUI;
class Nodlet;
class Parameter;

// The lookup-table editor's graph: one pixel column per point, drawn with
// the mouse, scrolled horizontally in steps of 10 pixels. Point i sits at
// x = x0 + i and y = 20 + S (1 - n), n its normalized value, S the canvas
// height less 80. GUI thread only.
class BaseGraphCanvas : public wxScrolled<wxPanel> {
public:
    BaseGraphCanvas(GraphGUI* panel, Nodlet& module, GUIContainer* container, int pointCount);

    // Point i's position follows its parameter.
    void updatePoint(int index);
    void updateAllPoints();
    int leftMargin() const { return x0; }
    int plotHeight() const { return plotH; }
    float positionOf(int index) const { return positions[static_cast<size_t>(index)]; }

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void status(const std::string& text);
    double valueAt(double y) const;
    void setPoint(int index, float position);
    void openSettings();

    std::vector<float> positions;
    int previousX = -1;
    int previousY = -1;
    int x0 = 0;
    Nodlet& module;
    GUIContainer* container;
    float valueMin = -1, labelMin = -1, valueMax = 1, labelMax = 1;
    GraphGUI* panel;
    int count;
    int canvasHeight = 260;
    int plotH = 240;
};

} // namespace tarvik
