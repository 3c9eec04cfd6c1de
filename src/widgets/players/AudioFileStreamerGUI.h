#pragma once
#include "model/context/GUIContainer.h"
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/dnd.h>

class CheckBox;
class Slider;
class StaticText;
class wxBitmapButton;
class wxScrollEvent;

namespace tarvik {

class AudioFileStreamer;

// "hh:mm:ss" of whole seconds (hours take more digits past 99).
std::string playerTimeText(uint64_t seconds);
// Whether a dropped or chosen path names an audio file: a regular file whose
// extension the media pool reads as audio.
bool isAudioFilePath(const std::string& path);
// The open dialog's filter: every file, then the media pool's audio formats
// when it has any; always whole description|pattern pairs.
std::string playerOpenWildcard();

// The streamed player's panel: open, play, stop and back-to-start buttons,
// a position slider with elapsed / total time, the file's name and the loop
// switch. It sets the player's "Audio File", "Play", "Home" and "Loop Mode",
// seeks the player directly and follows its position about once a second.
// An audio file dropped on the panel becomes the player's file. GUI thread.
class AudioFileStreamerGUI : public ContainedPanel, public ControlListener {
public:
    enum Control { Begin, Stop, PlayButton, PositionSlider, TimeLabel, Open, FileLabel, Loop, ControlCount };

    AudioFileStreamerGUI(AudioFileStreamer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    Parameter* getControlParameter(int controlId) override;

    // Shows the position of a frame on the time label and the slider.
    void showPosition(uint64_t frame);
    // The first dropped path, when it names an audio file, becomes the
    // player's file; false (nothing changes) otherwise.
    bool dropFiles(const std::vector<std::string>& paths);

    int controlId(Control c) const { return firstId_ + c; }
    wxBitmapButton* button(Control c) const;
    Slider* slider() const { return slider_; }
    StaticText* timeLabel() const { return time_; }
    StaticText* fileLabel() const { return file_; }
    CheckBox* loopBox() const { return loop_; }
    const std::string& lastStatus() const { return status_; }

private:
    void onButton(wxCommandEvent& event);
    void onLoop(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onScroll(wxScrollEvent& event);
    void onRelease(wxScrollEvent& event);
    void setBool(int id, bool value);
    void setStatus(const char* text);
    void showFile(const std::string& path);
    void chooseFile(const std::string& path);
    uint64_t sliderFrame() const;

    AudioFileStreamer& module_;
    GUIContainer* window_;
    int firstId_;
    wxBitmapButton* begin_ = nullptr;
    wxBitmapButton* stop_ = nullptr;
    wxBitmapButton* play_ = nullptr;
    wxBitmapButton* open_ = nullptr;
    Slider* slider_ = nullptr;
    StaticText* time_ = nullptr;
    StaticText* file_ = nullptr;
    CheckBox* loop_ = nullptr;
    bool dragging_ = false;
    int pendingEnable_ = -1;
    bool updatingSlider_ = false;
    bool fileChanged_ = false;
    double idleMs_ = 0.0;
    std::string status_;
};

// The panel's drop target: hands the dropped paths to the panel.
class AudioFileStreamerDropTarget : public wxFileDropTarget {
public:
    explicit AudioFileStreamerDropTarget(AudioFileStreamerGUI& panel) : panel_(panel) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    AudioFileStreamerGUI& panel_;
};

// The streamed players' panels, one factory per type id. GUI start-up.
void addFilePlayerPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels);

} // namespace tarvik
