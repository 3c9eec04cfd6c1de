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
// cursors (a buffer's play and record positions), "+" and "-" buttons that
// zoom the view, and below them the buffer module's parameters as the
// generic panel lays them out (file selectors included). Selections in the view go to viewParent when one is given. The view
// refreshes itself from the providers' notices. GUI thread only.
class WaveViewContained : public ContainedPanel {
public:
    WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data, Nodlet* module,
                      Nodlet* bufferModule, AudioContextProvider* context, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    bool handleCommand(const std::string& command, const std::string& argument) override;

    WaveView* view() const { return view_; }
    PButton* zoomInButton() const { return zoomIn_; }
    PButton* zoomOutButton() const { return zoomOut_; }
    GUIGeneric* parameterPanel() const { return parameters_; }

private:
    void onZoom(wxCommandEvent& event);

    Nodlet* bufferModule_;
    WaveView* view_ = nullptr;
    PButton* zoomIn_ = nullptr;
    PButton* zoomOut_ = nullptr;
    GUIGeneric* parameters_ = nullptr;
    int firstId_ = 0;
};

} // namespace tarvik
