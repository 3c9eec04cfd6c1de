/*
 * Runs the streamed player's panel: user actions become parameter changes on the module, and the
 * module's state is read back during GUI idle calls. Buttons, the loop box and dropped files go
 * through setBool or chooseFile, while the position slider seeks the module directly. A file opens
 * some time after it is chosen, so chooseFile and parametersChanged leave fileChanged_ set and
 * guiIdle finishes the job once a reader exists. guiIdle also applies pendingEnable_, the queued
 * on or off state of the transport controls. dragging_ holds back position updates while the user
 * moves the thumb, and updatingSlider_ marks changes the panel makes itself.
 */
#include "widgets/players/AudioFileStreamerGUI.h"

#include "document/media/MediaPool.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "model/parameters/Parameter.h"
#include "modules/players/AudioFileStreamer.h"
#include "platform/preferences/Settings.h"
#include "widgets/Translate.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace tarvik {

namespace {

// The label's text until a reader with frames and a sample rate is there; it has the same shape as
// the text showPosition builds.
const char* const kZeroTimes = "00:00:00 / 00:00:00";

std::string fileNamePart(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Gives the folder of the last file picked in the open dialog, which onButton stores under the
// same key. If that folder is gone, the result is empty and the dialog gets no starting folder.
std::string playerAudioFolder()
{
    std::string folder;
    readConfigStringValue("Application.audioDir", folder);
    // With an error_code argument is_directory reports a missing or unreadable folder as false
    // instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

} // namespace

// For 3725 seconds the parts are 3725 / 3600 = 1, 3725 % 3600 / 60 = 2 and 3725 % 60 = 5, so the
// text is "01:02:05". The casts make the arguments match %llu where uint64_t is a different type.
std::string playerTimeText(uint64_t seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds % 3600 / 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

bool isAudioFilePath(const std::string& path)
{
    std::error_code error;
    // A missing path, a directory or a failed lookup is simply not an audio file; this overload
    // does not throw.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::string extension = std::filesystem::path(path).extension().string();
    // extension() keeps its dot, so fewer than two characters means no extension or a bare dot.
    if (extension.size() < 2)
        return false;
    extension.erase(0, 1);
    // Path and filter are both lowered, so "TAKE.WAV" matches "*.wav". The lambda takes an
    // unsigned char because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string wildcard;
    if (MediaPool* pool = MediaPool::existing())
        pool->getAudioWildcard(wildcard, false);
    // With no media pool, or no filter text from it, this fixed list decides.
    if (wildcard.empty())
        wildcard = "*.wav;*.aif;*.aiff;*.flac;*.w64;*.caf;*.ogg;*.au;*.snd";
    std::transform(wildcard.begin(), wildcard.end(), wildcard.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Each pattern ends at ";", "|" or the end of the filter text.
    const std::string pattern = "*." + extension;
    // A hit counts only where the pattern really ends. For "song.ai" the search finds "*.ai"
    // inside "*.aif" and "*.aiff", but an "f" follows both times, so the path is refused. A
    // closing bracket also ends a pattern, as in a description like "Wave (*.wav)".
    for (size_t at = wildcard.find(pattern); at != std::string::npos; at = wildcard.find(pattern, at + 1)) {
        const size_t after = at + pattern.size();
        if (after == wildcard.size() || wildcard[after] == ';' || wildcard[after] == '|' || wildcard[after] == ')')
            return true;
    }
    return false;
}

std::string playerOpenWildcard()
{
    return MediaFileDialog::wildcard(MediaFileDialog::Audio);
}

// Each control's id is firstId_ plus its enum value: with firstId_ 100, PlayButton is 102 and Loop
// is 107. onButton and getControlParameter undo that sum, so new controls belong before
// ControlCount, which sizes the id request.
AudioFileStreamerGUI::AudioFileStreamerGUI(AudioFileStreamer& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window), firstId_(takeControlIds(window, ControlCount))
{
    SetName("panel");
    applySkinBackground(this);
    auto makeButton = [this](Control c, const char* image) {
        return new wxBitmapButton(this, controlId(c), imagesFolderBitmap(image), wxDefaultPosition, wxSize(30, 30),
                                  wxBU_AUTODRAW, wxDefaultValidator, "button");
    };
    begin_ = makeButton(Begin, "VCRBegin.gif");
    stop_ = makeButton(Stop, "VCRStop.gif");
    play_ = makeButton(PlayButton, "VCRPlay.gif");
    slider_ = new Slider(this, controlId(PositionSlider), 0);
    // The slider counts thousandths of the file, whatever its length; showPosition and sliderFrame
    // both depend on this range.
    slider_->SetRange(0, 1000);
    time_ = new StaticText(this, controlId(TimeLabel), kZeroTimes);
    time_->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // Room for the widest digits, so the label never clips as time passes.
    const wxSize widest = time_->GetTextExtent("88:88:88 / 88:88:88");
    time_->SetMinSize(wxSize(widest.x + 8, widest.y + 2));
    open_ = makeButton(Open, "VCROpen.gif");
    file_ = new StaticText(this, controlId(FileLabel), wxString::FromUTF8(tr("No file loaded")));
    loop_ = new CheckBox(this, controlId(Loop), "");
    loop_->listener = this;

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(file_, 0, wxEXPAND | wxALL, 5);
    column->Add(1, 1);
    column->Add(time_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->Add(slider_, 0, wxEXPAND | wxLEFT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(begin_);
    buttons->Add(stop_);
    buttons->Add(play_);
    buttons->Add(30, 30);
    buttons->Add(open_);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2);
    const Parameter* loopParameter = module_.getParameter(AudioFileStreamer::LoopMode);
    grid->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(loopParameter ? loopParameter->getName() : "")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    grid->Add(loop_);
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->SetMinSize(160, 160);
    SetSizerAndFit(column);

    bool loop = false;
    if (loopParameter)
        loopParameter->getValue(loop);
    loop_->SetValue(loop);
    if (StreamedAudioFileRead* reader = module_.getReader()) {
        showPosition(0);
        showFile(reader->path);
    }
    // The panel starts from the reader itself, not from an earlier open.
    module_.takeWindowFileState();
    // The first guiIdle call applies this to the transport controls and sets it back to -1.
    pendingEnable_ = module_.getReader() ? 1 : 0;
    // The panel owns its drop target from here on, so the target's reference to the panel does not
    // outlive the panel.
    SetDropTarget(new AudioFileStreamerDropTarget(*this));

    // Button clicks travel up to the parent window, so this one binding serves all four buttons.
    Bind(wxEVT_BUTTON, &AudioFileStreamerGUI::onButton, this);
    loop_->Bind(wxEVT_CHECKBOX, &AudioFileStreamerGUI::onLoop, this);
    slider_->Bind(wxEVT_SLIDER, &AudioFileStreamerGUI::onSlider, this);
    // These events only update the time text; releasing the thumb has its own handler, which
    // seeks.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK})
        slider_->Bind(type, &AudioFileStreamerGUI::onScroll, this);
    slider_->Bind(wxEVT_SCROLL_THUMBRELEASE, &AudioFileStreamerGUI::onRelease, this);
}

// Enum values that are not bitmap buttons, such as Loop or TimeLabel, give null.
wxBitmapButton* AudioFileStreamerGUI::button(Control c) const
{
    switch (c) {
    case Begin:
        return begin_;
    case Stop:
        return stop_;
    case PlayButton:
        return play_;
    case Open:
        return open_;
    default:
        return nullptr;
    }
}

void AudioFileStreamerGUI::showFile(const std::string& path)
{
    file_->SetLabel(wxString::FromUTF8(tr("File: ") + fileNamePart(path)));
}

// At 44100 frames a second and 441000 frames in the file, frame 220500 shows "00:00:05 / 00:00:10"
// and puts the slider at 500. Without a reader, or with a zero length or rate, the label falls
// back to zero times and the slider stays where it is, which also avoids dividing by zero.
void AudioFileStreamerGUI::showPosition(uint64_t frame)
{
    const StreamedAudioFileRead* reader = module_.getReader();
    std::string text = kZeroTimes;
    if (reader && reader->frames() > 0 && reader->formatRecord.samplerate > 0) {
        const auto rate = static_cast<uint64_t>(reader->formatRecord.samplerate);
        const auto frames = static_cast<uint64_t>(reader->frames());
        text = playerTimeText(frame / rate) + " / " + playerTimeText(frames / rate);
        // onSlider ignores events while this flag is set, so moving the thumb from here cannot
        // turn into a seek.
        updatingSlider_ = true;
        slider_->SetValue(static_cast<int>(static_cast<double>(frame) / static_cast<double>(frames) * 1000.0));
        updatingSlider_ = false;
    }
    // This runs again and again during playback, so the label is touched only when its text
    // differs.
    if (time_->GetLabel().utf8_string() != text)
        time_->SetLabel(wxString::FromUTF8(text));
}

// The reverse of showPosition's scaling: slider value 250 in a file of 441000 frames gives frame
// 110250. One slider step is a thousandth of the file, so long files are sought coarsely. Without
// a reader the result is 0.
uint64_t AudioFileStreamerGUI::sliderFrame() const
{
    const StreamedAudioFileRead* reader = module_.getReader();
    return reader ? static_cast<uint64_t>(static_cast<double>(reader->frames()) * 0.001 * slider_->GetValue()) : 0;
}

// The translated text is kept in status_ even when the panel has no window to show it in.
void AudioFileStreamerGUI::setStatus(const char* text)
{
    status_ = tr(text);
    if (window_)
        window_->setStatusText(status_);
}

// Switches are written as 1.0 or 0.0 and then committed for the module; an id the module does not
// have is ignored.
void AudioFileStreamerGUI::setBool(int id, bool value)
{
    Parameter* p = module_.getParameter(id);
    if (!p)
        return;
    p->setValue(value ? 1.0 : 0.0);
    commitParameter(&module_, p);
}

// Shared by the open dialog and file drops. It sets the path parameter and leaves the rest to
// guiIdle.
void AudioFileStreamerGUI::chooseFile(const std::string& path)
{
    Parameter* p = module_.getParameter(AudioFileStreamer::AudioFile);
    if (!p)
        return;
    p->setValue(path);
    commitParameter(&module_, p);
    // The module opens the file on its command queue; the idle round
    // enables the transport once the file is open.
    fileChanged_ = true;
    // With a reader already there, the new name and a zero position appear at once; otherwise
    // guiIdle shows them after the open.
    if (module_.getReader()) {
        if (!dragging_)
            showPosition(0);
        showFile(path);
    }
}

// Only the first path is looked at; further files in the same drop are ignored.
bool AudioFileStreamerGUI::dropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || !isAudioFilePath(paths.front()))
        return false;
    chooseFile(paths.front());
    return true;
}

// Subtracting firstId_ turns the event's id back into a Control value. Events from other controls
// are skipped so that other handlers can see them.
void AudioFileStreamerGUI::onButton(wxCommandEvent& event)
{
    const int control = event.GetId() - firstId_;
    if (control == PlayButton) {
        setBool(AudioFileStreamer::Play, true);
        // The buttons swap at once, without waiting for parametersChanged, which sets the same
        // states when the Play change comes back.
        stop_->Enable(true);
        play_->Enable(false);
        setStatus("Playing");
    } else if (control == Stop) {
        setBool(AudioFileStreamer::Play, false);
        stop_->Enable(false);
        play_->Enable(true);
        setStatus("Stopped");
    } else if (control == Begin) {
        setBool(AudioFileStreamer::Home, true);
        if (!dragging_)
            showPosition(0);
    } else if (control == Open) {
        wxFileDialog dialog(window_ ? ModuleWindow::windowOf(window_->getParentWindow()) : this,
                            wxString::FromUTF8(tr("Open an audio file")), wxString::FromUTF8(playerAudioFolder()), "",
                            wxString::FromUTF8(playerOpenWildcard()), wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        const int answer = dialog.ShowModal();
        // The module window stays in front of the main window.
        if (wxWindow* top = wxGetTopLevelParent(this))
            top->Raise();
        if (answer != wxID_OK)
            return;
        // Stored only after a confirmed choice, so cancelling keeps the earlier folder.
        writeConfigStringValue("Application.audioDir", dialog.GetDirectory().utf8_string());
        chooseFile(dialog.GetPath().utf8_string());
    } else {
        event.Skip();
    }
}

void AudioFileStreamerGUI::onLoop(wxCommandEvent&)
{
    setBool(AudioFileStreamer::LoopMode, loop_->GetValue());
}

void AudioFileStreamerGUI::onSlider(wxCommandEvent&)
{
    if (updatingSlider_)
        return;
    // dragging_ is set around the seek so that a position update arriving meanwhile leaves the
    // thumb alone.
    dragging_ = true;
    if (module_.getReader())
        module_.seek(sliderFrame());
    dragging_ = false;
}

// Previews the time under the thumb. dragging_ stays set after this returns, so idle updates
// cannot pull the thumb back before onRelease or onSlider clears it.
void AudioFileStreamerGUI::onScroll(wxScrollEvent& event)
{
    event.Skip();
    if (!module_.getReader())
        return;
    dragging_ = true;
    const uint64_t frame = sliderFrame();
    // The display follows the thumb; the seek waits for its release.
    const std::string before = time_->GetLabel().utf8_string();
    updatingSlider_ = true;
    const StreamedAudioFileRead* reader = module_.getReader();
    // A rate below 1 is raised to 1, so the divisions below cannot divide by zero.
    const auto rate = static_cast<uint64_t>(std::max(reader->formatRecord.samplerate, 1));
    const std::string text =
        playerTimeText(frame / rate) + " / " + playerTimeText(static_cast<uint64_t>(reader->frames()) / rate);
    if (before != text)
        time_->SetLabel(wxString::FromUTF8(text));
    updatingSlider_ = false;
}

// Ends the drag and makes the seek that onScroll put off, using the thumb's final place.
void AudioFileStreamerGUI::onRelease(wxScrollEvent& event)
{
    event.Skip();
    dragging_ = false;
    if (module_.getReader())
        module_.seek(sliderFrame());
}

// Brings the controls in line with parameters that changed, wherever the change came from. It does
// not write parameters, so a change made by the panel itself can come back here without starting a
// loop.
void AudioFileStreamerGUI::parametersChanged(const std::set<int>& ids)
{
    for (const int id : ids) {
        if (id == AudioFileStreamer::AudioFile) {
            const Parameter* p = module_.getParameter(id);
            const std::string path = p ? p->getStringValue() : std::string();
            if (path.empty())
                file_->SetLabel(wxString::FromUTF8(tr("No file loaded")));
            else
                showFile(path);
            fileChanged_ = true;
        } else if (id == AudioFileStreamer::Play) {
            bool playing = false;
            module_.getParameter(id)->getValue(playing);
            stop_->Enable(playing);
            if (playing) {
                play_->Enable(false);
                setStatus("Playing");
            } else {
                // Play is offered again only if a file is open.
                play_->Enable(module_.getReader() != nullptr);
                setStatus("Stopped");
            }
        } else if (id == AudioFileStreamer::Home) {
            if (!dragging_)
                showPosition(0);
        } else if (id == AudioFileStreamer::LoopMode) {
            bool loop = false;
            module_.getParameter(id)->getValue(loop);
            loop_->SetValue(loop);
        }
    }
}

// The order matters: the open result is read first, then the end of playback, which may override
// it, and only then is pendingEnable_ applied, so both take effect in the same call. File changes
// are handled on every call, the running position only after more than 950 ms have added up.
void AudioFileStreamerGUI::guiIdle(double elapsedMs)
{
    idleMs_ += elapsedMs;
    // The outcome of the player's last open: a file brings the transport,
    // none (an open that failed) takes it away.
    const int32_t opened = module_.takeWindowFileState();
    // Any other value means there is no news, and a state already queued is kept.
    if (opened == 0 || opened == 1)
        pendingEnable_ = opened;
    if (module_.takeWindowStopped()) {
        // Played to the end: the player is back at the start, ready again.
        if (!dragging_)
            showPosition(0);
        if (module_.getReader())
            pendingEnable_ = 1;
    }
    if (pendingEnable_ == 0 || pendingEnable_ == 1) {
        const bool on = pendingEnable_ == 1;
        for (wxWindow* control : {static_cast<wxWindow*>(begin_), static_cast<wxWindow*>(play_),
                                  static_cast<wxWindow*>(stop_), static_cast<wxWindow*>(slider_)})
            control->Enable(on);
        // Enabling the transport leaves Stop off; onButton or parametersChanged turns it on when
        // playback starts.
        if (on)
            stop_->Enable(false);
        // Back to -1, so later calls do not overwrite the button states that play and stop set.
        pendingEnable_ = -1;
    }
    if (idleMs_ > 950) {
        idleMs_ = 0;
        // With a file change waiting, the round goes on below instead of showing the running
        // position.
        if (!fileChanged_) {
            if (module_.isPlaying() && !dragging_)
                showPosition(module_.getPosition());
            return;
        }
    }
    if (!fileChanged_)
        return;
    if (!dragging_)
        showPosition(0);
    if (!module_.getReader()) {
        // Not open yet: wait, unless the module gave up (it clears the path).
        const Parameter* p = module_.getParameter(AudioFileStreamer::AudioFile);
        if (p && !p->getStringValue().empty())
            return;
        fileChanged_ = false;
        return;
    }
    showFile(module_.getReader()->path);
    // Set after the block that applies it, so the controls come on with the next idle call.
    pendingEnable_ = 1;
    fileChanged_ = false;
}

// Loop is the one control tied directly to a parameter; other ids give null.
Parameter* AudioFileStreamerGUI::getControlParameter(int controlId)
{
    return controlId == firstId_ + Loop ? module_.getParameter(AudioFileStreamer::LoopMode) : nullptr;
}

// Converts the names to UTF-8 strings, the form dropFiles takes.
bool AudioFileStreamerDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    std::vector<std::string> paths;
    for (const wxString& name : names)
        paths.push_back(name.utf8_string());
    panel_.dropFiles(paths);
    return true;
}

// The factory captures nothing, so the same code serves each output count. If the module is not a
// streamed player or there is no parent window, it falls back to the generic panel. The window
// cast may give null, in which case the panel works without a status line.
void addFilePlayerPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    for (const int32_t outputs : AudioFileStreamer::kOutputCounts)
        panels.emplace_back(AudioFileStreamer::typeIdOf(outputs), [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* player = dynamic_cast<AudioFileStreamer*>(module);
            if (!player || !window)
                return GUIContainer::createGenericPanel(module, parent);
            return new AudioFileStreamerGUI(*player, window, dynamic_cast<GUIContainer*>(window));
        });
}

} // namespace tarvik
