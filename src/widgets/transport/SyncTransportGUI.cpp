/*
 * Builds the transport panel from three sizer columns and keeps it in step with the transport
 * module in both directions. User input arrives in onCommand, onSlider and onScroll, which turn it
 * into parameter values or into locate, setIn and setOut calls. Changes from the module come back
 * through parametersChanged, while the running position is polled in guiIdle. Two flags keep the
 * directions apart on the slider: settingSlider marks writes made by the panel, and dragging holds
 * the polling off while the user moves the thumb.
 */
#include "widgets/transport/SyncTransportGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/transport/SyncTransport.h"
#include "util/Log.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/TransportImages.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tarvik {

namespace {

// Offsets from idBase, starting at 1; the 17 entries match the 17 ids the constructor takes.
// PlayId to EndId must stay consecutive and in the order of the Button enum, since buildTransport
// computes a button's id as PlayId plus its index. Home is button 3, so its offset is 4 + 3 = 7,
// which is HomeId.
enum Offset {
    SliderId = 1, LabelId, LoopId, PlayId, PauseId, StopId, HomeId, RewindId, ForwardId, EndId, NumeratorId,
    DenominatorId, InId, OutId, InPPQId, OutPPQId, TempoId
};

std::string number(double v)
{
    std::string text;
    PDoubleToString(text, v, true);
    return text;
}

} // namespace

// idBase is set one below the value takeControlIds returns, so that offset 1 falls on that value.
// The module is held by reference and must outlive the panel; the window may be null, which
// setStatus and guiIdle test for.
SyncTransportGUI::SyncTransportGUI(SyncTransport& transport, wxWindow* parent, GUIContainer* moduleWindow)
    : ContainedPanel(parent), module(transport), window(moduleWindow), idBase(takeControlIds(moduleWindow, 17) - 1)
{
    SetName("panel");
    applySkinBackground(this);
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->SetMinSize(550, 80);

    // The build methods create the controls that showPoints, the slider reset, the button states
    // and refreshTexts use further down, so they have to run first.
    grid->Add(buildPoints());
    grid->Add(buildTransport());
    grid->Add(buildMeter());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);

    showPoints();
    settingSlider = true;
    positionSlider->SetValue(0);
    settingSlider = false;
    // Pause starts enabled; Play and Stop switch it from then on.
    for (Button b : {Home, Play})
        buttons[b]->Enable();
    positionSlider->Enable();
    buttons[Stop]->Disable();
    refreshTexts();

    // Command events climb from a control to its parent, so one binding on the panel serves the
    // whole group of controls, and onCommand tells them apart by id.
    Bind(wxEVT_BUTTON, &SyncTransportGUI::onCommand, this);
    Bind(wxEVT_CHECKBOX, &SyncTransportGUI::onCommand, this);
    Bind(wxEVT_CHOICE, &SyncTransportGUI::onCommand, this);
    Bind(wxEVT_TEXT_ENTER, &SyncTransportGUI::onCommand, this);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &SyncTransportGUI::onCommand, this);
    positionSlider->Bind(wxEVT_SLIDER, &SyncTransportGUI::onSlider, this);
    // Line, page and end jumps count as user moves just like thumb tracking, so guiIdle holds back
    // for them too.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK})
        positionSlider->Bind(type, &SyncTransportGUI::onScroll, this);
}

// Fills a three-column grid row by row, so the order of the Add calls decides the cell. The text
// boxes start empty and get their contents from showPoints; without wxTE_PROCESS_ENTER they would
// not send the Enter event that onCommand handles.
wxSizer* SyncTransportGUI::buildPoints()
{
    auto* points = new wxFlexGridSizer(3, 5, 5);
    // Labels take their widths and sit on the middle line of their fields;
    // fields and choices are as high as the toolkit draws them.
    points->Add(new StaticText(this, wxID_ANY, _("In"), wxSize(30, -1)), 0, wxALIGN_CENTER_VERTICAL);
    inText = new TextBox(this, idBase + InId, "", wxSize(100, -1), wxTE_PROCESS_ENTER);
    inPPQText = new TextBox(this, idBase + InPPQId, "", wxSize(70, -1), wxTE_PROCESS_ENTER);
    points->Add(inText);
    points->Add(inPPQText);
    points->Add(new StaticText(this, wxID_ANY, _("Out"), wxSize(30, -1)), 0, wxALIGN_CENTER_VERTICAL);
    outText = new TextBox(this, idBase + OutId, "", wxSize(100, -1), wxTE_PROCESS_ENTER);
    outPPQText = new TextBox(this, idBase + OutPPQId, "", wxSize(70, -1), wxTE_PROCESS_ENTER);
    points->Add(outText);
    points->Add(outPPQText);
    const Parameter* loopMode = module.getParameter(SyncTransport::ParamLoopMode);
    points->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(loopMode->getName())), 0, wxALIGN_CENTER_VERTICAL);
    loopCheck = new CheckBox(this, idBase + LoopId, "");
    bool loop = false;
    module.getParameter(SyncTransport::ParamLoopMode)->getValue(loop);
    loopCheck->SetValue(loop);
    points->Add(loopCheck, 0, wxALIGN_CENTER_VERTICAL);
    return points;
}

wxSizer* SyncTransportGUI::buildTransport()
{
    auto* transportBox = new wxBoxSizer(wxVERTICAL);
    positionLabel = new StaticText(this, idBase + LabelId, wxString::FromUTF8(module.getCurrent().text));
    positionLabel->SetFont(wxFont(wxFontInfo(12)));
    // Remembering the label's first text lets refreshTexts leave the label alone until the
    // position text differs.
    lastPositionText = module.getCurrent().text;
    transportBox->Add(positionLabel, 0, wxALIGN_CENTER_HORIZONTAL);
    positionSlider = new Slider(this, idBase + SliderId, 0);
    // The slider counts thousandths of the stretch from In to Out: guiIdle writes a fraction of
    // 0.25 as 250, and onSlider turns 250 back into 0.25.
    positionSlider->SetRange(0, 1000);
    positionSlider->SetMinSize(wxSize(240, -1));
    transportBox->Add(positionSlider, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Images, Button values, TransportGlyph values and the ids from PlayId on are matched by index
    // alone, so a button that is added or moved must change in all of them together.
    const char* images[] = {"VCRPlay.gif", "VCRPause.gif", "VCRStop.gif", "VCRBegin.gif",
                            "VCRRewind.gif", "VCRFastForward.gif", "VCREnd.gif"};
    for (int b = 0; b < ButtonCount; ++b) {
        buttons[b] = new wxBitmapButton(this, idBase + PlayId + b, transportButtonImage(images[b], static_cast<TransportGlyph>(b)), wxDefaultPosition,
                                        wxSize(30, 30));
        row->Add(buttons[b]);
    }
    transportBox->Add(row);
    return transportBox;
}

wxSizer* SyncTransportGUI::buildMeter()
{
    auto* meter = new wxFlexGridSizer(4, 5, 5);
    meter->Add(new StaticText(this, wxID_ANY, _("Tempo"), wxSize(60, -1)), 0, wxALIGN_CENTER_VERTICAL);
    double bpm = 120;
    module.getParameter(SyncTransport::ParamBPM)->getValue(bpm);
    bpmText = new TextBox(this, idBase + TempoId, wxString::FromUTF8(number(bpm)), wxSize(70, -1), wxTE_PROCESS_ENTER);
    meter->Add(bpmText);
    // The tempo row fills two of the four columns; the spacers take the other two so that the
    // Meter label starts a new row.
    meter->AddSpacer(1);
    meter->AddSpacer(1);
    meter->Add(new StaticText(this, wxID_ANY, _("Meter"), wxSize(60, -1)), 0, wxALIGN_CENTER_VERTICAL);
    // Builds a choice whose item index is the parameter's integer value, so the items must keep
    // the order of getChoices. The panel becomes the listener, and getControlParameter maps the
    // control's id back to the same parameter.
    auto makeChoice = [&](int id, int parameter) {
        auto* choice = new Choice(this, id, wxSize(60, -1));
        Parameter* p = module.getParameter(parameter);
        for (const auto& c : p->getChoices())
            choice->Append(wxString::FromUTF8(c));
        int value = 0;
        p->getValue(value);
        choice->SetSelection(value);
        choice->Enable(p->getState());
        choice->listener = this;
        return choice;
    };
    numeratorChoice = makeChoice(idBase + NumeratorId, SyncTransport::ParamNumerator);
    denominatorChoice = makeChoice(idBase + DenominatorId, SyncTransport::ParamDenominator);
    meter->Add(numeratorChoice);
    meter->Add(new StaticText(this, wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL);
    meter->Add(denominatorChoice);
    return meter;
}

// Play is enabled exactly when Stop and Pause are not. Both a button press and a change of
// ParamPlay from the module end up here, so the three cannot drift apart.
void SyncTransportGUI::setRunningButtons(bool running)
{
    buttons[Play]->Enable(!running);
    buttons[Stop]->Enable(running);
    buttons[Pause]->Enable(running);
}

// The translated text is stored even without a window, so lastStatus works for a panel that stands
// alone.
void SyncTransportGUI::setStatus(const char* text)
{
    status = wxGetTranslation(text).utf8_string();
    if (window)
        window->setStatusText(status);
}

// Hands over a value already stored in the parameter; callers run setValue first.
void SyncTransportGUI::commit(int id)
{
    commitParameter(&module, module.getParameter(id));
}

// Rewrites both forms of both points from the module, dropping whatever was typed but not yet
// applied.
void SyncTransportGUI::showPoints()
{
    inText->ChangeValue(wxString::FromUTF8(module.getIn().text));
    inPPQText->ChangeValue(wxString::FromUTF8(number(module.getIn().getPPQ())));
    outText->ChangeValue(wxString::FromUTF8(module.getOut().text));
    outPPQText->ChangeValue(wxString::FromUTF8(number(module.getOut().getPPQ())));
}

// Answers for the two choices built by makeChoice; other ids give null.
Parameter* SyncTransportGUI::getControlParameter(int controlId)
{
    if (controlId == idBase + NumeratorId)
        return module.getParameter(SyncTransport::ParamNumerator);
    if (controlId == idBase + DenominatorId)
        return module.getParameter(SyncTransport::ParamDenominator);
    return nullptr;
}

// Applies one user action, chosen by the control's offset from idBase. Enter and loss of focus in
// a text box take the same case, so both apply the field. Events with other ids are skipped, which
// lets them travel on to further handlers.
void SyncTransportGUI::onCommand(wxCommandEvent& event)
{
    int offset = event.GetId() - idBase;
    auto setBool = [&](int id, bool value) {
        module.getParameter(id)->setValue(value);
        commit(id);
    };
    switch (offset) {
    case PlayId:
        setBool(SyncTransport::ParamPlay, true);
        setRunningButtons(true);
        setStatus("Playing");
        break;
    case PauseId:
        paused = !paused;
        setBool(SyncTransport::ParamPause, paused);
        setStatus(paused ? "Paused" : "Playing");
        break;
    case StopId:
        // A standing pause is released first, field and parameter as a pair; then the position
        // goes to 0 and play goes off.
        if (paused) {
            paused = false;
            setBool(SyncTransport::ParamPause, false);
        }
        module.locate(0);
        setBool(SyncTransport::ParamPlay, false);
        setRunningButtons(false);
        setStatus("Stopped");
        break;
    case HomeId:
    case RewindId:
    case ForwardId:
    case EndId:
        // The four jump parameters must follow one another in the order Home, Rewind, Forward,
        // End. ForwardId is 9 and HomeId 7, so Forward sets ParamHome + 2.
        setBool(SyncTransport::ParamHome + offset - HomeId, true);
        break;
    case LoopId:
        setBool(SyncTransport::ParamLoopMode, loopCheck->GetValue());
        break;
    case NumeratorId:
    case DenominatorId: {
        int id = offset == NumeratorId ? SyncTransport::ParamNumerator : SyncTransport::ParamDenominator;
        Choice* choice = offset == NumeratorId ? numeratorChoice : denominatorChoice;
        module.getParameter(id)->setValue(choice->GetSelection());
        commit(id);
        break;
    }
    case InId:
    case InPPQId:
    case OutId:
    case OutPPQId: {
        // Each point has two fields, and isMusic tells the module which of them was edited. The
        // module gets both texts and answers with the music text and the quarter-note position;
        // both boxes are then rewritten from that answer, so the untouched field follows the
        // edited one.
        bool in = offset == InId || offset == InPPQId;
        TextBox* music = in ? inText : outText;
        TextBox* quarters = in ? inPPQText : outPPQText;
        std::string musicText = music->GetValue().utf8_string();
        std::string quarterText = quarters->GetValue().utf8_string();
        double position = 0;
        bool isMusic = offset == InId || offset == OutId;
        std::string result = in ? module.setIn(musicText.c_str(), quarterText.c_str(), position, isMusic)
                                : module.setOut(musicText.c_str(), quarterText.c_str(), position, isMusic);
        music->ChangeValue(wxString::FromUTF8(result));
        quarters->ChangeValue(wxString::FromUTF8(number(position)));
        break;
    }
    case TempoId: {
        Parameter* p = module.getParameter(SyncTransport::ParamBPM);
        double value = 0;
        std::string text = bpmText->GetValue().utf8_string();
        // The limits themselves are accepted. A NaN fails both comparisons and so counts as an
        // error.
        bool ok = PStrtod(text, value) && value >= p->getUserMin() && value <= p->getUserMax();
        if (ok) {
            p->setValue(value);
            commit(SyncTransport::ParamBPM);
        } else {
            // Rejected input leaves the parameter as it was, and the box goes back to the
            // parameter's own text. The log shows 0 in place of an infinite or NaN value.
            Log::error("SyncTransportGUI::bpm: error %f", std::isfinite(value) ? value : 0.0);
            std::string current;
            p->getValueText(current);
            bpmText->ChangeValue(wxString::FromUTF8(current));
        }
        break;
    }
    default:
        event.Skip();
        break;
    }
}

// Sends a user move to the module as a fraction, 250 becoming 0.25. Clearing dragging afterwards
// also ends the hold that onScroll began, so guiIdle may move the thumb again.
void SyncTransportGUI::onSlider(wxCommandEvent&)
{
    if (settingSlider)
        return;
    dragging = true;
    module.locate(positionSlider->GetValue() * 0.001);
    dragging = false;
}

// Raises the hold on guiIdle for as long as it takes onSlider to arrive; Skip lets the slider's
// further handling of the event go ahead.
void SyncTransportGUI::onScroll(wxScrollEvent& event)
{
    if (!settingSlider)
        dragging = true;
    event.Skip();
}

// Brings the controls up to date with changed parameters. No case here sets or commits a
// parameter, so a notification is not sent back to the module as a new change. Ids without a
// control of their own are ignored.
void SyncTransportGUI::parametersChanged(const std::set<int>& ids)
{
    for (int id : ids) {
        switch (id) {
        case SyncTransport::ParamPlay: {
            bool running = false;
            module.getParameter(SyncTransport::ParamPlay)->getValue(running);
            setRunningButtons(running);
            setStatus(running ? "Playing" : "Stopped");
            break;
        }
        case SyncTransport::ParamPause:
            paused = !paused;
            setStatus(paused ? "Paused" : "Playing");
            break;
        case SyncTransport::ParamBPM: {
            std::string text;
            module.getParameter(SyncTransport::ParamBPM)->getValueText(text);
            bpmText->ChangeValue(wxString::FromUTF8(text));
            break;
        }
        case SyncTransport::ParamNumerator:
        case SyncTransport::ParamDenominator: {
            int value = 0;
            module.getParameter(id)->getValue(value);
            (id == SyncTransport::ParamNumerator ? numeratorChoice : denominatorChoice)->SetSelection(value);
            break;
        }
        case SyncTransport::ParamLoopMode: {
            bool loop = false;
            module.getParameter(SyncTransport::ParamLoopMode)->getValue(loop);
            loopCheck->SetValue(loop);
            break;
        }
        // A change of either point redraws both, as showPoints fills the four fields together.
        case SyncTransport::ParamInPPQ:
        case SyncTransport::ParamOutPPQ:
            showPoints();
            break;
        default:
            break;
        }
    }
}

// Polled from guiIdle. The label is set just when its text differs, which spares a repaint for
// ticks that bring no visible change.
void SyncTransportGUI::refreshTexts()
{
    if (module.takeInOutChanged())
        showPoints();
    std::string text = module.getCurrent().text;
    if (text != lastPositionText) {
        positionLabel->SetLabel(wxString::FromUTF8(text));
        lastPositionText = text;
    }
}

// Adds up tick times and works once more than 50 ms have gathered: with ticks of 20 ms it runs on
// the third, at 60.
void SyncTransportGUI::guiIdle(double elapsedMs)
{
    idleMs += elapsedMs;
    if (idleMs <= 50)
        return;
    // The gathered time is kept while the window is hidden, so the first tick after it is shown
    // again refreshes at once.
    if (window && !window->isShown())
        return;
    idleMs = 0;
    refreshTexts();
    // A move the next block takes would put the slider back for a tick.
    if (dragging || (module.isRunning() && module.movePending()))
        return;
    double in = module.getIn().getPPQ();
    double out = module.getOut().getPPQ();
    // With In at 4, Out at 12 and the position at 6 this gives 0.25, so the slider goes to 250. If
    // In equals Out, a position on that point gives 0/0, a NaN, and the slider stays put; other
    // positions give an infinity that the clamp turns into 0 or 1.
    double u = (module.getCurrent().getPPQ() - in) / (out - in);
    if (std::isnan(u))
        return;
    int value = static_cast<int>(std::clamp(u, 0.0, 1.0) * 1000);
    if (positionSlider->GetValue() != value) {
        // Without the flag, an event raised by this write would reach onSlider as a user move and
        // relocate the transport.
        settingSlider = true;
        positionSlider->SetValue(value);
        settingSlider = false;
    }
}

} // namespace tarvik
