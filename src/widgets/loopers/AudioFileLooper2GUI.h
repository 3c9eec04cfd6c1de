#pragma once
#include "document/media/MediaPoolUser.h"
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/wave/WaveViewParent.h"

#include <array>
#include <set>
#include <string>
#include <vector>

class Choice;
class Slider;
class TextBox;

namespace tarvik {

class AudioFileLooper2;
class GUIContainer;
class WaveViewFrame;

// The looper's panel, in three columns: the pool's audio files with "Add
// files", file and master amplitude, when the loop points follow a drag;
// meter, original tempo, meter adaptation, number of beats and "Edit loop
// points"; interpolation, stretch type, grain size and pitch shift. Every
// control shows one looper parameter and writes it back, announced like any
// other change; the panel keeps no looper state of its own. The loop points
// are moved with the mouse in a wave window of the selected file, which the
// panel owns while it is open. Audio files dropped on the panel enter the
// media pool, and the first one loaded anew becomes the looper's file.
// GUI thread only.
class AudioFileLooper2GUI : public ContainedPanel,
                            public MediaPoolUser,
                            public ControlListener,
                            public WaveViewParent {
public:
    // The controls in the order of their ids (the first id is FileChoice's).
    enum Control {
        FileChoice,
        AddFiles,
        MasterSlider,
        MasterText,
        Numerator,
        Denominator,
        BPMText,
        BeatsSlider,
        BeatsText,
        EditLoopPoints,
        UpdateChoice,
        MeterChoice,
        StretchChoice,
        InterpolationChoice,
        FileSlider,
        FileText,
        PitchSlider,
        PitchText,
        GrainSlider,
        GrainText,
        kControls
    };

    AudioFileLooper2GUI(AudioFileLooper2& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~AudioFileLooper2GUI() override;

    void parametersChanged(const std::set<int>& ids) override;
    void nameChanged(const std::string&) override { refreshWaveTitle(); }
    Parameter* getControlParameter(int controlId) override;
    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;
    // The wave window reports a moved loop: first frame and last frame
    // (the frame before the end marker).
    void selectionChanged(WaveViewBase* view, int64_t firstFrame, int64_t lastFrame) override;
    void waveViewDestroyed(WaveViewBase* view) override;

    // The open wave window's title: the module's name, " / " and its file.
    void refreshWaveTitle();
    // Opens the wave window when none is open, then raises it.
    void editLoopPoints();
    // A file drop: see MediaPoolDropTargetAudioFileLooper2.
    void dropFiles(const std::vector<std::string>& paths);

    int idOf(Control c) const { return firstId_ + c; }
    wxWindow* control(Control c) const { return controls_[c]; }
    WaveViewFrame* waveFrame() const { return waveFrame_; }
    const std::string& lastStatus() const { return status_; }

private:
    void build();
    // Every control but the file choice from its parameter.
    void showValues();
    // After the panel's own commits: what the looper changed in reply, shown
    // at once (the idle tick brings it too, but a panel no module window
    // hosts has none): every control after a file choice, the rescaled
    // "Number of beats" after a tempo or loop point change.
    void showFileSettings();
    void showBeats();
    void onChoice(wxCommandEvent& event);
    void onButton(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onText(wxCommandEvent& event);
    void commitText(Control box);
    void chooseFile();
    // The file choice's items brought in line with the parameter's choices.
    void syncFileItems();
    void showSlider(Control slider);
    void showText(Control box);
    void showChoice(Control choice);
    void showEnabled(Control slider, Control box, int parameterId);
    void showFileInWave();
    void showLoopInWave();
    // The wave window follows a file chosen elsewhere.
    void followFileInWave();
    bool reportsWhileDragging() const;
    void setStatus(const std::string& text);
    Parameter* parameterOf(Control c) const;

    AudioFileLooper2& module_;
    GUIContainer* window_;
    int firstId_;
    std::array<wxWindow*, kControls> controls_{};
    WaveViewFrame* waveFrame_ = nullptr;
    bool waveOpen_ = false;
    // The pool name the wave window was given.
    std::string waveFile_;
    std::string status_;
};

} // namespace tarvik
