/*
 * Builds the panel of a MIDI file player and keeps its controls and the module's parameters in
 * step both ways. User actions come in through onCommand, onSlider and onScroll, which set
 * parameters or seek; parameter changes come back through parametersChanged. guiIdle takes the
 * flags in the module's panelState and refreshes the display about once a second. The Control
 * values serve both as index into controls_ and as offset of the window ids. While dragging_ is
 * set, the periodic and parameter-driven refreshes leave the position slider to the user.
 */
#include "widgets/recorders/MIDIFilePlayerGUI.h"

#include "document/media/MediaPool.h"
#include "document/media/MediaPoolRecord.h"
#include "files/midi/MIDIFile.h"
#include "model/context/GUIContainer.h"
#include "model/parameters/Parameter.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "platform/folders/Folders.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/TransportImages.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tarvik {

namespace {
using MFP = MIDIFilePlayer;

std::string lowered(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isOn(const Parameter* p)
{
    bool on = false;
    p->getValue(on);
    return on;
}

// The option parameters in the order of their check boxes.
constexpr int kOptionParameters[] = {MFP::LoopMode, MFP::FollowTransport, MFP::ResetAtEnd};
} // namespace

MIDIFilePlayerGUI::MIDIFilePlayerGUI(MIDIFilePlayer& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window), idBase_(takeControlIds(window, kControls) - 1)
{
    SetName("panel");
    applySkinBackground(this);
    if (MediaPool* pool = MediaPool::existing()) {
        // Removed before it is added, so the panel is not entered twice. The destructor takes it
        // out again, since the pool must not call a panel that is gone.
        pool->removeUser(MediaPool::MIDI, this);
        pool->addUser(MediaPool::MIDI, this);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(10);
    column->Add(buildFileRow(), 0, wxEXPAND | wxLEFT | wxTOP | wxRIGHT, 5);
    column->AddSpacer(10);

    info_ = new StaticText(this, idOf(Info), "", wxSize(280, 30));
    info_->SetFont(wxFont(wxFontInfo(11).Family(wxFONTFAMILY_DEFAULT)));
    column->Add(info_, 0, wxEXPAND | wxLEFT, 5);
    position_ = new Slider(this, idOf(Position), 0);
    position_->SetRange(0, 1000);
    position_->SetValue(0);
    column->Add(position_, 0, wxEXPAND | wxLEFT, 5);

    column->Add(buildSpeedRow(), 0, wxEXPAND | wxALL, 5);
    column->Add(buildTransport(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->Add(buildOptions(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);

    controls_[Position] = position_;
    controls_[Info] = info_;
    // Has to follow the build steps and the two controls_ entries above: it works through info_,
    // position_, options_ and the button pointers that they set.
    showInitialState();
    SetDropTarget(new MIDIFilePlayerDropTarget(*this));
    bindEvents();
}

wxString MIDIFilePlayerGUI::parameterName(int id) const
{
    return wxString::FromUTF8(module_.getParameter(id)->getName());
}

wxSizer* MIDIFilePlayerGUI::buildFileRow()
{
    auto* fileRow = new wxFlexGridSizer(3, 0, 0);
    fileRow->AddGrowableCol(1);
    fileRow->Add(new StaticText(this, wxID_ANY, parameterName(MFP::FileChoice)), 0,
                 wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    choice_ = new Choice(this, idOf(File), wxSize(180, -1));
    choice_->SetMinSize(wxSize(180, -1));
    Parameter* file = module_.getParameter(MFP::FileChoice);
    for (const std::string& c : file->getChoices())
        choice_->Append(wxString::FromUTF8(c));
    choice_->SetStringSelection(wxString::FromUTF8(file->getStringValue()));
    choice_->listener = this;
    fileRow->Add(choice_, 1, wxEXPAND | wxLEFT, 5);
    auto* add = new PButton(this, idOf(AddFiles), _("Add files"));
    fileRow->Add(add, 0, wxLEFT, 5);
    controls_[File] = choice_;
    controls_[AddFiles] = add;
    return fileRow;
}

wxSizer* MIDIFilePlayerGUI::buildSpeedRow()
{
    auto* speedRow = new wxFlexGridSizer(4, 0, 5);
    speedRow->AddGrowableCol(2);
    // An empty cell for column 0. It puts the label into column 1 and the slider into column 2,
    // the one that grows.
    speedRow->Add(1, 1);
    speedRow->Add(new StaticText(this, wxID_ANY, parameterName(MFP::Speed)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    auto* speed = new Slider(this, idOf(SpeedSlider), 0);
    speed->listener = this;
    speed_ = speed;
    speedRow->Add(speed_, 1, wxEXPAND);
    speedText_ = new TextBox(this, idOf(SpeedText), "", wxSize(70, -1), wxTE_PROCESS_ENTER);
    speedRow->Add(speedText_, 1, wxEXPAND);
    controls_[SpeedSlider] = speed_;
    controls_[SpeedText] = speedText_;
    return speedRow;
}

wxSizer* MIDIFilePlayerGUI::buildTransport()
{
    auto* transport = new wxBoxSizer(wxHORIZONTAL);
    const char* images[] = {"VCRBegin.gif", "VCRStop.gif", "VCRPlay.gif"};
    const TransportGlyph glyphs[] = {TransportGlyph::Begin, TransportGlyph::Stop, TransportGlyph::Play};
    // Begin + b walks through the Control values, so Begin, Stop and Play must stay consecutive
    // and in the order of both arrays: b = 2 joins the Play image, its glyph and controls_[Play].
    for (int b = 0; b < 3; ++b) {
        auto* button = new wxBitmapButton(this, idOf(static_cast<Control>(Begin + b)),
                                          transportButtonImage(images[b], glyphs[b]), wxDefaultPosition,
                                          wxSize(30, 30), wxBU_AUTODRAW, wxDefaultValidator, "button");
        controls_[Begin + b] = button;
        transport->Add(button);
    }
    return transport;
}

wxSizer* MIDIFilePlayerGUI::buildOptions()
{
    auto* optionGrid = new wxFlexGridSizer(2, 5, 5);
    // The same k picks the parameter, the box and the Control value Loop + k. Loop, Follow and
    // Reset must therefore keep the order of kOptionParameters; onCommand and parametersChanged
    // rely on these indices too.
    for (int k = 0; k < 3; ++k) {
        optionGrid->Add(new StaticText(this, wxID_ANY, parameterName(kOptionParameters[k])), 0,
                        wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        auto* box = new CheckBox(this, idOf(static_cast<Control>(Loop + k)), "");
        box->listener = this;
        box->SetValue(isOn(module_.getParameter(kOptionParameters[k])));
        options_[k] = box;
        controls_[Loop + k] = box;
        optionGrid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
    }
    return optionGrid;
}

void MIDIFilePlayerGUI::showInitialState()
{
    showSpeed();
    options_[0]->Enable(module_.getParameter(MFP::LoopMode)->getState());
    // The stored 1 or 0 is picked up by the guiIdle call at the end, which enables or disables the
    // transport buttons and the slider. Passing 0.0 there leaves the refresh clock where it is.
    if (module_.hasFile()) {
        module_.panelState().fileState.store(1);
        refreshInfo(0.0);
    } else {
        module_.panelState().fileState.store(0);
        info_->SetLabel(wxString::FromUTF8(module_.getInfoText()));
    }
    guiIdle(0.0);
}

void MIDIFilePlayerGUI::bindEvents()
{
    Bind(wxEVT_BUTTON, &MIDIFilePlayerGUI::onCommand, this);
    Bind(wxEVT_CHECKBOX, &MIDIFilePlayerGUI::onCommand, this);
    Bind(wxEVT_CHOICE, &MIDIFilePlayerGUI::onCommand, this);
    Bind(wxEVT_MENU, &MIDIFilePlayerGUI::onCommand, this);
    Bind(wxEVT_TEXT_ENTER, &MIDIFilePlayerGUI::onCommand, this);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &MIDIFilePlayerGUI::onCommand, this);
    position_->Bind(wxEVT_SLIDER, &MIDIFilePlayerGUI::onSlider, this);
    speed_->Bind(wxEVT_SLIDER, &MIDIFilePlayerGUI::onSlider, this);
    // Bound on the position slider alone, so scrolling the speed slider does not reach onScroll
    // and cannot set dragging_.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
        position_->Bind(type, &MIDIFilePlayerGUI::onScroll, this);
}

MIDIFilePlayerGUI::~MIDIFilePlayerGUI()
{
    if (MediaPool* pool = MediaPool::existing())
        pool->removeUser(MediaPool::MIDI, this);
    // The window owns its drop target, so this deletes it while the panel it refers to is still
    // there.
    SetDropTarget(nullptr);
}

void MIDIFilePlayerGUI::setStatus(const char* text)
{
    status_ = wxGetTranslation(text).utf8_string();
    if (window_)
        window_->setStatusText(status_);
}

void MIDIFilePlayerGUI::commit(int id)
{
    commitParameter(&module_, module_.getParameter(id));
}

void MIDIFilePlayerGUI::showSpeed()
{
    Parameter* speed = module_.getParameter(MFP::Speed);
    // The cast cuts off the fraction: a normalized 0.5 gives 127.5 and shows as 127. Reading that
    // back would give 127 / 255, about 0.498, so the parameter keeps the exact value and the
    // slider merely shows it.
    speed_->SetValue(static_cast<int>(speed->getNormalizedValue() * 255.0));
    std::string text;
    speed->getValueText(text);
    // ChangeValue sends no text event, unlike SetValue, so showing a value does not look like an
    // entry by the user.
    speedText_->ChangeValue(wxString::FromUTF8(text));
}

void MIDIFilePlayerGUI::showPlaying(bool playing)
{
    controls_[Stop]->Enable(playing);
    controls_[Play]->Enable(!playing && module_.hasFile());
    setStatus(playing ? "Playing" : "Stopped");
}

double MIDIFilePlayerGUI::playedFraction() const
{
    const MIDIFile* file = module_.file();
    // No file or a length of zero counts as the start, which also avoids dividing by zero.
    // Position 30 in a file of length 120 gives 0.25, slider step 250.
    return file && file->length > 0 ? module_.position() / file->length : 0.0;
}

// Shows the module's info text and puts the slider at fraction. The label is set only when its
// text differs, which spares repaints on the periodic calls. Without a file the slider stays where
// it is.
void MIDIFilePlayerGUI::refreshInfo(double fraction)
{
    const wxString text = wxString::FromUTF8(module_.getInfoText());
    if (info_->GetLabel() != text)
        info_->SetLabel(text);
    if (!module_.hasFile())
        return;
    // The flag makes onSlider and onScroll ignore events raised while SetValue runs; otherwise a
    // mere refresh could seek in the file. The clamp keeps a position past the end at 1000.
    updatingSlider_ = true;
    position_->SetValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000.0));
    updatingSlider_ = false;
}

Parameter* MIDIFilePlayerGUI::getControlParameter(int controlId)
{
    // Just the loop box and the file choice are answered here. Other ids give null, including
    // those of the speed slider and the other two option boxes.
    if (controlId == idOf(Loop))
        return module_.getParameter(MFP::LoopMode);
    if (controlId == idOf(File))
        return module_.getParameter(MFP::FileChoice);
    return nullptr;
}

void MIDIFilePlayerGUI::onCommand(wxCommandEvent& event)
{
    // Undoes the id offset: if takeControlIds gave 500, idBase_ is 499 and id 502 becomes Control
    // value 2. Ids outside the panel's range end in the default case, which passes the event on.
    const int control = event.GetId() - idBase_ - 1;
    auto setBool = [&](int id, bool on) {
        module_.getParameter(id)->setValue(on);
        commit(id);
    };
    switch (control) {
    case Play:
        setBool(MFP::Play, true);
        // Buttons and status are set at once, because parametersChanged ignores Play unless an
        // entry after the first is selected in the file list.
        controls_[Stop]->Enable(true);
        controls_[Play]->Enable(false);
        setStatus("Playing");
        break;
    case Stop:
        setBool(MFP::Play, false);
        controls_[Stop]->Enable(false);
        controls_[Play]->Enable(true);
        setStatus("Stopped");
        break;
    case Begin:
        setBool(MFP::Home, true);
        if (!dragging_)
            refreshInfo(0.0);
        break;
    case Loop:
    case Follow:
    case Reset:
        setBool(kOptionParameters[control - Loop], options_[control - Loop]->GetValue());
        break;
    case SpeedText: {
        Parameter* speed = module_.getParameter(MFP::Speed);
        double value = 0.0;
        const std::string text = speedText_->GetValue().utf8_string();
        // Text that is no number or lies outside the range is refused, not clamped, and the box
        // goes back to the parameter's current value. With a range of 0.5 to 2, typing 3 changes
        // nothing. The status line shows the value in force either way.
        if (PStrtod(text, value) && value >= speed->getMin() && value <= speed->getMax()) {
            speed->setValue(static_cast<float>(value));
            speed_->SetValue(static_cast<int>(speed->getNormalizedValue() * 255.0));
            commit(MFP::Speed);
        } else {
            std::string shown;
            speed->getValueText(shown);
            speedText_->ChangeValue(wxString::FromUTF8(shown));
        }
        std::string formatted;
        module_.formatValue(speed, formatted);
        status_ = speed->getName() + ": " + formatted;
        if (window_)
            window_->setStatusText(status_);
        break;
    }
    case File:
        module_.getParameter(MFP::FileChoice)->setValue(choice_->GetStringSelection().utf8_string());
        commit(MFP::FileChoice);
        if (!dragging_)
            refreshInfo(0.0);
        setStatus("Stopped");
        break;
    case AddFiles:
        openMediaFileDialog(this, MediaPool::MIDI);
        break;
    default:
        event.Skip();
        break;
    }
}

void MIDIFilePlayerGUI::onSlider(wxCommandEvent& event)
{
    if (event.GetId() == idOf(SpeedSlider)) {
        setParameterFromControl(&module_, module_.getParameter(MFP::Speed), window_, speed_->GetValue() / 255.0);
        std::string text;
        module_.getParameter(MFP::Speed)->getValueText(text);
        speedText_->ChangeValue(wxString::FromUTF8(text));
        return;
    }
    if (updatingSlider_)
        return;
    // Set around the seek so that a refresh running meanwhile does not move the slider under the
    // user. Step 250 seeks to 0.25 of the file.
    dragging_ = true;
    module_.seekTo(position_->GetValue() / 1000.0);
    dragging_ = false;
}

void MIDIFilePlayerGUI::onScroll(wxScrollEvent& event)
{
    event.Skip();
    if (updatingSlider_)
        return;
    // Letting go of the thumb ends the drag and seeks to its final position. The other scroll
    // events set dragging_, which holds until a release or a slider event clears it, and just
    // update the display.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBRELEASE) {
        dragging_ = false;
        module_.seekTo(event.GetPosition() / 1000.0);
        return;
    }
    dragging_ = true;
    refreshInfo(event.GetPosition() / 1000.0);
}

void MIDIFilePlayerGUI::parametersChanged(const std::set<int>& ids)
{
    for (int id : ids) {
        Parameter* p = module_.getParameter(id);
        switch (id) {
        case MFP::Play:
            // Selection 0 or none leaves the transport buttons and the status as they are.
            if (choice_->GetSelection() > 0)
                showPlaying(isOn(p));
            break;
        case MFP::Speed:
            showSpeed();
            break;
        case MFP::LoopMode:
            options_[0]->Enable(p->getState());
            options_[0]->SetValue(isOn(p));
            break;
        case MFP::FileChoice: {
            const int index = choice_->FindString(wxString::FromUTF8(p->getStringValue()));
            if (index != wxNOT_FOUND && index != choice_->GetSelection())
                choice_->SetSelection(index);
            if (!dragging_)
                refreshInfo(0.0);
            // Asks guiIdle for another refresh at its next tick, which also stores fileState 1 if
            // the module has a file by then and so enables the buttons.
            refreshPending_ = true;
            setStatus("Stopped");
            break;
        }
        case MFP::FollowTransport:
            options_[1]->SetValue(isOn(p));
            break;
        case MFP::ResetAtEnd:
            options_[2]->SetValue(isOn(p));
            break;
        default:
            break;
        }
    }
    // The exchange comes first in the condition, so the request is used up even during a drag and
    // does not move the slider afterwards.
    if (module_.panelState().refreshAfterHome.exchange(false) && !dragging_)
        refreshInfo(playedFraction());
}

void MIDIFilePlayerGUI::guiIdle(double elapsedMs)
{
    idleMs_ += elapsedMs;
    MIDIFilePlayer::PanelState& state = module_.panelState();
    // Takes the value and leaves -1, meaning nothing new, so each load or unload is handled once.
    const int fileState = state.fileState.exchange(-1);
    if (fileState == 0 || fileState == 1) {
        const bool loaded = fileState == 1;
        for (Control c : {Begin, Play, Stop})
            controls_[c]->Enable(loaded);
        // Stop starts disabled after a load; showPlaying below then sets Stop and Play by the Play
        // parameter, in case the file is already running.
        if (loaded)
            controls_[Stop]->Enable(false);
        else
            position_->SetValue(0);
        position_->Enable(loaded);
        if (module_.hasFile())
            showPlaying(isOn(module_.getParameter(MFP::Play)));
    }
    // Moved into the panel's own flag and served at the next tick, so several requests within a
    // second cost one refresh.
    if (state.refreshPending.exchange(false))
        refreshPending_ = true;
    // Calls 16 ms apart reach 960 on the sixtieth, which triggers the tick; the surplus of 10 is
    // dropped. A pending refresh goes before the playing position.
    if (idleMs_ > 950.0) {
        idleMs_ = 0.0;
        if (refreshPending_) {
            if (!dragging_)
                refreshInfo(0.0);
            // The fileState block above has already run in this pass, so the buttons follow at the
            // next guiIdle call.
            if (module_.hasFile())
                state.fileState.store(1);
            refreshPending_ = false;
        } else if (module_.isPlaying() && !dragging_) {
            refreshInfo(playedFraction());
        }
    }
}

void MIDIFilePlayerGUI::fileAdded(const std::string&, const std::string& name, int32_t)
{
    choice_->Append(wxString::FromUTF8(name));
}

void MIDIFilePlayerGUI::fileRemoved(const std::string&, const std::string& name, int32_t)
{
    // The false makes the search ignore case. A name that is not in the list is passed over.
    const int index = choice_->FindString(wxString::FromUTF8(name), false);
    if (index != wxNOT_FOUND)
        choice_->Delete(static_cast<unsigned>(index));
}

bool MIDIFilePlayerGUI::dropFiles(const std::vector<std::string>& paths)
{
    MediaPool* pool = MediaPool::instance();
    // The set sorts the paths and drops duplicates, so the file selected is the first in sort
    // order, not the first dropped: b.mid and a.mid together select a.mid. Every path is handed to
    // the pool, whatever its extension.
    const std::set<std::string> ordered(paths.begin(), paths.end());
    std::string first;
    for (const std::string& path : ordered) {
        const int result = pool->loadFile(path);
        // A MIDI file by its extension, that the pool took as one; a name
        // that merely contains ".mid" somewhere is none.
        std::string extension;
        wrap_FilenameExtension(path, extension);
        extension = lowered(extension);
        bool midi = extension == "mid" || extension == "midi";
        if (midi) {
            // The reader is held just for this look-up and ends with the block, before the next
            // loadFile; record must not be used beyond it.
            MediaPool::Reader pin(*pool);
            const MediaPoolRecord* record = pin->findPath(path);
            midi = record && record->midi();
        }
        if (midi && result == MediaPool::Loaded && first.empty())
            first = path;
    }
    // False means that no MIDI file was newly loaded. Other files the pool accepted stay in it.
    if (first.empty())
        return false;
    const std::string name = pool->makeUniqueName(first);
    const int index = choice_->FindString(wxString::FromUTF8(name), false);
    if (index != wxNOT_FOUND)
        choice_->SetSelection(index);
    // The parameter is set by name even if the list has no such entry yet.
    Parameter* file = module_.getParameter(MFP::FileChoice);
    file->setValue(name);
    module_.fireParameterUpdate(file, true);
    return true;
}

bool MIDIFilePlayerDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    // The drop is reported as accepted whatever dropFiles answers.
    panel_.dropFiles(MediaFileDialog::toPaths(names));
    return true;
}

} // namespace tarvik
