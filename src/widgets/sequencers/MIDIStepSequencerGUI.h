#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <set>

class wxBitmapButton;
class wxCheckBox;
class Choice;
class TextBox;

namespace tarvik {

class GUIContainer;
class MIDIStepSequencer;
class PlayListGridFrame;
class SequencerCanvas;

// The step sequencer's panel: a bar of controls (open and save of ".nmsd"
// files, zoom, Play and Stop, "BPM", "Steps", "Channel", "Sequence",
// "Playlist Mode" and the button that opens the play list window) above
// the step grid. GUI thread only.
class MIDIStepSequencerGUI : public ContainedPanel, public ControlListener {
public:
    MIDIStepSequencerGUI(MIDIStepSequencer& module, wxWindow* parent, GUIContainer* window = nullptr);
    // Closes an open play list window.
    ~MIDIStepSequencerGUI() override;

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    // The play list window sets and clears it.
    bool playListOpen = false;
    PlayListGridFrame* playListWindow = nullptr;

    SequencerCanvas* canvas() const { return canvas_; }
    TextBox* bpmBox() const { return bpm_; }
    Choice* stepsChoice() const { return steps_; }
    Choice* channelChoice() const { return channel_; }
    Choice* sequenceChoice() const { return sequence_; }
    wxCheckBox* playlistModeBox() const;
    wxBitmapButton* button(int which) const { return buttons_[which]; }
    enum Button { Open, Save, ZoomIn, ZoomOut, Play, Stop };
    int editPlayListId() const { return editPlayListId_; }

private:
    void onControl(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onZoom(wxCommandEvent& event);
    void onPlayStop(wxCommandEvent& event);
    void showPlayState();
    void selectSequenceOf(int channel);
    Choice* makeChoice(int id, int parameter);

    MIDIStepSequencer& module_;
    wxWindow* parent_;
    wxBitmapButton* buttons_[6] = {};
    SequencerCanvas* canvas_ = nullptr;
    TextBox* bpm_ = nullptr;
    Choice* steps_ = nullptr;
    Choice* channel_ = nullptr;
    Choice* sequence_ = nullptr;
    wxCheckBox* playlistMode_ = nullptr;
    int bpmId_, sequenceId_, stepsId_, channelId_, openId_, saveId_, playlistModeId_, editPlayListId_, zoomInId_,
        zoomOutId_, playId_, stopId_;
};

} // namespace tarvik
