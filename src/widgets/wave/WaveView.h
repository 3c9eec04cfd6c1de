#pragma once
#include "widgets/timeline/TimelineLayers.h"
#include "widgets/wave/TLLayerWaveParent.h"
#include "widgets/wave/WaveViewParent.h"

#include <wx/window.h>

class wxScrollBar;

namespace tarvik {

class TLLayerWave;

// A window that shows one waveform layer over a horizontal scroll bar (id
// 1020) and turns the window's events into layer calls. The owner (may be
// none) hears the selection and, from the destructor, the view's end.
// GUI thread only.
class WaveView : public wxWindow, public WaveViewBase, public TLLayerWaveParent {
public:
    WaveView(wxWindow* parent, WaveViewParent* owner, bool selectionEnabled);
    ~WaveView() override;

    TLLayerWave& waveLayer() { return *wave; }
    int scrollOffset() const { return layers.scrollOffset(); }
    wxScrollBar* scrollBarWindow() const { return scrollBar; }

    void layersChanged() override;
    void captureMouse() override;
    void releaseMouse() override;
    void setCursor(const wxCursor& cursor) override;
    void selectionChanged(int64_t firstFrame, int64_t lastFrame) override;
    void refresh() override { Refresh(false); }

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void release(wxMouseEvent& event);
    void setModifiers(const wxMouseState& state);

    WaveViewParent* owner;
    TimelineLayers layers;
    TLLayerWave* wave = nullptr;
    wxScrollBar* scrollBar = nullptr;
};

} // namespace tarvik
