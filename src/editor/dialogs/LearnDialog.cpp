/*
 * Carries a learned controller from the MIDI source to the target parameter without blocking the
 * GUI. The timer does no work itself: each tick wakes the event loop, whose idle pass runs onIdle,
 * and that method polls, links and ends the dialog. Cancel and close first disarm the source
 * through stopLearning; every one of these ways out goes through finish, which acts once.
 */
#include "editor/dialogs/LearnDialog.h"

#include "model/context/UserMessenger.h"
#include "model/midi/MIDICCSource.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/preferences/Settings.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/Translate.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

namespace {

constexpr int kWakeTimerId = 30001;
// At 20 ms the source is polled about 50 times a second while no other events come in.
constexpr int kWakeMilliseconds = 20;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(LearnDialog, ModalDialog)
    EVT_BUTTON(LearnDialog::kCancelId, LearnDialog::onCancel)
    EVT_IDLE(LearnDialog::onIdle)
    EVT_CLOSE(LearnDialog::onClose)
    EVT_CHOICE(LearnDialog::kCCTypeId, LearnDialog::onCCTypeChoice)
    EVT_TIMER(kWakeTimerId, LearnDialog::onWake)
wxEND_EVENT_TABLE()
// clang-format on

std::string LearnDialog::ccTypeKey(const std::string& sourceName)
{
    return "MIDICCSources." + sourceName + ".DefaultCCType";
}

LearnDialog::LearnDialog(wxWindow* parent, Parameter* target, MIDIParamsSource* source)
    : ModalDialog(parent, tr("Learning parameter...")), target_(target), source_(source),
      wake_(this, kWakeTimerId)
{
    // Idle events reach this window only when asked for.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);

    const std::string text = tr("Learning parameter: ") + (target_ ? target_->getName() : std::string()) +
                             "\n\n" + tr("Use the slider/knob/button on your MIDI controller") + "\n" +
                             tr("that will control the parameter");
    auto* message = new StaticText(this, wxID_ANY, wxString::FromUTF8(text));
    cancel_ = new wxButton(this, kCancelId, _("Cancel"));

    // Null when there is no source or it is another kind of MIDI source; the CC type choice is
    // then shown at 0 and has no effect.
    auto* cc = dynamic_cast<MIDICCSource*>(source_);
    if (cc)
        cc->setLearnCCType(0);
    wxString labels[MIDICCSource::kCCTypeCount];
    for (int32_t i = 0; i < MIDICCSource::kCCTypeCount; ++i)
        labels[i] = wxGetTranslation(MIDICCSource::ccTypeLabel(i));
    auto* typeLabel = new StaticText(this, wxID_ANY, _("CC Type"));
    choice_ = new Choice(this, kCCTypeId, wxDefaultSize, MIDICCSource::kCCTypeCount, labels);
    choice_->SetSelection(0);
    if (cc) {
        int32_t type = 0;
        readConfigIntValue(ccTypeKey(cc->getName()), type);
        // A stored index outside the label range falls back to 0, so neither the choice nor the
        // source gets a type that has no label.
        if (type < 0 || type >= MIDICCSource::kCCTypeCount)
            type = 0;
        choice_->SetSelection(type);
        cc->setLearnCCType(type);
    }

    auto* column = new wxFlexGridSizer(1, 5, 5);
    column->Add(message, 0, wxALL, 5);
    auto* typeRow = new wxFlexGridSizer(2, 5, 5);
    typeRow->Add(typeLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    typeRow->Add(choice_, 0, wxALL, 5);
    column->Add(typeRow, 0, wxALL, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    column->Add(cancel_, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(column);
    fitToContents(true);
    wake_.Start(kWakeMilliseconds);
}

void LearnDialog::stopLearning()
{
    if (source_)
        source_->cancelLearn();
}

void LearnDialog::finish()
{
    // A close after a cancel, for example, may come here again; EndModal must not run twice for
    // one modal run.
    if (finished_)
        return;
    finished_ = true;
    wake_.Stop();
    if (IsModal())
        EndModal(kCancelId);
    else {
        SetReturnCode(kCancelId);
        Hide();
    }
}

void LearnDialog::onCancel(wxCommandEvent&)
{
    stopLearning();
    finish();
}

void LearnDialog::onClose(wxCloseEvent&)
{
    stopLearning();
    finish();
}

void LearnDialog::onIdle(wxIdleEvent& event)
{
    event.Skip();
    // No poll before the window is visible, as the first poll arms learning.
    if (learned_ || finished_ || !IsShown())
        return;
    if (!source_ || !target_) {
        finish();
        return;
    }
    Parameter* controller = nullptr;
    // A recorded id that names no parameter disarms the source; the next
    // pass arms it again.
    if (source_->pollLearnedParameter(controller) && controller) {
        // Set before the calls below, so an idle pass that arrives while the message is up returns
        // early and does not link a second time.
        learned_ = true;
        ParameterPool::instance()->link(controller, target_, nullptr, false);
        source_->cancelLearn();
        const std::string text = "MIDI Learn\n" + tr("Parameter ") + target_->getName() +
                                 tr(" controlled by ") + controller->getName();
        UserMessenger::message(text, UserMessenger::Information);
        finish();
    }
}

void LearnDialog::onWake(wxTimerEvent&)
{
    // The next idle pass polls again.
    wxWakeUpIdle();
}

// Stores the type under the source's name for the next dialog and hands it to the source at once,
// without waiting for this dialog to end.
void LearnDialog::onCCTypeChoice(wxCommandEvent&)
{
    auto* cc = dynamic_cast<MIDICCSource*>(source_);
    if (!cc)
        return;
    const int32_t type = choice_->GetSelection();
    if (type < 0 || type >= MIDICCSource::kCCTypeCount)
        return;
    writeConfigIntValue(ccTypeKey(cc->getName()), type);
    cc->setLearnCCType(type);
}

} // namespace tarvik
