// The generic panel's control makers, found by kind in controlMakers(): a
// maker adds its row's cells to the grid, binds what the control sends to
// onControlEvent, and returns the control.
#include "widgets/generic/GUIGeneric.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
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
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/generic/ValueEntry.h"

#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tarvik {

// Two kinds may share a maker, which then tells them apart by its kind argument. The span points
// into a static table and so stays valid after the call.
std::span<const GUIGeneric::MakerRow> GUIGeneric::controlMakers()
{
    using G = GUIGeneric;
    static const MakerRow table[] = {
        {Control::Slider, &G::makeSlider},
        {Control::SliderNoTextBox, &G::makeSlider},
        {Control::Checkbox, &G::makeCheckbox},
        {Control::Choice, &G::makeChoice},
        {Control::TextBox, &G::makeTextBox},
        {Control::TextArea, &G::makeTextArea},
        {Control::Button, &G::makeCommandButton},
        {Control::CommandButton, &G::makeCommandButton},
        {Control::SwitchButton, &G::makeCommandButton},
        {Control::FileSelector, &G::makeFileSelector},
        {Control::MediaPoolShortcut, &G::makeMediaPoolShortcut},
        {Control::ToggleButton, &G::makeToggleButton},
        {Control::Label, &G::makeLabel},
        {Control::LargeLabel, &G::makeLabel},
        {Control::MediumLabel, &G::makeLabel},
        {Control::LED, &G::makeLED},
        {Control::GateLED, &G::makeLED},
        {Control::Knob, &G::makeKnob},
        {Control::VerticalSlider, &G::makeVerticalSlider},
    };
    return table;
}

wxWindow* GUIGeneric::makeControl(Parameter* parameter, int controlId, int kind)
{
    // The first row with the kind wins, so a second row for the same kind would have no effect.
    for (const MakerRow& row : controlMakers())
        if (toGUIKind(row.kind) == kind)
            return (this->*row.make)(parameter, controlId, kind);
    // Without a maker addRow adds only the filler cells and records no control.
    return nullptr;
}

wxWindow* GUIGeneric::addLabelledCell(Parameter* parameter, const wxString& label)
{
    (void)parameter;
    // Labels and controls are children of the scroll area, not of the panel, because the grid lies
    // inside the area and scrolls with it.
    auto* text = new StaticText(scroll_, wxID_ANY, label);
    grid_->Add(text, 1, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return text;
}

wxWindow* GUIGeneric::addNameCell(Parameter* parameter)
{
    return addLabelledCell(parameter, wxString::FromUTF8(parameter->getName()));
}

// Enter and loss of focus share one handler, which tells them apart by event type. Changes while
// typing are bound only on request, as text areas do.
void GUIGeneric::bindText(int id, bool withChanges)
{
    Bind(wxEVT_TEXT_ENTER, &GUIGeneric::onControlEvent, this, id);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &GUIGeneric::onControlEvent, this, id);
    if (withChanges)
        Bind(wxEVT_TEXT, &GUIGeneric::onControlEvent, this, id);
}

// Creates two or three cells: name, slider and, for Control::Slider alone, a value box. The box is
// tied to the slider through two maps, one for each direction.
wxWindow* GUIGeneric::makeSlider(Parameter* parameter, int controlId, int kind)
{
    addNameCell(parameter);
    auto* slider = new Slider(scroll_, controlId, sliderPosition(parameter->getNormalizedValue()));
    // Wide enough to set a value by hand; the toolkit's own is tiny.
    slider->SetMinSize(wxSize(150, -1));
    slider->listener = this;
    grid_->Add(slider, 1, wxEXPAND, 5);
    Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
    if (kind != toGUIKind(Control::Slider))
        return slider;
    // The box has an id of its own that is not entered in controls_. That is how onControlEvent
    // recognizes it and turns to textBoxSliders_.
    const int boxId = allocateId();
    auto* box = new TextBox(scroll_, boxId, wxString::FromUTF8(ValueEntry::shownText(*parameter)), wxDefaultSize,
                            wxTE_PROCESS_ENTER);
    // As wide as its longest value, which the toolkit's default width cuts.
    box->fitText(wxString::FromUTF8(ValueEntry::widestText(*parameter)));
    // addRow enables or disables only the slider returned from here, so the box must take over the
    // parameter's state itself.
    box->Enable(parameter->getState());
    grid_->Add(box, 1, wxEXPAND, 5);
    // The first text entry built keeps the focus; later ones leave it alone.
    if (!focus_)
        focus_ = box;
    sliderTextBoxes_[controlId] = box;
    textBoxSliders_[boxId] = slider;
    bindText(boxId, false);
    return slider;
}

wxWindow* GUIGeneric::makeCheckbox(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    auto* box = new CheckBox(scroll_, controlId, wxString());
    // Stays unchecked if the parameter can't give a value.
    bool value = false;
    parameter->getValue(value);
    box->SetValue(value);
    box->listener = this;
    grid_->Add(box, 1, wxALIGN_CENTER, 5);
    Bind(wxEVT_CHECKBOX, &GUIGeneric::onControlEvent, this, controlId);
    return box;
}

wxWindow* GUIGeneric::makeChoice(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    Choice* choice = nullptr;
    // String parameters get a fixed width of 150 pixels. Others use a plain choice unless they ask
    // for the cached one.
    if (parameter->getType() == Parameter::StringType) {
        choice = new Choice(scroll_, controlId, wxSize(150, -1));
    } else if (parameter->hasProperty("useCachedChoice")) {
        std::string key;
        // The key falls back to type id and parameter name: type "Reverb" with parameter "Room"
        // gives "Reverb.Room". All modules of a type thus build the same key for the same
        // parameter.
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

    // The position in this array is the media kind used by mediaFileAdded and mediaFileRemoved, so
    // the order must stay as it is. A parameter with several of these properties is listed under
    // each kind.
    static const char* const kinds[3] = {"isMediaPoolAudio", "isMediaPoolMIDI", "isMediaPoolPVOC"};
    for (int k = 0; k < 3; ++k)
        if (parameter->hasProperty(kinds[k]))
            shortcutIds_[k].push_back(parameter->getId());
    return choice;
}

wxWindow* GUIGeneric::makeTextBox(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    // Width and height are set independently, and what isn't set stays at the toolkit's default.
    // The 400 check comes second and so wins over 200: with both width properties and the height
    // property the box is 400 by 80.
    wxSize size = wxDefaultSize;
    if (parameter->hasProperty("useLargeTextBox"))
        size.x = 200;
    if (parameter->hasProperty("useLargeTextBox400"))
        size.x = 400;
    if (parameter->hasProperty("useLargeTextBoxHeight"))
        size.y = 80;
    auto* box = new TextBox(scroll_, controlId, wxString::FromUTF8(valueText(*parameter)), size, wxTE_PROCESS_ENTER);
    grid_->Add(box, 1, wxEXPAND, 5);
    if (!focus_)
        focus_ = box;
    bindText(controlId, false);
    return box;
}

wxWindow* GUIGeneric::makeTextArea(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    // wxTE_PROCESS_ENTER is needed for wxEVT_TEXT_ENTER to be sent at all, and wxTE_AUTO_URL for
    // the URL events that the panel's constructor binds.
    auto* area = newTextArea(scroll_, controlId, valueText(*parameter),
                             wxTE_MULTILINE | wxTE_RICH | wxTE_PROCESS_ENTER | wxTE_AUTO_URL);
    if (!focus_)
        focus_ = area;
    grid_->Add(area, 1, wxEXPAND, 5);
    bindText(controlId, true);
    return area;
}

// Serves three kinds that look alike. A switch button also reports the press; its event carries
// the value that onControlEvent writes, while the other two kinds always write 1.
wxWindow* GUIGeneric::makeCommandButton(Parameter* parameter, int controlId, int kind)
{
    addNameCell(parameter);
    auto* button = new PButton(scroll_, controlId, _("Send command"));
    if (kind == toGUIKind(Control::SwitchButton))
        button->setNotifyOnPress(true);
    grid_->Add(button, 1, 0, 5);
    Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
    return button;
}

// Binds nothing to onControlEvent: the selector is given the parameter directly. Changes from the
// module reach it through setPath in parametersChanged.
wxWindow* GUIGeneric::makeFileSelector(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    auto* selector = new FileSelectorPanel(scroll_, controlId, parameter, true);
    grid_->Add(selector, 1, wxEXPAND, 0);
    return selector;
}

wxWindow* GUIGeneric::makeMediaPoolShortcut(Parameter* parameter, int controlId, int)
{
    // The row carries a fixed label in place of the parameter's name, since the button opens a
    // dialog rather than setting this parameter.
    addLabelledCell(parameter, _("Add File(s) to MediaPool"));
    auto* button = new PButton(scroll_, controlId, _("Select file(s)"));
    grid_->Add(button, 1, 0, 5);
    Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
    return button;
}

wxWindow* GUIGeneric::makeToggleButton(Parameter* parameter, int controlId, int)
{
    addNameCell(parameter);
    const std::vector<std::string> choices = parameter->getChoices();
    // The parameter's choices become the two button texts only if there are exactly two; with any
    // other number the standard texts are used and the choices are not indexed.
    const bool own = choices.size() == 2;
    auto* button = new PToggleButton(scroll_, controlId, own ? wxString::FromUTF8(choices[0]) : _("Activate"),
                                     own ? wxString::FromUTF8(choices[1]) : _("Deactivate"));
    grid_->Add(button, 1, 0, 5);
    Bind(wxEVT_MENU, &GUIGeneric::onControlEvent, this, controlId);
    return button;
}

// Large and medium labels differ only in font size, 40 and 20 points, and get a measured minimum
// width. A plain label keeps its font and may get a small minimum size instead.
wxWindow* GUIGeneric::makeLabel(Parameter* parameter, int controlId, int kind)
{
    addNameCell(parameter);
    const std::string text = valueText(*parameter);
    auto* label = new StaticText(scroll_, controlId, wxString::FromUTF8(text));
    if (kind != toGUIKind(Control::Label)) {
        wxFont font(kind == toGUIKind(Control::LargeLabel) ? 40 : 20, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                    wxFONTWEIGHT_NORMAL, false, "Lucida Grande");
        label->SetFont(font);
        // The toolkit measures a label in its new font only once it is
        // on screen; the row is laid out now and needs the whole text.
        // A twentieth more leaves room for wider digits of later values.
        const wxSize extent = label->GetTextExtent(label->GetLabel());
        // A text 200 pixels wide reserves 200 + 10 + 1 = 211. The added pixel gives some room even
        // below 20 pixels, where the division yields zero.
        label->SetMinSize(wxSize(extent.x + extent.x / 20 + 1, extent.y));
    }
    wxSizerItem* item = grid_->Add(label, 1, wxEXPAND, 5);
    // Plain labels of up to 7 characters get room for values that may be longer later: at 9 points
    // the cell is at least 36 by 9. Without a valid font the minimum is zero.
    if (kind == toGUIKind(Control::Label) && wxString::FromUTF8(text).length() <= 7) {
        const wxFont font = label->GetFont();
        const int points = font.IsOk() ? font.GetPointSize() : 0;
        item->SetMinSize(4 * points, points);
    }
    return label;
}

wxWindow* GUIGeneric::makeLED(Parameter* parameter, int controlId, int kind)
{
    addNameCell(parameter);
    auto* led = new LED2(scroll_, controlId, wxSize(12, 12), *wxRED);
    grid_->Add(led, 1, wxALIGN_RIGHT | wxLEFT, 5);
    // The list is what guiIdle walks; an LED missing from it would never be ticked.
    leds_.push_back(led);
    bool value = false;
    // A gate that is already open shows at once, without waiting for a change. Plain LEDs start
    // unlit, as they only mark events.
    if (kind == toGUIKind(Control::GateLED) && parameter->getValue(value) && value) {
        led->state.mode = LEDState::Lit;
        led->state.repaint = true;
    }
    return led;
}

// Name and knob are stacked in one sizer and so take a single grid cell, unlike the rows that
// start with addNameCell.
wxWindow* GUIGeneric::makeKnob(Parameter* parameter, int controlId, int)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new StaticText(scroll_, wxID_ANY, wxString::FromUTF8(parameter->getName())), 1, wxALIGN_CENTER | wxLEFT,
             5);
    // The knob works in the same 0 to 255 steps as the sliders; onControlEvent converts back with
    // kStep.
    auto* knob = new PKnob(scroll_, controlId, wxSize(30, 30), sliderPosition(parameter->getNormalizedValue()));
    knob->listener = this;
    box->Add(knob, 1, wxALIGN_CENTER | wxLEFT, 5);
    grid_->Add(box, 1, wxEXPAND, 5);
    Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
    return knob;
}

// Stacks name and slider in one cell, as makeKnob does, and has no value box, so textBoxOfSlider
// returns null for it.
wxWindow* GUIGeneric::makeVerticalSlider(Parameter* parameter, int controlId, int)
{
    auto* column = new wxFlexGridSizer(1, 0, 0);
    column->Add(new StaticText(scroll_, wxID_ANY, wxString::FromUTF8(parameter->getName())), 1,
                wxALIGN_CENTER | wxLEFT, 5);
    // Position 0 of a vertical slider is at the top, so the value is turned round to put high
    // values there: 1.0 gives position 0, and 0.25 gives 0.75 * 255 = 191.25, cut to 191. Later
    // moves go through the slider's own positionOf and normalizedPosition.
    auto* slider = new Slider(scroll_, controlId, sliderPosition(1.0 - parameter->getNormalizedValue()),
                              wxSL_VERTICAL | wxSL_BOTH, true);
    slider->listener = this;
    column->Add(slider, 1, wxEXPAND | wxLEFT, 5);
    grid_->Add(column, 1, wxEXPAND, 5);
    Bind(wxEVT_SLIDER, &GUIGeneric::onControlEvent, this, controlId);
    return slider;
}

} // namespace tarvik
