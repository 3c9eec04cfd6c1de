#pragma once
#include "document/media/MediaPoolUser.h"
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <wx/dnd.h>

#include <array>
#include <string>
#include <vector>

class Choice;
class CheckBox;
class PButton;
class Slider;
class StaticText;
class TextBox;
class wxBitmapButton;
class wxCheckBox;
class wxSizer;
class wxSlider;

namespace tarvik {

class GUIContainer;
class MIDIFilePlayer;

// The MIDI file player's panel: the pool's MIDI files with "Add files", the
// info line, the position slider, speed, begin, stop and play, and the loop,
// follow and reset options. It sets the module's parameters, seeks the
// module directly and follows it on the idle tick; files dropped on it enter
// the media pool and the first new MIDI file becomes the player's. GUI
// thread only.
class MIDIFilePlayerGUI : public ContainedPanel, public ControlListener, public MediaPoolUser {
public:
    enum Control { Begin, Stop, Play, Position, File, AddFiles, Info, SpeedSlider, SpeedText, Loop, Follow, Reset };
    static constexpr int kControls = 12;

    MIDIFilePlayerGUI(MIDIFilePlayer& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~MIDIFilePlayerGUI() override;

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    Parameter* getControlParameter(int controlId) override;
    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;

    // The drop: each new MIDI file (by extension, and loaded as MIDI) enters
    // the pool; the first in text order becomes the player's file. True when
    // one was taken.
    bool dropFiles(const std::vector<std::string>& paths);
    void refreshInfo(double fraction);

    wxWindow* control(Control c) const { return controls_[c]; }
    int idOf(Control c) const { return idBase_ + 1 + c; }
    const std::string& lastStatus() const { return status_; }

private:
    // The constructor's steps, top to bottom; each row's controls go into controls_.
    wxString parameterName(int id) const;
    wxSizer* buildFileRow();
    wxSizer* buildSpeedRow();
    wxSizer* buildTransport();
    wxSizer* buildOptions();
    void showInitialState();
    void bindEvents();
    void onCommand(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onScroll(wxScrollEvent& event);
    void commit(int id);
    void setStatus(const char* text);
    void showSpeed();
    void showPlaying(bool playing);
    double playedFraction() const;

    MIDIFilePlayer& module_;
    GUIContainer* window_;
    int idBase_;
    std::array<wxWindow*, kControls> controls_{};
    wxSlider* position_ = nullptr;
    Choice* choice_ = nullptr;
    StaticText* info_ = nullptr;
    wxSlider* speed_ = nullptr;
    TextBox* speedText_ = nullptr;
    std::array<wxCheckBox*, 3> options_{};
    bool dragging_ = false;
    bool updatingSlider_ = false;
    double idleMs_ = 0.0;
    bool refreshPending_ = false;
    std::string status_;
};

// Files dropped on the player's panel.
class MIDIFilePlayerDropTarget : public wxFileDropTarget {
public:
    explicit MIDIFilePlayerDropTarget(MIDIFilePlayerGUI& panel) : panel_(panel) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    MIDIFilePlayerGUI& panel_;
};

} // namespace tarvik
