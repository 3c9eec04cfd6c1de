#include "widgets/generic/GUIGeneric.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "platform/launcher/PLauncher.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/controls/CachedChoice.h"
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

constexpr double kStep = 0.00392156862745098; // 1 / 255

int sliderPosition(double normalized)
{
    return static_cast<int>(normalized * 255.0);
}

std::string valueText(const Parameter& parameter)
{
    std::string text;
    parameter.getValueText(text);
    return text;
}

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

GUIGeneric::GUIGeneric(Nodlet* module, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
    , module_(module)
    , window_(parent)
{
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->SetFlexibleDirection(wxBOTH);
    outer->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    int numColumns = 1;
    if (Parameter* columns = module_->getParameter(Nodlet::ParamNumColumns))
        if (!columns->getValue(numColumns))
            numColumns = 1;

    std::vector<Parameter*> all;
    module_->getParameters(all);
    std::vector<int> kinds;
    kinds.reserve(all.size());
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
        if (kind == toGUIKind(Control::None) || id < 0)
            continue;
        const int controlId = allocateId();
        controls_.emplace(controlId, ControlEntry{id, kind});
        if (!GenericLayout::hasRow(kind))
            continue;
        addRow(p, controlId, kind, rowWidth);
    }
    grid_->Add(-1, 5);

    // The scroll area shows the whole grid unless it is larger than the
    // display; then it scrolls (a module with hundreds of parameters would
    // otherwise ask for a window no display or toolkit can hold).
    const wxSize shown = scrollArea->holdContent(outer, 10, 10);
    panelSizer->Add(scroll_, 1, wxEXPAND | wxTOP, 5);
    panelSizer->SetMinSize(shown.x, shown.y + 25);
    SetSizer(panelSizer);
    panelSizer->Fit(this);

    Bind(wxEVT_TEXT_URL, &GUIGeneric::onTextUrl, this);
    connectMediaPool();
}

int GUIGeneric::allocateId()
{
    if (auto* frame = dynamic_cast<ModuleWindow*>(wxGetTopLevelParent(window_)))
        return frame->nextControlId();
    return ++ownCounter_;
}

GUIContainer* GUIGeneric::window() const
{
    return dynamic_cast<ModuleWindow*>(wxGetTopLevelParent(window_));
}

wxWindow* GUIGeneric::addLabelledCell(Parameter* parameter, const wxString& label)
{
    (void)parameter;
    auto* text = new StaticText(scroll_, wxID_ANY, label);
    grid_->Add(text, 1, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return text;
}

void GUIGeneric::addRow(Parameter* parameter, int controlId, int kind, int rowWidth)
{
    wxWindow* control = makeControl(parameter, controlId, kind);
    for (int i = 0; i < GenericLayout::fillers(kind, rowWidth); ++i)
        grid_->Add(1, 1);
    if (!control)
        return;
    const bool state = parameter->getState();
    control->Enable(state);
    if (kind == toGUIKind(Control::TextArea) && !state)
        static_cast<wxTextCtrl*>(control)->SetEditable(false);
    parameters_.emplace(parameter->getId(), ParameterEntry{controlId, kind, control});
}

void GUIGeneric::bindText(int id, bool withChanges)
{
    Bind(wxEVT_TEXT_ENTER, &GUIGeneric::onControlEvent, this, id);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &GUIGeneric::onControlEvent, this, id);
    if (withChanges)
        Bind(wxEVT_TEXT, &GUIGeneric::onControlEvent, this, id);
}

wxWindow* GUIGeneric::makeControl(Parameter* parameter, int controlId, int kind)
{
    const wxString name = fromUtf8(parameter->getName());
    switch (static_cast<Control>(kind)) {
    case Control::Slider:
    case Control::SliderNoTextBox: {
        addLabelledCell(parameter, name);
        auto* slider = new Slider(scroll_, controlId, sliderPosition(parameter->getNormalizedValue()));
        // Wide enough to set a value by hand; the toolkit's own is tiny.
        slider->SetMinSize(wxSize(150, -1));
        slider->listener = this;
        grid_->Add(slider, 1, wxEXPAND, 5);
        Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
        if (kind == toGUIKind(Control::Slider)) {
            const int boxId = allocateId();
            auto* box = new TextBox(scroll_, boxId, fromUtf8(ValueEntry::shownText(*parameter)), wxDefaultSize,
                                    wxTE_PROCESS_ENTER);
            box->Enable(parameter->getState());
            grid_->Add(box, 1, wxEXPAND, 5);
            if (!focus_)
                focus_ = box;
            sliderTextBoxes_[controlId] = box;
            textBoxSliders_[boxId] = slider;
            bindText(boxId, false);
        }
        return slider;
    }
    case Control::Checkbox: {
        addLabelledCell(parameter, name);
        auto* box = new CheckBox(scroll_, controlId, wxString());
        bool value = false;
        parameter->getValue(value);
        box->SetValue(value);
        box->listener = this;
        grid_->Add(box, 1, wxALIGN_CENTER, 5);
        Bind(wxEVT_CHECKBOX, &GUIGeneric::onControlEvent, this, controlId);
        return box;
    }
    case Control::Choice: {
        addLabelledCell(parameter, name);
        makeChoice(parameter, controlId);
        return FindWindow(controlId);
    }
    case Control::TextBox: {
        addLabelledCell(parameter, name);
        wxSize size = wxDefaultSize;
        if (parameter->hasProperty("useLargeTextBox"))
            size.x = 200;
        if (parameter->hasProperty("useLargeTextBox400"))
            size.x = 400;
        if (parameter->hasProperty("useLargeTextBoxHeight"))
            size.y = 80;
        auto* box = new TextBox(scroll_, controlId, fromUtf8(valueText(*parameter)), size, wxTE_PROCESS_ENTER);
        grid_->Add(box, 1, wxEXPAND, 5);
        if (!focus_)
            focus_ = box;
        bindText(controlId, false);
        return box;
    }
    case Control::TextArea: {
        addLabelledCell(parameter, name);
        auto* area = newTextArea(scroll_, controlId, valueText(*parameter),
                                 wxTE_MULTILINE | wxTE_RICH | wxTE_PROCESS_ENTER | wxTE_AUTO_URL);
        if (!focus_)
            focus_ = area;
        grid_->Add(area, 1, wxEXPAND, 5);
        bindText(controlId, true);
        return area;
    }
    case Control::Button:
    case Control::CommandButton:
    case Control::SwitchButton: {
        addLabelledCell(parameter, name);
        auto* button = new PButton(scroll_, controlId, _("Send command"));
        if (kind == toGUIKind(Control::SwitchButton))
            button->setNotifyOnPress(true);
        grid_->Add(button, 1, 0, 5);
        Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
        return button;
    }
    case Control::FileSelector: {
        addLabelledCell(parameter, name);
        auto* selector = new FileSelectorPanel(scroll_, controlId, parameter, true);
        grid_->Add(selector, 1, wxEXPAND, 0);
        return selector;
    }
    case Control::MediaPoolShortcut: {
        addLabelledCell(parameter, _("Add File(s) to MediaPool"));
        auto* button = new PButton(scroll_, controlId, _("Select file(s)"));
        grid_->Add(button, 1, 0, 5);
        Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
        return button;
    }
    case Control::ToggleButton: {
        addLabelledCell(parameter, name);
        const std::vector<std::string> choices = parameter->getChoices();
        const bool own = choices.size() == 2;
        auto* button = new PToggleButton(scroll_, controlId, own ? fromUtf8(choices[0]) : _("Activate"),
                                         own ? fromUtf8(choices[1]) : _("Deactivate"));
        grid_->Add(button, 1, 0, 5);
        Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
        return button;
    }
    case Control::Label:
    case Control::LargeLabel:
    case Control::MediumLabel: {
        addLabelledCell(parameter, name);
        const std::string text = valueText(*parameter);
        auto* label = new StaticText(scroll_, controlId, fromUtf8(text));
        if (kind != toGUIKind(Control::Label)) {
            wxFont font(kind == toGUIKind(Control::LargeLabel) ? 40 : 20, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                        wxFONTWEIGHT_NORMAL, false, "Lucida Grande");
            label->SetFont(font);
            // The toolkit measures a label in its new font only once it is
            // on screen; the row is laid out now and needs the whole text.
            // A twentieth more leaves room for wider digits of later values.
            const wxSize text = label->GetTextExtent(label->GetLabel());
            label->SetMinSize(wxSize(text.x + text.x / 20 + 1, text.y));
        }
        wxSizerItem* item = grid_->Add(label, 1, wxEXPAND, 5);
        if (kind == toGUIKind(Control::Label) && wxString::FromUTF8(text).length() <= 7) {
            const wxFont font = label->GetFont();
            const int points = font.IsOk() ? font.GetPointSize() : 0;
            item->SetMinSize(4 * points, points);
        }
        return label;
    }
    case Control::LED:
    case Control::GateLED: {
        addLabelledCell(parameter, name);
        auto* led = new LED2(scroll_, controlId, wxSize(12, 12), *wxRED);
        grid_->Add(led, 1, wxALIGN_RIGHT | wxLEFT, 5);
        leds_.push_back(led);
        bool value = false;
        if (kind == toGUIKind(Control::GateLED) && parameter->getValue(value) && value) {
            led->state.mode = LEDState::Lit;
            led->state.repaint = true;
        }
        return led;
    }
    case Control::Knob: {
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new StaticText(scroll_, wxID_ANY, name), 1, wxALIGN_CENTER | wxLEFT, 5);
        auto* knob = new PKnob(scroll_, controlId, wxSize(30, 30), sliderPosition(parameter->getNormalizedValue()));
        knob->listener = this;
        box->Add(knob, 1, wxALIGN_CENTER | wxLEFT, 5);
        grid_->Add(box, 1, wxEXPAND, 5);
        Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
        return knob;
    }
    case Control::VerticalSlider: {
        auto* column = new wxFlexGridSizer(1, 0, 0);
        column->Add(new StaticText(scroll_, wxID_ANY, name), 1, wxALIGN_CENTER | wxLEFT, 5);
        auto* slider = new Slider(scroll_, controlId, sliderPosition(1.0 - parameter->getNormalizedValue()),
                                  wxSL_VERTICAL | wxSL_BOTH, true);
        slider->listener = this;
        column->Add(slider, 1, wxEXPAND | wxLEFT, 5);
        grid_->Add(column, 1, wxEXPAND, 5);
        Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
        return slider;
    }
    default:
        return nullptr;
    }
}

void GUIGeneric::makeChoice(Parameter* parameter, int controlId)
{
    Choice* choice = nullptr;
    if (parameter->getType() == Parameter::StringType) {
        choice = new Choice(scroll_, controlId, wxSize(150, -1));
    } else if (parameter->hasProperty("useCachedChoice")) {
        std::string key;
        if (!parameter->getProperty("cachedChoiceName", key))
            key = module_->getTypeId() + "." + parameter->getName();
        choice = new CachedChoice(scroll_, controlId, key);
    } else {
        choice = new Choice(scroll_, controlId);
    }
    choice->listener = this;
    grid_->Add(choice, 1, wxEXPAND, 5);
    fillChoice(choice, parameter);
    Bind(wxEVT_CHOICE, &GUIGeneric::onControlEvent, this, controlId);

    static const char* const kinds[3] = {"isMediaPoolAudio", "isMediaPoolMIDI", "isMediaPoolPVOC"};
    for (int k = 0; k < 3; ++k)
        if (parameter->hasProperty(kinds[k]))
            shortcutIds_[k].push_back(parameter->getId());
}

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

void GUIGeneric::resyncChoice(wxWindow* control, Parameter* parameter)
{
    auto* choice = static_cast<wxChoice*>(control);
    const std::vector<std::string> choices = parameter->getChoices();
    const size_t count = choice->GetCount();
    if (count < choices.size()) {
        for (const std::string& text : choices)
            if (findNoCase(choice, fromUtf8(text)) == wxNOT_FOUND)
                choice->Append(fromUtf8(text));
    } else if (count > choices.size()) {
        for (int i = static_cast<int>(choice->GetCount()) - 1; i >= 0; --i) {
            const std::string entry = choice->GetString(static_cast<unsigned>(i)).utf8_string();
            if (std::find(choices.begin(), choices.end(), entry) == choices.end())
                choice->Delete(static_cast<unsigned>(i));
        }
    }
    if (parameter->getType() == Parameter::StringType) {
        choice->SetSelection(findNoCase(choice, fromUtf8(parameter->getStringValue())));
        return;
    }
    int value = 0;
    parameter->getValue(value);
    if (value >= 0 && value < static_cast<int>(choice->GetCount()))
        choice->SetSelection(value);
    else
        choice->SetSelection(wxNOT_FOUND);
    if (value >= 0 && value < static_cast<int>(choices.size()) && value < static_cast<int>(choice->GetCount()) &&
        choice->GetString(static_cast<unsigned>(value)).utf8_string() != choices[static_cast<size_t>(value)]) {
        choice->SetString(static_cast<unsigned>(value), fromUtf8(choices[static_cast<size_t>(value)]));
        choice->SetSelection(value);
    }
}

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
    static const std::vector<int> none;
    return kind >= 0 && kind < 3 ? shortcutIds_[kind] : none;
}

void GUIGeneric::setFocus()
{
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

void GUIGeneric::commitSliderText(int textBoxId, Slider* slider)
{
    Parameter* parameter = getControlParameter(slider->GetId());
    if (!parameter)
        return;
    auto* box = static_cast<TextBox*>(FindWindow(textBoxId));
    double value = 0.0;
    if (box && ValueEntry::sliderEntry(*parameter, box->GetValue().utf8_string(), value)) {
        parameter->setValue(value);
        slider->SetValue(sliderPosition(parameter->getNormalizedValue()));
        commitParameter(module_, parameter);
    } else if (box) {
        box->ChangeValue(fromUtf8(ValueEntry::shownText(*parameter)));
    }
    showStatus(parameter);
}

void GUIGeneric::commitTextBox(Parameter* parameter, wxWindow* control)
{
    auto* box = static_cast<wxTextCtrl*>(control);
    const std::string text = box->GetValue().utf8_string();
    if (parameter->getType() != Parameter::RealType) {
        parameter->setValue(text);
        module_->fireParameterUpdate(parameter, true);
        return;
    }
    double value = 0.0;
    if (ValueEntry::textBoxEntry(*parameter, text, value)) {
        if (parameter->getDecimals() != 0)
            parameter->setValue(value);
        else
            parameter->setValue(static_cast<int>(value));
        module_->fireParameterUpdate(parameter, true);
    } else {
        box->ChangeValue(fromUtf8(valueText(*parameter)));
    }
}

void GUIGeneric::commitTextArea(Parameter* parameter, wxWindow* control, bool enter)
{
    tarvik::commitTextArea(*module_, *parameter, *static_cast<wxTextCtrl*>(control), enter);
}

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
        if (parameter->getType() == Parameter::StringType)
            parameter->setValue(selected == wxNOT_FOUND ? std::string()
                                                        : choice->GetString(static_cast<unsigned>(selected)).utf8_string());
        else
            parameter->setValue(selected);
        commitParameter(module_, parameter);
        break;
    }
    case Control::TextBox:
        if (type != wxEVT_TEXT)
            commitTextBox(parameter, control);
        break;
    case Control::TextArea:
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
        parameter->setValue(event.GetInt());
        commitParameter(module_, parameter);
        break;
    default:
        break;
    }
}

void GUIGeneric::parametersChanged(const std::set<int>& ids)
{
    Parameter* statusCandidate = nullptr;
    for (int id : ids) {
        auto entry = parameters_.find(id);
        Parameter* parameter = module_->getParameter(id);
        if (entry == parameters_.end() || !parameter)
            continue;
        wxWindow* control = entry->second.control;
        if (control && effectivelyEnabled(control) != parameter->getState())
            control->Enable(parameter->getState());
        bool flag = false;
        switch (static_cast<Control>(entry->second.kind)) {
        case Control::Slider:
        case Control::SliderNoTextBox:
        case Control::VerticalSlider: {
            auto* slider = static_cast<Slider*>(control);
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
            if (TextBox* box = textBoxOfSlider(entry->second.controlId)) {
                box->SetValue(fromUtf8(ValueEntry::shownText(*parameter)));
                box->Enable(parameter->getState());
            }
            statusCandidate = parameter;
            break;
        }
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
            const long caret = area->GetInsertionPoint();
            area->SetValue(fromUtf8(valueText(*parameter)));
            area->SetInsertionPoint(std::min(caret, area->GetLastPosition()));
            break;
        }
        case Control::FileSelector:
            static_cast<FileSelectorPanel*>(control)->setPath(valueText(*parameter));
            break;
        case Control::ToggleButton:
        case Control::SwitchButton: {
            auto* button = static_cast<PButton*>(control);
            parameter->getValue(flag);
            button->setToggled(flag);
            button->setFaceState(flag ? PButtonState::Down : PButtonState::Up);
            if (!flag && button->HasCapture())
                button->ReleaseMouse();
            button->Refresh(false);
            button->Update();
            break;
        }
        case Control::Label:
        case Control::LargeLabel:
        case Control::MediumLabel:
            static_cast<wxStaticText*>(control)->SetLabel(fromUtf8(valueText(*parameter)));
            break;
        case Control::LED:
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

bool GUIGeneric::handleCommand(const std::string& command, const std::string& argument)
{
    if (command != "choice_reset")
        return false;
    char* end = nullptr;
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
    for (int id : shortcutIds(kind))
        if (wxWindow* control = controlOf(id))
            static_cast<wxChoice*>(control)->Append(fromUtf8(name));
}

void GUIGeneric::mediaFileRemoved(const std::string& name, int kind)
{
    for (int id : shortcutIds(kind))
        if (wxWindow* control = controlOf(id)) {
            auto* choice = static_cast<wxChoice*>(control);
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
