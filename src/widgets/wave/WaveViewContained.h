#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/wave/WaveViewParent.h"

#include <cstdint>
#include <set>

class CheckBox;
class Choice;
class TextBox;

namespace tarvik {

class AudioContextProvider;
class AudioDataProvider;
class FileSelectorPanel;
class GUIContainer;
class Nodlet;
class Parameter;
class PButton;
class PToolBar;
class TLLayerWave;
class WaveView;

// A module panel that shows a waveform: a wave view (one waveform layer over
// its scroll bar) with zoom buttons "+" and "-", and a bar of the module's
// own controls. With a module: a text field for its parameter 0 ("Size in
// ms"; an entry within the parameter's range is taken on Return or when the
// field loses the focus, anything else puts the value back). With a buffer
// module also: its parameter 1 as a choice, 4 as a file selector, 5 as a
// "Send command" button, 6 and 7 as check boxes; the selection is enabled
// and a drawn selection sets its in and out points (2 and 3) unless an
// owner hears the selection instead. Either module, the owner and the two
// providers may be none: their controls, reports and drawing are then
// absent.
//
// In a module window the zoom buttons go onto the window's tools bar and the
// controls take their ids from the window's next control ids; elsewhere they
// sit on the panel's own bar. GUI thread only.
class WaveViewContained : public ContainedPanel, public WaveViewBase, public WaveViewParent {
public:
    WaveViewContained(wxWindow* parent, WaveViewParent* owner, AudioDataProvider* data, Nodlet* module,
                      Nodlet* bufferModule, AudioContextProvider* context);
    ~WaveViewContained() override;

    void parametersChanged(const std::set<int>& ids) override;

    // The inner view's selection and end (the panel owns the view).
    void selectionChanged(WaveViewBase* view, int64_t firstFrame, int64_t lastFrame) override;
    void waveViewDestroyed(WaveViewBase*) override {}

    // The zoom buttons' action: '+' or '-' as a key for the layers.
    void zoom(bool in);

    WaveView* view() const { return view_; }
    TLLayerWave& waveLayer() const;
    TextBox* sizeField() const { return sizeField_; }
    Choice* interpolationChoice() const { return choice_; }
    FileSelectorPanel* fileSelector() const { return fileSelector_; }
    PButton* commandButton() const { return commandButton_; }
    CheckBox* firstCheckBox() const { return firstCheck_; }
    CheckBox* secondCheckBox() const { return secondCheck_; }
    PButton* zoomInButton() const { return zoomIn_; }
    PButton* zoomOutButton() const { return zoomOut_; }

    // Handlers, also for tests that drive them.
    // The size field's text was entered (Return or focus lost).
    void commitSizeField();

private:
    // Parameters of the buffer module that the controls show.
    enum BufferParam { SizeMs = 0, Interpolation = 1, InPoint = 2, OutPoint = 3, File = 4, Save = 5, Mono = 6, Immediate = 7 };
    static wxString nameOf(const Parameter* p);
    static int intValue(const Parameter* p);
    static bool boolValue(const Parameter* p);
    int nextId();
    void showSize();
    void showSelection();
    void report(int id);

    WaveViewParent* owner_;
    Nodlet* module_;
    Nodlet* buffer_;
    GUIContainer* container_;
    WaveView* view_ = nullptr;
    PButton* zoomIn_ = nullptr;
    PButton* zoomOut_ = nullptr;
    TextBox* sizeField_ = nullptr;
    Choice* choice_ = nullptr;
    FileSelectorPanel* fileSelector_ = nullptr;
    PButton* commandButton_ = nullptr;
    CheckBox* firstCheck_ = nullptr;
    CheckBox* secondCheck_ = nullptr;
};

} // namespace tarvik
