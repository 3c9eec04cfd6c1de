#pragma once
#include "model/context/GuiIdleListener.h"
#include "widgets/curves/TLLayerGraphParent.h"
#include "widgets/timeline/TimelineLayers.h"

#include <wx/window.h>

#include <functional>

class wxScrollBar;

namespace tarvik {

class CurveViewFrame;
class TLLayerGraph;

// The curve editor's drawing window: hosts one curve-point layer over a
// horizontal scroll bar (id 1020), turns the window's events into layer
// calls, and forwards the point store to the module that owns the points.
// Whoever opens it ticks it through OnIdle (a GuiIdleListener of the
// module's instance). GUI thread only.
class CurveView : public wxWindow, public TLLayerGraphParent, public GuiIdleListener {
public:
    // store: the points' owner, which outlives the view. onDestroyed runs
    // from the destructor (the owner forgets its frame there).
    CurveView(CurveViewFrame* frame, CurveDB& store, std::function<void()> onDestroyed = {});
    ~CurveView() override;

    TLLayerGraph& graphLayer() { return *graph; }
    int scrollOffset() const { return layers.scrollOffset(); }

    void layersChanged() override;
    void captureMouse() override;
    void releaseMouse() override;
    void setCursor(const wxCursor& cursor) override;
    void showPosition(double x, double y) override;

    std::map<double, double> getPoints() override { return store.getPoints(); }
    double getPosition() override { return store.getPosition(); }
    void getPositions(std::vector<double>& out) override { store.getPositions(out); }
    bool isMultiChannel() override { return store.isMultiChannel(); }
    void addPoint(double x, double y) override { store.addPoint(x, y); }
    void deletePoint(double x) override { store.deletePoint(x); }
    void setSlideMode(bool on) override { store.setSlideMode(on); }
    bool getSlideMode() override { return store.getSlideMode(); }

    void OnIdle(double elapsedMs) override;
    // The key loop, also run by the frame for keys it receives.
    void deliverKey(wxKeyEvent& event, bool down);

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftDClick(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void release(wxMouseEvent& event);
    void finish(bool refresh);

    CurveDB& store;
    CurveViewFrame* frame;
    std::function<void()> destroyed;
    TimelineLayers layers;
    TLLayerGraph* graph = nullptr;
    wxScrollBar* scrollBar = nullptr;
    double idleElapsed = 0;
    bool settingStatus = false;
};

} // namespace tarvik
