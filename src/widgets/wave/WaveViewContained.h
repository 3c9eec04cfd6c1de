#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/wave/WaveViewParent.h"

#include <set>
#include <string>

namespace tarvik {

class AudioContextProvider;
class AudioDataProvider;
class GUIGeneric;
class Nodlet;
class PButton;
class WaveView;

// A module panel around one wave view: the provider's channels with its
// cursors (a buffer's play and record positions), "+" and "-" buttons on the
// module window's tool bar that zoom the view, and below it the buffer
// module's parameters as the generic panel lays them out (file selectors
// included). Selections in the view go to viewParent when one is given;
// without one, a buffer module's
// loop is the selection: it follows "In Point" and "Out Point" (parameters
// 2 and 3, frames, both included) and dragging it sets them. The view
// refreshes itself from the providers' notices. GUI thread only.
class WaveViewContained : public ContainedPanel, public WaveViewParent {
public:
    static constexpr int kInPoint = 2;
    static constexpr int kOutPoint = 3;

    WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data, Nodlet* module,
                      Nodlet* bufferModule, AudioContextProvider* context, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    bool handleCommand(const std::string& command, const std::string& argument) override;

    WaveView* view() const { return view_; }
    PButton* zoomInButton() const { return zoomIn_; }
    PButton* zoomOutButton() const { return zoomOut_; }
    GUIGeneric* parameterPanel() const { return parameters_; }

    void selectionChanged(WaveViewBase* view, int64_t firstFrame, int64_t lastFrame) override;
    void waveViewDestroyed(WaveViewBase*) override {}

private:
    void onZoom(wxCommandEvent& event);
    // The view's selection from the loop points, when the view has data.
    void showLoop();
    bool loopPoints(int& in, int& out) const;

    Nodlet* bufferModule_;
    // The module whose loop the selection is (none for a plain viewer).
    Nodlet* loopModule_;
    WaveView* view_ = nullptr;
    PButton* zoomIn_ = nullptr;
    PButton* zoomOut_ = nullptr;
    GUIGeneric* parameters_ = nullptr;
    int firstId_ = 0;
};

} // namespace tarvik
