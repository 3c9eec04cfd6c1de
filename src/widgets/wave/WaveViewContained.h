#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/wave/WaveViewParent.h"

#include <set>
#include <string>

class CheckBox;
class Choice;
class TextBox;
class wxSizer;

namespace tarvik {

class AudioContextProvider;
class AudioDataProvider;
class FileSelectorPanel;
class ModuleWindow;
class Nodlet;
class Parameter;
class PButton;
class PToolBar;
class WaveView;

// A module panel around one wave view: the provider's channels with its
// cursors (a buffer's play and record positions), "+" and "-" buttons on the
// module window's tool bar that zoom the view, and the module's controls on
// tool bars of their own between the window's bars and the view:
// - with a module, its "Size in ms" (parameter 0) as a text field, committed
//   by Return or by leaving the field; a text that is no number or lies out
//   of range brings the current value back;
// - with a buffer module, its "Interpolation" choice on that bar and a second
//   bar with the take's file selector, the "Send command" button of "Save"
//   and the "Save to mono files" and "Immediate buffer clearing" boxes.
// Selections in the view go to viewParent when one is given; without one, a
// buffer module's loop is the selection: it follows "In Point" and "Out
// Point" (parameters 2 and 3, frames, both included) and dragging it sets
// them. Without a module window (previews) the bars sit in the panel above
// the view. The view refreshes itself from the providers' notices.
// GUI thread only.
class WaveViewContained : public ContainedPanel, public WaveViewParent {
public:
    static constexpr int kSizeMs = 0;
    static constexpr int kInterpolation = 1;
    static constexpr int kInPoint = 2;
    static constexpr int kOutPoint = 3;
    static constexpr int kFile = 4;
    static constexpr int kSave = 5;
    static constexpr int kSaveToMono = 6;
    static constexpr int kImmediateClearing = 7;

    WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data, Nodlet* module,
                      Nodlet* bufferModule, AudioContextProvider* context, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    WaveView* view() const { return view_; }
    PButton* zoomInButton() const { return zoomIn_; }
    PButton* zoomOutButton() const { return zoomOut_; }
    // The bars of the module's controls (null when not built).
    PToolBar* firstBar() const { return firstBar_; }
    PToolBar* secondBar() const { return secondBar_; }
    TextBox* sizeField() const { return sizeField_; }
    Choice* interpolationChoice() const { return choice_; }
    FileSelectorPanel* fileSelector() const { return fileSelector_; }
    PButton* saveButton() const { return saveButton_; }
    CheckBox* monoBox() const { return monoBox_; }
    CheckBox* clearingBox() const { return clearingBox_; }

    void selectionChanged(WaveViewBase* view, int64_t firstFrame, int64_t lastFrame) override;
    void waveViewDestroyed(WaveViewBase*) override {}

private:
    // Builds the bars, placed on the module window when there is one, else
    // into the panel's own sizer.
    void buildBars(GUIContainer* window, wxSizer* own);
    PToolBar* newBar(wxWindow* window, wxSizer* own);
    void placeBar(PToolBar* bar, wxWindow* window, wxSizer* own);
    void onZoom(wxCommandEvent& event);
    void onSizeText(wxCommandEvent& event);
    void onControl(wxCommandEvent& event);
    void report(Parameter* parameter);
    void showSizeText();
    void showSaveState();
    void showFile();
    // The view's selection from the loop points, when the view has data.
    void showLoop();
    bool loopPoints(int& in, int& out) const;

    ModuleWindow* moduleWindow_;
    Nodlet* module_;
    Nodlet* bufferModule_;
    // The module whose loop the selection is (none for a plain viewer or a
    // view whose selection goes to its own owner).
    Nodlet* loopModule_;
    WaveView* view_ = nullptr;
    PButton* zoomIn_ = nullptr;
    PButton* zoomOut_ = nullptr;
    PToolBar* firstBar_ = nullptr;
    PToolBar* secondBar_ = nullptr;
    TextBox* sizeField_ = nullptr;
    Choice* choice_ = nullptr;
    FileSelectorPanel* fileSelector_ = nullptr;
    PButton* saveButton_ = nullptr;
    CheckBox* monoBox_ = nullptr;
    CheckBox* clearingBox_ = nullptr;
    int zoomInId_ = 0;
    int textId_ = -1;
    int choiceId_ = -1;
    int saveId_ = -1;
    int monoId_ = -1;
    int clearingId_ = -1;
};

} // namespace tarvik
