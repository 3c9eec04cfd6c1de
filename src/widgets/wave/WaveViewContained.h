#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/wave/WaveViewParent.h"

#include <set>

namespace tarvik {

class AudioContextProvider;
class AudioDataProvider;
class Nodlet;
class PButton;
class WaveView;

// A module panel around one wave view: the provider's channels with its
// cursors (play and record), "+" and "-" buttons that zoom the view, and a
// "Save" button bound to the buffer module's parameter of that name (shown
// only when the module has one, enabled with the parameter). Selections in
// the view go to viewParent when one is given. The view refreshes itself
// from the providers' notices. GUI thread only.
class WaveViewContained : public ContainedPanel {
public:
    WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data, Nodlet* module,
                      Nodlet* bufferModule, AudioContextProvider* context, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    WaveView* view() const { return view_; }
    PButton* zoomInButton() const { return zoomIn_; }
    PButton* zoomOutButton() const { return zoomOut_; }
    // Null when the module has no "Save" parameter.
    PButton* saveButton() const { return save_; }

private:
    void onButton(wxCommandEvent& event);
    void showSaveState();

    Nodlet* module_;
    Nodlet* bufferModule_;
    WaveView* view_ = nullptr;
    PButton* zoomIn_ = nullptr;
    PButton* zoomOut_ = nullptr;
    PButton* save_ = nullptr;
    int saveParameter_ = -1;
    int firstId_ = 0;
};

} // namespace tarvik
