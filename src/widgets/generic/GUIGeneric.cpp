/*
 * Builds a panel of controls for a module's parameters and keeps the two in step in both
 * directions. The constructor walks the parameters once, gives those with a control kind an id and
 * fills the grid row by row. User input then reaches onControlEvent, which finds the parameter
 * through controls_, writes it and notifies the module. Changes from the module arrive as a set of
 * parameter ids in parametersChanged, which finds the widget through parameters_ and redraws it.
 * Both directions cast the widget by its stored kind without a check, so kind and widget class
 * must agree.
 */
#include "widgets/generic/GUIGeneric.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "platform/launcher/PLauncher.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextAreas.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/controls/text/TextUrlClick.h"
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/generic/GenericLayout.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/generic/ValueEntry.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tarvik {

namespace {

// Turns a knob position of 0 to 255 into a normalized value: position 51 gives 0.2. It is the
// counterpart of sliderPosition.
constexpr double kStep = 0.00392156862745098; // 1 / 255

wxString fromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The first entry equal to the text ignoring case, or wxNOT_FOUND.
int findNoCase(wxChoice* choice, const wxString& text)
{
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (choice->GetString(i).IsSameAs(text, false))
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

// Windows count as disabled here when they or an ancestor are switched off. The walk ends at the
// top-level window, so a disabled frame behind a dialog has no say.
bool effectivelyEnabled(const wxWindow* window)
{
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (!w->IsThisEnabled())
            return false;
        if (w->IsTopLevel())
            break;
    }
    return true;
}

} // namespace

// The parent is kept in window_ because allocateId and window() start their search for the module
// window there. The scroll area and the grid must both exist before the first addRow, since makers
// parent their controls to one and add cells to the other.
GUIGeneric::GUIGeneric(Nodlet* module, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
    , module_(module)
    , window_(parent)
{
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->SetFlexibleDirection(wxBOTH);
    outer->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    // One column is the fallback, both when the module has no such parameter and when its value
    // can't be read.
    int numColumns = 1;
    if (Parameter* columns = module_->getParameter(Nodlet::ParamNumColumns))
        if (!columns->getValue(numColumns))
            numColumns = 1;

    std::vector<Parameter*> all;
    module_->getParameters(all);
    std::vector<int> kinds;
    kinds.reserve(all.size());
    // The row width depends on the kinds of all parameters together, so they are collected before
    // any row is built.
    for (Parameter* p : all)
        kinds.push_back(p->getGUIKind());
    const int rowWidth = GenericLayout::rowWidth(kinds);

    grid_ = new wxFlexGridSizer(GenericLayout::gridColumns(numColumns, rowWidth), 5, 5);
    grid_->SetFlexibleDirection(wxBOTH);
    grid_->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    applySkinBackground(this);
    auto* scrollArea = new ScrollArea(this, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
    scroll_ = scrollArea;
    applySkinBackground(scroll_);
    outer->Add(grid_, 1, wxEXPAND | wxALL, 5);
    scroll_->EnableScrolling(true, true);

    for (Parameter* p : all) {
        const int id = p->getId();
        const int kind = p->getGUIKind();
        // Parameters without a control kind or with a negative id get no control id and appear in
        // neither table.
        if (kind == toGUIKind(Control::None) || id < 0)
            continue;
        const int controlId = allocateId();
        // Entered before the row check, so a kind without a row still uses up an id and can be
        // found by getControlParameter, while controlOf returns null for it.
        controls_.emplace(controlId, ControlEntry{id, kind});
        if (!GenericLayout::hasRow(kind))
            continue;
        addRow(p, controlId, kind, rowWidth);
    }
    // Closing spacer, 5 pixels high. It has to be in the grid before holdContent measures the
    // content below.
    grid_->Add(-1, 5);

    // The scroll area shows the whole grid unless it is larger than the
    // display; then it scrolls (a module with hundreds of parameters would
    // otherwise ask for a window no display or toolkit can hold).
    const wxSize shown = scrollArea->holdContent(outer, 10, 10);
    panelSizer->Add(scroll_, 1, wxEXPAND | wxTOP, 5);
    panelSizer->SetMinSize(shown.x, shown.y + 25);
    SetSizer(panelSizer);
    panelSizer->Fit(this);

    // URL events from the text areas are command events and travel up the parent chain, so a
    // single binding on the panel catches them.
    Bind(wxEVT_TEXT_URL, &GUIGeneric::onTextUrl, this);
    // Comes after the rows, when makeChoice has already filled shortcutIds_.
    connectMediaPool();
}

// Maps 0..1 to 0..255 and cuts off the fraction: 0.5 gives 127.5 and so position 127, and only a
// full 1.0 reaches 255.
int GUIGeneric::sliderPosition(double normalized)
{
    return static_cast<int>(normalized * 255.0);
}

std::string GUIGeneric::valueText(const Parameter& parameter)
{
    std::string text;
    parameter.getValueText(text);
    return text;
}

// Called for each row and once more for a slider's text box, so ids and rows don't run in
// parallel: a first slider may get 221 and its box 222, and the next row then starts at 223.
int GUIGeneric::allocateId()
{
    if (auto* frame = dynamic_cast<ModuleWindow*>(wxGetTopLevelParent(window_)))
        return frame->nextControlId();
    return ++ownCounter_;
}

// Null when the top-level window is not a module window; callers must cope with that, as
// showStatus does.
GUIContainer* GUIGeneric::window() const
{
    return dynamic_cast<ModuleWindow*>(wxGetTopLevelParent(window_));
}

void GUIGeneric::addRow(Parameter* parameter, int controlId, int kind, int rowWidth)
{
    wxWindow* control = makeControl(parameter, controlId, kind);
    // Empty cells pad the row after its control, so that the next row starts in its proper grid
    // column. They are added even when no control was made.
    for (int i = 0; i < GenericLayout::fillers(kind, rowWidth); ++i)
        grid_->Add(1, 1);
    // Nothing is entered for a kind without a maker, so the control pointers stored in parameters_
    // are never null.
    if (!control)
        return;
    const bool state = parameter->getState();
    // Only the returned control is switched here. Makers that build a second widget, such as a
    // slider's text box, must set its state themselves.
    control->Enable(state);
    if (kind == toGUIKind(Control::TextArea) && !state)
        static_cast<wxTextCtrl*>(control)->SetEditable(false);
    parameters_.emplace(parameter->getId(), ParameterEntry{controlId, kind, control});
}

// String parameters are matched by entry text, ignoring case; others use their value as an index
// into the entries. An empty or unknown text, or an index out of range, leaves the selection
// alone.
void GUIGeneric::fillChoice(wxWindow* control, Parameter* parameter)
{
    auto* choice = static_cast<wxChoice*>(control);
    for (const std::string& text : parameter->getChoices())
        choice->Append(fromUtf8(text));
    if (parameter->getType() == Parameter::StringType) {
        const std::string value = parameter->getStringValue();
        if (!value.empty()) {
            const int at = findNoCase(choice, fromUtf8(value));
            if (at != wxNOT_FOUND)
                choice->SetSelection(at);
        }
        return;
    }
    int value = 0;
    parameter->getValue(value);
    if (value >= 0 && value < static_cast<int>(choice->GetCount()))
        choice->SetSelection(value);
}

// Brings the entries in line with the parameter's current choices without rebuilding the list,
// then selects the current value. Only a difference in count adds or removes entries; with equal
// counts, just the entry at the current value can get a new text.
void GUIGeneric::resyncChoice(wxWindow* control, Parameter* parameter)
{
    auto* choice = static_cast<wxChoice*>(control);
    const std::vector<std::string> choices = parameter->getChoices();
    const size_t count = choice->GetCount();
    if (count < choices.size()) {
        // New texts go to the end of the list. The comparison ignores case, so "Sine" is not added
        // when "sine" is there.
        for (const std::string& text : choices)
            if (findNoCase(choice, fromUtf8(text)) == wxNOT_FOUND)
                choice->Append(fromUtf8(text));
    } else if (count > choices.size()) {
        // Runs from the last entry to the first, because deleting one shifts the entries after it
        // and would make a forward loop skip some.
        for (int i = static_cast<int>(choice->GetCount()) - 1; i >= 0; --i) {
            const std::string entry = choice->GetString(static_cast<unsigned>(i)).utf8_string();
            if (std::find(choices.begin(), choices.end(), entry) == choices.end())
                choice->Delete(static_cast<unsigned>(i));
        }
    }
    if (parameter->getType() == Parameter::StringType) {
        // An unknown text gives wxNOT_FOUND, which clears the selection.
        choice->SetSelection(findNoCase(choice, fromUtf8(parameter->getStringValue())));
        return;
    }
    int value = 0;
    parameter->getValue(value);
    if (value >= 0 && value < static_cast<int>(choice->GetCount()))
        choice->SetSelection(value);
    else
        choice->SetSelection(wxNOT_FOUND);
    // An entry at the selected index may still carry another text than the parameter's choice. It
    // is replaced, and the selection is set again after the change of text.
    if (value >= 0 && value < static_cast<int>(choices.size()) && value < static_cast<int>(choice->GetCount()) &&
        choice->GetString(static_cast<unsigned>(value)).utf8_string() != choices[static_cast<size_t>(value)]) {
        choice->SetString(static_cast<unsigned>(value), fromUtf8(choices[static_cast<size_t>(value)]));
        choice->SetSelection(value);
    }
}

// Null for ids missing from controls_, which includes the value boxes of sliders: those are found
// through textBoxSliders_ instead.
Parameter* GUIGeneric::getControlParameter(int controlId)
{
    auto it = controls_.find(controlId);
    return it == controls_.end() ? nullptr : module_->getParameter(it->second.parameterId);
}

wxWindow* GUIGeneric::controlOf(int parameterId) const
{
    auto it = parameters_.find(parameterId);
    return it == parameters_.end() ? nullptr : it->second.control;
}

TextBox* GUIGeneric::textBoxOfSlider(int sliderId) const
{
    auto it = sliderTextBoxes_.find(sliderId);
    return it == sliderTextBoxes_.end() ? nullptr : it->second;
}

const std::vector<int>& GUIGeneric::shortcutIds(int kind) const
{
    // The result is a reference, so kinds outside 0 to 2 need an empty list that outlives the
    // call.
    static const std::vector<int> none;
    return kind >= 0 && kind < 3 ? shortcutIds_[kind] : none;
}

void GUIGeneric::setFocus()
{
    // focus_ is the first text entry built: a slider's box, a text box or a text area. Without
    // one, the call does nothing.
    if (focus_)
        focus_->SetFocus();
}

void GUIGeneric::showStatus(Parameter* parameter)
{
    GUIContainer* frame = window();
    if (!frame)
        return;
    std::string text;
    module_->formatValue(parameter, text);
    frame->setStatusText(parameter->getName() + ": " + text);
}

// Takes a typed value over into the slider's parameter. The parameter is looked up by the slider's
// id, as the box has no entry in controls_.
void GUIGeneric::commitSliderText(int textBoxId, Slider* slider)
{
    Parameter* parameter = getControlParameter(slider->GetId());
    if (!parameter)
        return;
    auto* box = static_cast<TextBox*>(FindWindow(textBoxId));
    const std::string shown = ValueEntry::shownText(*parameter);
    // A missing box counts as unchanged text. Neither branch below then runs, so the null pointer
    // is not used.
    const std::string text = box ? box->GetValue().utf8_string() : shown;
    // A text the user left as shown sets nothing: the shown figure is
    // rounded, and reading it back would move the value.
    double value = 0.0;
    if (text != shown && ValueEntry::sliderEntry(*parameter, text, value)) {
        parameter->setValue(value);
        slider->SetValue(sliderPosition(parameter->getNormalizedValue()));
        commitParameter(module_, parameter);
    } else if (text != shown) {
        // Rejected input is replaced by the text for the current value.
        box->ChangeValue(fromUtf8(shown));
    }
    showStatus(parameter);
}

// Writes the parameter only if the text differs from its present value text, so pressing Enter or
// leaving an untouched box causes no update. Types other than real hand the raw text to the
// parameter; real ones go through ValueEntry first.
void GUIGeneric::commitTextBox(Parameter* parameter, wxWindow* control)
{
    auto* box = static_cast<wxTextCtrl*>(control);
    const std::string text = box->GetValue().utf8_string();
    if (text == valueText(*parameter))
        return;
    if (parameter->getType() != Parameter::RealType) {
        parameter->setValue(text);
        module_->fireParameterUpdate(parameter, true);
        return;
    }
    double value = 0.0;
    if (ValueEntry::textBoxEntry(*parameter, text, value)) {
        // Real parameters without decimals are set through the integer overload, and the cast cuts
        // toward zero: 3.7 is set as 3.
        if (parameter->getDecimals() != 0)
            parameter->setValue(value);
        else
            parameter->setValue(static_cast<int>(value));
        module_->fireParameterUpdate(parameter, true);
    } else {
        // An entry that was not accepted gives way to the current value. ChangeValue does this
        // without sending wxEVT_TEXT.
        box->ChangeValue(fromUtf8(valueText(*parameter)));
    }
}

void GUIGeneric::commitTextArea(Parameter* parameter, wxWindow* control, bool enter)
{
    // The qualifier is needed: the member of the same name hides the free function inside the
    // class.
    tarvik::commitTextArea(*module_, *parameter, *static_cast<wxTextCtrl*>(control), enter);
}

// Resolves an event in two steps. Ids in controls_ lead to a parameter and the kind that selects
// the case below; other ids may be a slider's value box, which goes to commitSliderText. Unknown
// ids are ignored.
void GUIGeneric::onControlEvent(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxEventType type = event.GetEventType();
    auto entry = controls_.find(id);
    if (entry == controls_.end()) {
        auto slider = textBoxSliders_.find(id);
        if (slider != textBoxSliders_.end() && type != wxEVT_TEXT)
            commitSliderText(id, slider->second);
        return;
    }
    Parameter* parameter = module_->getParameter(entry->second.parameterId);
    wxWindow* control = FindWindow(id);
    if (!parameter || !control)
        return;
    switch (static_cast<Control>(entry->second.kind)) {
    case Control::Slider:
    case Control::SliderNoTextBox:
    case Control::VerticalSlider: {
        auto* slider = static_cast<Slider*>(control);
        // The slider itself gives the normalized position, so vertical ones need no case of their
        // own. The box is then updated with ChangeValue, which sends no text event back.
        setParameterFromControl(module_, parameter, window(), slider->normalizedPosition());
        if (TextBox* box = textBoxOfSlider(id))
            box->ChangeValue(fromUtf8(ValueEntry::shownText(*parameter)));
        break;
    }
    case Control::Knob:
        setParameterFromControl(module_, parameter, window(), static_cast<PKnob*>(control)->GetValue() * kStep);
        break;
    case Control::Checkbox:
        parameter->setValue(static_cast<wxCheckBox*>(control)->GetValue());
        commitParameter(module_, parameter);
        break;
    case Control::Choice: {
        auto* choice = static_cast<wxChoice*>(control);
        const int selected = choice->GetSelection();
        // A string parameter stores the text of the entry, the others its index. Without a
        // selection, a string parameter is set to an empty text.
        if (parameter->getType() == Parameter::StringType)
            parameter->setValue(selected == wxNOT_FOUND ? std::string()
                                                        : choice->GetString(static_cast<unsigned>(selected)).utf8_string());
        else
            parameter->setValue(selected);
        commitParameter(module_, parameter);
        break;
    }
    case Control::TextBox:
        // Plain typing is not committed; a text box waits for Enter or loss of focus.
        if (type != wxEVT_TEXT)
            commitTextBox(parameter, control);
        break;
    case Control::TextArea:
        // Text areas are also bound to wxEVT_TEXT, so this runs on each change, and the flag tells
        // Enter apart from typing and loss of focus.
        commitTextArea(parameter, control, type == wxEVT_TEXT_ENTER);
        break;
    case Control::Button:
    case Control::CommandButton:
        parameter->setValue(1);
        commitParameter(module_, parameter);
        if (entry->second.kind == toGUIKind(Control::CommandButton) && opensWaveView(parameter))
            openWaveView(parameter);
        break;
    case Control::MediaPoolShortcut:
        openMediaFileDialog(this, MediaFileDialog::AnyMedia);
        break;
    case Control::ToggleButton:
        parameter->setValue(static_cast<PButton*>(control)->isToggled());
        commitParameter(module_, parameter);
        break;
    case Control::SwitchButton:
        // The value comes with the event, not from the button's own state.
        parameter->setValue(event.GetInt());
        commitParameter(module_, parameter);
        break;
    default:
        break;
    }
}

// An integer parameter's slider moves only when its position no longer
// stands for the value: a position between two steps stays where the user
// put it.
void GUIGeneric::showSlider(Parameter* parameter, Slider* slider, int controlId)
{
    // Example with a linear range of 0 to 10: position 80 of 255 reads as about 3.1 and stands for
    // 3, so a value of 3 leaves the slider at 80. A value of 4 moves it. If the position can't be
    // converted, the slider moves too.
    bool move = true;
    if (parameter->getType() == Parameter::IntType) {
        double shown = 0.0;
        int value = 0;
        parameter->getValue(value);
        if (parameter->denormalize(shown, slider->normalizedPosition()))
            move = Parameter::toInteger(shown) != value;
    }
    if (move)
        slider->SetValue(slider->positionOf(parameter->getNormalizedValue()));
    if (TextBox* box = textBoxOfSlider(controlId)) {
        box->SetValue(fromUtf8(ValueEntry::shownText(*parameter)));
        // The box is not the control listed in parameters_, so parametersChanged does not reach
        // its enabled state; it is set here.
        box->Enable(parameter->getState());
    }
}

// Sets the flag and the drawn face together. A button that is switched off while it holds the
// mouse gives the capture back, as it would otherwise go on receiving all mouse input. Update
// paints at once instead of waiting for the next paint event.
void GUIGeneric::showToggled(PButton* button, bool flag)
{
    button->setToggled(flag);
    button->setFaceState(flag ? PButtonState::Down : PButtonState::Up);
    if (!flag && button->HasCapture())
        button->ReleaseMouse();
    button->Refresh(false);
    button->Update();
}

// Ids without a row or without a parameter are skipped. The status line is written once, after the
// loop, for the last slider, checkbox, choice or knob in the set. Ids come in ascending order, so
// for slider 3, choice 7 and text box 9 it shows parameter 7.
void GUIGeneric::parametersChanged(const std::set<int>& ids)
{
    Parameter* statusCandidate = nullptr;
    for (int id : ids) {
        auto entry = parameters_.find(id);
        Parameter* parameter = module_->getParameter(id);
        if (entry == parameters_.end() || !parameter)
            continue;
        wxWindow* control = entry->second.control;
        // Compares with the effective state, which also depends on the parents, and calls Enable
        // only on a difference.
        if (control && effectivelyEnabled(control) != parameter->getState())
            control->Enable(parameter->getState());
        bool flag = false;
        switch (static_cast<Control>(entry->second.kind)) {
        case Control::Slider:
        case Control::SliderNoTextBox:
        case Control::VerticalSlider:
            showSlider(parameter, static_cast<Slider*>(control), entry->second.controlId);
            statusCandidate = parameter;
            break;
        case Control::Checkbox:
            parameter->getValue(flag);
            static_cast<wxCheckBox*>(control)->SetValue(flag);
            statusCandidate = parameter;
            break;
        case Control::Choice:
            resyncChoice(control, parameter);
            statusCandidate = parameter;
            break;
        case Control::TextBox:
            static_cast<wxTextCtrl*>(control)->SetValue(fromUtf8(valueText(*parameter)));
            break;
        case Control::TextArea: {
            auto* area = static_cast<wxTextCtrl*>(control);
            // Setting the text resets the caret, so it is saved and put back, limited to the new
            // length: caret 12 in a text now 5 characters long ends up at 5.
            const long caret = area->GetInsertionPoint();
            area->SetValue(fromUtf8(valueText(*parameter)));
            area->SetInsertionPoint(std::min(caret, area->GetLastPosition()));
            break;
        }
        case Control::FileSelector:
            static_cast<FileSelectorPanel*>(control)->setPath(valueText(*parameter));
            break;
        case Control::ToggleButton:
        case Control::SwitchButton:
            parameter->getValue(flag);
            showToggled(static_cast<PButton*>(control), flag);
            break;
        case Control::Label:
        case Control::LargeLabel:
        case Control::MediumLabel:
            static_cast<wxStaticText*>(control)->SetLabel(fromUtf8(valueText(*parameter)));
            break;
        case Control::LED:
            // Only a true value starts a flash; false does not cut one short, since the time runs
            // down in guiIdle. A gate LED, below, follows both values.
            if (parameter->getValue(flag) && flag)
                static_cast<LED2*>(control)->state.flash();
            break;
        case Control::GateLED:
            parameter->getValue(flag);
            static_cast<LED2*>(control)->state.gate(flag);
            break;
        case Control::CommandButton:
            if (parameter->getValue(flag) && flag && opensWaveView(parameter))
                openWaveView(parameter);
            break;
        case Control::Knob: {
            auto* knob = static_cast<PKnob*>(control);
            knob->SetValue(sliderPosition(parameter->getNormalizedValue()));
            knob->repaintRequested = true;
            statusCandidate = parameter;
            break;
        }
        default:
            break;
        }
    }
    if (statusCandidate)
        showStatus(statusCandidate);
}

void GUIGeneric::guiIdle(double elapsedMs)
{
    for (LED2* led : leds_)
        led->tick(elapsedMs);
}

// Returns true only if a choice was really refilled. Other commands, arguments without a leading
// number and ids that don't belong to a choice row return false.
bool GUIGeneric::handleCommand(const std::string& command, const std::string& argument)
{
    if (command != "choice_reset")
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would be
    // mistaken for a failure.
    errno = 0;
    const long id = std::strtol(argument.c_str(), &end, 10);
    if (end == argument.c_str() || errno == ERANGE)
        return false;
    auto entry = parameters_.find(static_cast<int>(id));
    Parameter* parameter = module_->getParameter(static_cast<int>(id));
    if (entry == parameters_.end() || entry->second.kind != toGUIKind(Control::Choice) || !entry->second.control ||
        !parameter)
        return false;
    auto* choice = static_cast<wxChoice*>(entry->second.control);
    // Clearing drops the selection as well, which is why it is set again from the parameter's
    // value below.
    choice->Clear();
    for (const std::string& text : parameter->getChoices())
        choice->Append(fromUtf8(text));
    int value = 0;
    parameter->getValue(value);
    if (value >= 0 && value < static_cast<int>(choice->GetCount()))
        choice->SetSelection(value);
    return true;
}

void GUIGeneric::mediaFileAdded(const std::string& name, int kind)
{
    // The cast to wxChoice relies on makeChoice entering the ids in these lists. Kinds out of
    // range give an empty list and change nothing.
    for (int id : shortcutIds(kind))
        if (wxWindow* control = controlOf(id))
            static_cast<wxChoice*>(control)->Append(fromUtf8(name));
}

void GUIGeneric::mediaFileRemoved(const std::string& name, int kind)
{
    for (int id : shortcutIds(kind))
        if (wxWindow* control = controlOf(id)) {
            auto* choice = static_cast<wxChoice*>(control);
            // Removes the first entry that matches, ignoring case. A name that isn't listed is
            // passed over.
            const int at = findNoCase(choice, fromUtf8(name));
            if (at != wxNOT_FOUND)
                choice->Delete(static_cast<unsigned>(at));
        }
}

void GUIGeneric::onTextUrl(wxTextUrlEvent& event)
{
    openClickedUrl(this, event);
}

} // namespace tarvik
