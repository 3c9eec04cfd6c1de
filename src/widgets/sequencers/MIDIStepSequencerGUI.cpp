/*
 * Connects a bar of controls and a step grid to the step sequencer module. A control's event is
 * turned into a parameter value and committed by onControl or a button handler, and
 * parametersChanged carries changes the other way, from module to controls. The choices count from
 * 0 while their parameters count from 1, so each crossing adds or subtracts one. The module's bank
 * remembers a sequence per channel: choosing a sequence stores it for the current channel, and
 * changing the channel brings the stored one back.
 */
#include "widgets/sequencers/MIDIStepSequencerGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"
#include "widgets/Translate.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/sequencers/PlayListGridFrame.h"
#include "widgets/sequencers/SequencerCanvas.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <filesystem>

namespace tarvik {
namespace {

wxBitmap sequencerButtonImage(const char* file)
{
    return imagesFolderBitmap(file);
}

// A null parameter gives an empty text, so a caller can pass the result of getParameter straight
// in.
std::string sequencerValueText(const Parameter* p)
{
    std::string text;
    if (p)
        p->getValueText(text);
    return text;
}

// A null parameter gives 0, which the 1-based range checks and clamps in onControl and
// parametersChanged treat as out of range.
int sequencerIntOf(const Parameter* p)
{
    int v = 0;
    if (p)
        p->getValue(v);
    return v;
}

bool sequencerFlagOf(const Parameter* p)
{
    bool v = false;
    if (p)
        p->getValue(v);
    return v;
}

// Open and save share this one setting, so each dialog starts where the last accepted one ended.
// The error_code overload of is_directory does not throw; a folder that is gone or cannot be read
// yields an empty string, and the dialog gets no preset folder.
std::string sequencerFolder()
{
    std::string folder;
    readConfigStringValue("Application.nmsdDir", folder);
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

} // namespace

MIDIStepSequencerGUI::MIDIStepSequencerGUI(MIDIStepSequencer& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), parent_(parent)
{
    SetName("panel");
    const int first = takeControlIds(window, 12);
    // The position in this list decides the id: the first entry gets first, the last gets first +
    // 11. The count passed to takeControlIds, the loop bound and the list length must stay equal.
    int* ids[] = {&bpmId_, &sequenceId_, &stepsId_, &channelId_, &openId_, &saveId_, &playlistModeId_,
                  &editPlayListId_, &zoomInId_, &zoomOutId_, &playId_, &stopId_};
    for (int i = 0; i < 12; ++i)
        *ids[i] = first + i;
    applySkinBackground(this);

    // Images and ids are listed in the order of the Button enum, because the loop below indexes
    // both by it. The loop's own order only decides which button is created first, which wxWidgets
    // uses as the tab order.
    const wxBitmap images[] = {sequencerButtonImage("Open.gif"), sequencerButtonImage("Save.gif"), sequencerButtonImage("MagnifyPlus.gif"),
                               sequencerButtonImage("MagnifyMinus.gif"), sequencerButtonImage("VCRPlay.gif"), sequencerButtonImage("VCRStop.gif")};
    const int buttonIds[] = {openId_, saveId_, zoomInId_, zoomOutId_, playId_, stopId_};
    for (int b : {Play, Stop, ZoomIn, ZoomOut, Open, Save})
        buttons_[b] = new wxBitmapButton(this, buttonIds[b], images[b], wxDefaultPosition, wxSize(30, 30),
                                         wxBU_AUTODRAW, wxDefaultValidator, "button");

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    // Stacks the translated parameter name above the control and appends the pair to the bar, so
    // the order of the calls is the order on screen.
    const auto labelled = [this, bar](int parameter, wxWindow* control) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        const Parameter* p = module_.getParameter(parameter);
        box->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? tr(p->getName().c_str()) : "")));
        box->Add(control);
        bar->Add(box);
    };
    bar->Add(buttons_[Open]);
    bar->Add(buttons_[Save]);
    bar->Add(5, 30);
    bar->Add(buttons_[ZoomIn]);
    bar->Add(buttons_[ZoomOut]);
    bar->Add(5, 30);
    bar->Add(buttons_[Play]);
    bar->Add(buttons_[Stop]);
    bar->Add(10, 30);

    Parameter* bpm = module_.getParameter(MIDIStepSequencer::ParamBPM);
    bpm_ = new TextBox(this, bpmId_, wxString::FromUTF8(sequencerValueText(bpm)), wxSize(55, -1), wxTE_PROCESS_ENTER);
    bpm_->Enable(bpm->getState());
    // Enter and leaving the box share one handler, so a typed tempo is taken, or put back if
    // refused, in either case.
    bpm_->Bind(wxEVT_TEXT_ENTER, &MIDIStepSequencerGUI::onControl, this);
    bpm_->Bind(EVT_TEXTBOX_FOCUS_LOST, &MIDIStepSequencerGUI::onControl, this);
    labelled(MIDIStepSequencer::ParamBPM, bpm_);
    bar->Add(5, 30);
    steps_ = makeChoice(stepsId_, MIDIStepSequencer::ParamSteps);
    steps_->Enable(module_.getParameter(MIDIStepSequencer::ParamSteps)->getState());
    labelled(MIDIStepSequencer::ParamSteps, steps_);
    bar->Add(5, 30);
    channel_ = makeChoice(channelId_, MIDIStepSequencer::ParamChannel);
    labelled(MIDIStepSequencer::ParamChannel, channel_);
    bar->Add(5, 30);
    sequence_ = makeChoice(sequenceId_, MIDIStepSequencer::ParamSequence);
    labelled(MIDIStepSequencer::ParamSequence, sequence_);
    bar->Add(5, 30);

    Parameter* mode = module_.getParameter(MIDIStepSequencer::ParamPlaylistMode);
    auto* modeBox = new CheckBox(this, playlistModeId_, wxString::FromUTF8(tr(mode->getName().c_str())));
    modeBox->listener = this;
    playlistMode_ = modeBox;
    playlistMode_->SetValue(sequencerFlagOf(mode));
    // This comes after the enabled states set above, so playlist mode wins over a parameter that
    // is itself enabled. The sequence choice stays usable.
    if (sequencerFlagOf(mode)) {
        bpm_->Disable();
        channel_->Disable();
        steps_->Disable();
    }
    playlistMode_->Bind(wxEVT_CHECKBOX, &MIDIStepSequencerGUI::onControl, this);
    bar->Add(playlistMode_);
    auto* edit = new PButton(this, editPlayListId_, wxString::FromUTF8(tr("Edit PlayList")));
    edit->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onControl, this);
    edit->Bind(wxEVT_MENU, &MIDIStepSequencerGUI::onControl, this);
    bar->Add(edit);

    buttons_[Open]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onOpen, this);
    buttons_[Save]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onSave, this);
    buttons_[ZoomIn]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onZoom, this);
    buttons_[ZoomOut]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onZoom, this);
    buttons_[Play]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onPlayStop, this);
    buttons_[Stop]->Bind(wxEVT_BUTTON, &MIDIStepSequencerGUI::onPlayStop, this);
    // onZoom enables this button again once the zoom is below 32.
    buttons_[ZoomIn]->Disable();
    showPlayState();

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(bar, 0, wxLEFT, 5);
    layout->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
                wxEXPAND);
    canvas_ = new SequencerCanvas(this, module_, window);
    canvas_->SetMinSize(wxSize(StepGridEditor::kLeftMargin + 32 * 16 + 30, 400));
    layout->Add(canvas_, 1, wxEXPAND | wxALL, 2);
    layout->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
                wxEXPAND);
    SetSizer(layout);
    SetClientSize(layout->GetMinSize());
    focusWindow = canvas_;
}

MIDIStepSequencerGUI::~MIDIStepSequencerGUI()
{
    // The window was handed this panel and the module when it was created, so it is deleted here,
    // while the panel's members still exist. The flag is tested as well as the pointer because it
    // tells whether the window is still open.
    if (playListOpen && playListWindow)
        delete playListWindow;
    playListWindow = nullptr;
}

wxCheckBox* MIDIStepSequencerGUI::playlistModeBox() const
{
    return playlistMode_;
}

Choice* MIDIStepSequencerGUI::makeChoice(int id, int parameter)
{
    const Parameter* p = module_.getParameter(parameter);
    auto* choice = new Choice(this, id, wxSize(64, -1));
    // Entries run over the parameter's own range, but the selection is value - 1, so the two agree
    // only for a range that starts at 1: a value of 5 then selects index 4, labelled "5".
    for (int i = static_cast<int>(p->getMin()); i <= static_cast<int>(p->getMax()); ++i)
        choice->Append(wxString::Format("%d", i));
    choice->SetSelection(sequencerIntOf(p) - 1);
    choice->Bind(wxEVT_CHOICE, &MIDIStepSequencerGUI::onControl, this);
    return choice;
}

Parameter* MIDIStepSequencerGUI::getControlParameter(int controlId)
{
    // The check box is the one control given this panel as its listener, so its id alone maps to a
    // parameter and other ids give null.
    return controlId == playlistModeId_ ? module_.getParameter(MIDIStepSequencer::ParamPlaylistMode) : nullptr;
}

void MIDIStepSequencerGUI::showPlayState()
{
    const bool playing = module_.isPlaying();
    buttons_[Play]->Enable(!playing);
    buttons_[Stop]->Enable(playing);
}

// Brings back the sequence the bank holds for a channel, counted from 0. For channel 2 with a
// stored 9, the parameter becomes 10 and the choice moves to index 9. A channel outside 0 to 15
// changes nothing, which also keeps the array index in range.
void MIDIStepSequencerGUI::selectSequenceOf(int channel)
{
    if (channel < 0 || channel >= 16)
        return;
    const int s = std::clamp(module_.bank().seqsPlaying[size_t(channel)], 0, 63);
    Parameter* sequence = module_.getParameter(MIDIStepSequencer::ParamSequence);
    sequence->setValue(s + 1);
    module_.fireParameterUpdate(sequence, true);
    sequence_->SetSelection(s);
}

void MIDIStepSequencerGUI::onControl(wxCommandEvent& event)
{
    // One handler serves text, choice, check box and button events, so the control id alone
    // decides the branch.
    const int id = event.GetId();
    if (id == bpmId_) {
        Parameter* p = module_.getParameter(MIDIStepSequencer::ParamBPM);
        double v = 0.0;
        // Both user limits are accepted. Text that does not parse or lies outside them leaves the
        // parameter alone, and the box goes back to the current value.
        if (PStrtod(bpm_->GetValue().utf8_string(), v) && v >= p->getUserMin() && v <= p->getUserMax()) {
            p->setValue(v);
            commitParameter(&module_, p);
        } else {
            bpm_->ChangeValue(wxString::FromUTF8(sequencerValueText(p)));
        }
    } else if (id == sequenceId_) {
        const int s = sequence_->GetSelection();
        Parameter* p = module_.getParameter(MIDIStepSequencer::ParamSequence);
        p->setValue(s + 1);
        commitParameter(&module_, p);
        // The choice is also stored for the current channel, so that selectSequenceOf can find it
        // later: with channel 3 and the entry "10", seqsPlaying[2] becomes 9.
        const int c = sequencerIntOf(module_.getParameter(MIDIStepSequencer::ParamChannel));
        if (c >= 1 && c <= 16)
            module_.bank().seqsPlaying[size_t(c - 1)] = s;
        canvas_->Refresh(false);
    } else if (id == channelId_) {
        const int c = channel_->GetSelection();
        Parameter* p = module_.getParameter(MIDIStepSequencer::ParamChannel);
        p->setValue(c + 1);
        commitParameter(&module_, p);
        // Called after the channel is committed; c is still the 0-based index that
        // selectSequenceOf expects.
        selectSequenceOf(c);
        canvas_->Refresh(false);
    } else if (id == stepsId_) {
        Parameter* p = module_.getParameter(MIDIStepSequencer::ParamSteps);
        p->setValue(steps_->GetSelection() + 1);
        commitParameter(&module_, p);
        canvas_->Refresh(false);
    } else if (id == playlistModeId_) {
        const bool m = playlistMode_->GetValue();
        Parameter* p = module_.getParameter(MIDIStepSequencer::ParamPlaylistMode);
        p->setValue(m);
        commitParameter(&module_, p);
        // With a sync source set, the tempo and steps controls keep their present state, so
        // leaving playlist mode does not unlock them. The channel depends on the mode alone.
        if (!module_.getSyncSource()) {
            bpm_->Enable(!m);
            steps_->Enable(!m);
        }
        channel_->Enable(!m);
    } else if (id == editPlayListId_) {
        // At most one play list window per panel: while the flag is set, another click does
        // nothing, and playListWindow is not overwritten.
        if (playListOpen)
            return;
        playListWindow = new PlayListGridFrame(this, module_);
        playListWindow->Show();
        playListWindow->Raise();
    }
}

void MIDIStepSequencerGUI::onOpen(wxCommandEvent&)
{
    wxFileDialog dialog(parent_, wxString::FromUTF8(tr("Select a file")), wxString::FromUTF8(sequencerFolder()), "",
                        wxString::FromUTF8(tr("Nodlet MIDISeq files (*.nmsd)|*.nmsd")), wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    // Cancelling leaves both the stored folder and the module untouched.
    if (dialog.ShowModal() != wxID_OK)
        return;
    writeConfigStringValue("Application.nmsdDir", dialog.GetDirectory().utf8_string());
    module_.manualLoad(dialog.GetPath().utf8_string());
    canvas_->Refresh(false);
}

void MIDIStepSequencerGUI::onSave(wxCommandEvent&)
{
    // wxFD_OVERWRITE_PROMPT makes the dialog itself ask before an existing file is chosen, so the
    // save below does not ask again.
    wxFileDialog dialog(parent_, wxString::FromUTF8(tr("Select a file")), wxString::FromUTF8(sequencerFolder()), "",
                        wxString::FromUTF8(tr("Nodlet MIDISeq files (*.nmsd)|*.nmsd")),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    writeConfigStringValue("Application.nmsdDir", dialog.GetDirectory().utf8_string());
    module_.saveSequenceFile(dialog.GetPath().utf8_string());
}

void MIDIStepSequencerGUI::onZoom(wxCommandEvent& event)
{
    int z = canvas_->zoom();
    // The zoom moves in steps of 2. Going down, 16 becomes 14, which fails z >= 15 and stops
    // there; going up, 30 becomes 32 and stops. The button states below use the zoom read back
    // from the canvas and match these limits.
    if (z < 32 && event.GetId() == zoomInId_)
        z += 2;
    else if (z >= 15 && event.GetId() == zoomOutId_)
        z -= 2;
    else
        return;
    canvas_->setZoom(z);
    buttons_[ZoomIn]->Enable(canvas_->zoom() < 32);
    buttons_[ZoomOut]->Enable(canvas_->zoom() > 14);
}

void MIDIStepSequencerGUI::onPlayStop(wxCommandEvent&)
{
    Parameter* play = module_.getParameter(MIDIStepSequencer::ParamPlay);
    // Play and Stop share this handler, and the direction comes from the parameter, not from the
    // button pressed. The new value is set before playing is requested, and the buttons are
    // updated last, from isPlaying().
    const bool on = !sequencerFlagOf(play);
    play->setValue(on);
    module_.requestPlay(on);
    commitParameter(&module_, play);
    showPlayState();
}

void MIDIStepSequencerGUI::parametersChanged(const std::set<int>& ids)
{
    bool refresh = false;
    for (int id : ids) {
        switch (id) {
        case MIDIStepSequencer::ParamBPM: {
            const Parameter* p = module_.getParameter(id);
            bpm_->ChangeValue(wxString::FromUTF8(sequencerValueText(p)));
            // The module can lock the tempo through the parameter's state, so the box follows it
            // along with the value.
            bpm_->Enable(p->getState());
            break;
        }
        case MIDIStepSequencer::ParamSequence: {
            // The clamp keeps both the choice and the bank entry valid: 70 becomes 64 and then
            // index 63, and 0 becomes index 0. The bank is written here too, so a sequence set
            // from outside is remembered for the channel just like one picked by hand.
            const int s = std::clamp(sequencerIntOf(module_.getParameter(id)), 1, 64) - 1;
            const int c = sequencerIntOf(module_.getParameter(MIDIStepSequencer::ParamChannel));
            if (c >= 1 && c <= 16)
                module_.bank().seqsPlaying[size_t(c - 1)] = s;
            sequence_->SetSelection(s);
            refresh = true;
            break;
        }
        case MIDIStepSequencer::ParamSteps: {
            const Parameter* p = module_.getParameter(id);
            // Clamped to the 32 step entries before the shift to a 0-based index.
            steps_->SetSelection(std::clamp(sequencerIntOf(p), 1, 32) - 1);
            steps_->Enable(p->getState());
            refresh = true;
            break;
        }
        case MIDIStepSequencer::ParamChannel: {
            const Parameter* p = module_.getParameter(id);
            const int c = std::clamp(sequencerIntOf(p), 1, 16) - 1;
            channel_->SetSelection(c);
            channel_->Enable(p->getState());
            // A new channel brings its own sequence with it, so the sequence parameter and choice
            // move as well.
            selectSequenceOf(c);
            refresh = true;
            break;
        }
        case MIDIStepSequencer::ParamPlay:
            showPlayState();
            break;
        default:
            break;
        }
    }
    // One repaint covers the whole set of ids; tempo and play changes alone do not touch the grid.
    if (refresh)
        canvas_->Refresh(false);
}

} // namespace tarvik
