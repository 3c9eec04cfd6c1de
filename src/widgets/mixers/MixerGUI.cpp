/*
 * Builds a mixer panel of channel strips, an optional master section and level meters, and links
 * its controls to the module's parameters. Each slider and check box is registered by bind in two
 * maps: user events look up the parameter by control id, and parametersChanged looks up the
 * control by parameter id. Strip names take a separate path, through textChanged when edited and
 * handleCommand when they need reloading. The meters are fed by polling: guiIdle collects the
 * module's meter records on each tick.
 */
#include "widgets/mixers/MixerGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/mixing/Mixer.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/text/ChangeableStaticText.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/meters/PeakMeter.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvik {

namespace {

// Upper limit for the output meters shown beside the master fader.
constexpr int kMaxOutputs = 32;

// A parameter that does not exist counts as hidden, so its control is not built.
bool visible(Parameter* parameter)
{
    return parameter && parameter->isVisible();
}

bool boolValue(Parameter* parameter)
{
    bool on = false;
    if (parameter)
        parameter->getValue(on);
    return on;
}

// Formats a linear level as decibels: 1.0 gives "+0.0" and 0.5 gives "-6.0". Levels up to
// 0.000001, which is -120 dB, show as "-oo", and this also keeps zero out of the logarithm. The
// negated comparison sends NaN the same way.
std::string peakText(float hold)
{
    if (!(hold > 0.000001f))
        return "-oo";
    char text[32];
    std::snprintf(text, sizeof text, "%+3.1f", 20.0 * std::log10(static_cast<double>(hold)));
    return text;
}

} // namespace

// Takes 5n + 1 consecutive control ids for n strips; idBase is one below the first. Counted from
// idBase, pans have 1..n, mutes n + 1..2n, solos 2n + 1..3n, volumes 3n + 1..4n, the master 4n + 1
// and the names 4n + 2..5n + 1. With 8 strips the master is 33 and the names are 34..41. A new
// kind of control needs a larger reservation here, and textChanged relies on where the names
// begin.
MixerGUI::MixerGUI(Mixer& mixer, wxWindow* parent, GUIContainer* moduleWindow)
    : ContainedPanel(parent)
    , module(mixer)
    , window(moduleWindow)
    , strips(static_cast<int>(mixer.numStrips()))
    , outputs(static_cast<int>(std::min<uint32_t>(mixer.getNumOutputs(SignalSample), kMaxOutputs)))
    , idBase(takeControlIds(moduleWindow, 5 * static_cast<int>(mixer.numStrips()) + 1) - 1)
    , borderWidth(mixer.numStrips() < 17 ? 5 : 2)
{
    SetName("panel");
    applySkinBackground(this);
    const int n = strips;
    const bool hasMaster = visible(module.getParameter(Mixer::masterVolume(n)));

    wxWindow* host = this;
    // From nine strips on, the controls live in a scrolled window. They must be created with host
    // as their parent, because the grid becomes the sizer of that window.
    if (n >= 9) {
        scroll = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL, "panel");
        applySkinBackground(scroll);
        host = scroll;
    }
    // Two rows: the strips' heads (pan, mute, solo, name) over their faders.
    // All faders, the master's too, share the growable second row, so their
    // tracks have one height and line up.
    const int columns = n + (hasMaster ? 1 : 0);
    auto* grid = new wxFlexGridSizer(2, columns, 0, 0);
    grid->AddGrowableRow(1);
    // A grid sizer fills row by row. The heads go in while the feet are only collected, and the
    // master's head has to follow before any foot is added; otherwise the faders would land in the
    // first row.
    std::vector<wxSizer*> feet = buildStrips(host, grid);
    if (hasMaster)
        feet.push_back(buildMaster(host, grid));
    for (wxSizer* foot : feet)
        grid->Add(foot, 1, wxALL | wxEXPAND, borderWidth);
    placeGrid(grid, parent);
    // Command events travel up through parent windows, so one binding on the panel also serves the
    // sliders inside the scrolled window.
    Bind(wxEVT_SLIDER, &MixerGUI::onSlider, this);
    Bind(wxEVT_CHECKBOX, &MixerGUI::onCheckBox, this);
}

// Adds the strip heads to the grid and returns the fader sizers in the same order, for the caller
// to add as the second row.
std::vector<wxSizer*> MixerGUI::buildStrips(wxWindow* host, wxSizer* grid)
{
    const int n = strips;
    const int B = borderWidth;
    // The first strip decides for all of them whether pan and solo controls are built.
    const bool hasPan = visible(module.getParameter(Mixer::stripParameter(0, Mixer::Pan)));
    const bool hasSolo = visible(module.getParameter(Mixer::stripParameter(0, Mixer::Solo)));
    std::vector<wxSizer*> feet;
    // The lists are sized up front so that the strip number is the index; pans or solos that are
    // not built stay null.
    pans.assign(static_cast<size_t>(n), nullptr);
    mutes.assign(static_cast<size_t>(n), nullptr);
    solos.assign(static_cast<size_t>(n), nullptr);
    volumes.assign(static_cast<size_t>(n), nullptr);
    names.assign(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        grid->Add(buildStripHead(host, i, hasPan, hasSolo), 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, B);
        auto* foot = new wxBoxSizer(wxHORIZONTAL);
        Slider*& volume = volumes[static_cast<size_t>(i)];
        volume = makeFader(host, idBase + 3 * n + 1 + i, Mixer::stripParameter(i, Mixer::Volume));
        foot->Add(volume, 1, wxEXPAND);
        // With one output per strip, the boxes are added in strip order, so meters[i] belongs to
        // strip i and is fed from the module's meter i in guiIdle.
        if (module.hasOutputPerStrip()) {
            MeterBox box = makeMeterBox(host);
            meters.push_back(box);
            foot->Add(meterSizer(box), 0, wxLEFT | wxEXPAND, B);
        }
        feet.push_back(foot);
    }
    return feet;
}

// Stacks the controls above one fader. Each takes its start value from its parameter before bind
// registers it, and the strip number i fixes both its control id and its parameter id.
wxSizer* MixerGUI::buildStripHead(wxWindow* host, int i, bool hasPan, bool hasSolo)
{
    const int n = strips;
    const int B = borderWidth;
    const size_t s = static_cast<size_t>(i);
    auto* head = new wxBoxSizer(wxVERTICAL);
    if (hasPan) {
        head->Add(new StaticText(host, wxID_ANY, _("Pan")), 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, B);
        pans[s] = new Slider(host, idBase + 1 + i, 0, wxSL_HORIZONTAL, false);
        // GTK needs its own height for a scale; the width stays narrow.
        pans[s]->SetMinSize(wxSize(40, -1));
        const Parameter* pan = module.getParameter(Mixer::stripParameter(i, Mixer::Pan));
        pans[s]->SetValue(pans[s]->positionOf(pan->getNormalizedValue()));
        bind(pans[s], Mixer::stripParameter(i, Mixer::Pan));
        head->Add(pans[s], 0, wxEXPAND | wxBOTTOM, B);
    }
    mutes[s] = new CheckBox(host, idBase + n + 1 + i, _("Mute"));
    mutes[s]->SetValue(boolValue(module.getParameter(Mixer::stripParameter(i, Mixer::Mute))));
    bind(mutes[s], Mixer::stripParameter(i, Mixer::Mute));
    head->Add(mutes[s], 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, B);
    if (hasSolo) {
        solos[s] = new CheckBox(host, idBase + 2 * n + 1 + i, _("Solo"));
        solos[s]->SetValue(boolValue(module.getParameter(Mixer::stripParameter(i, Mixer::Solo))));
        bind(solos[s], Mixer::stripParameter(i, Mixer::Solo));
        head->Add(solos[s], 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, B);
    }
    std::string name;
    module.getStripName(i, name);
    // The panel is passed as the label's listener, and the id lets textChanged work out which
    // strip was renamed.
    names[s] = new ChangeableStaticText(host, idBase + 4 * n + 2 + i, wxString::FromUTF8(name), wxDefaultSize, this);
    head->Add(names[s], 0, wxALIGN_CENTER_HORIZONTAL);
    return head;
}

wxSizer* MixerGUI::buildMaster(wxWindow* host, wxSizer* grid)
{
    const int B = borderWidth;
    // The caption fills the master's cell in the first row, which keeps its fader in line with the
    // strips'.
    grid->Add(new StaticText(host, wxID_ANY, _("Master Section")), 0, wxLEFT | wxRIGHT | wxTOP, B);
    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    master = makeFader(host, idBase + 4 * strips + 1, Mixer::masterVolume(strips));
    foot->Add(master, 0, wxEXPAND);
    // The output meters sit here only when the strips have none of their own, so the meters list
    // holds either strips or outputs, never a mix.
    if (!module.hasOutputPerStrip()) {
        for (int o = 0; o < outputs; ++o) {
            MeterBox box = makeMeterBox(host);
            meters.push_back(box);
            // The top and left border shrinks by 5 for each output: 20, 15, 10, 5, then 0 from the
            // fifth on.
            foot->Add(meterSizer(box), 0, wxTOP | wxLEFT | wxEXPAND, std::max(0, 20 - 5 * o));
        }
    }
    return foot;
}

void MixerGUI::placeGrid(wxSizer* grid, wxWindow* parent)
{
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    if (scroll) {
        scroll->SetSizer(grid);
        grid->Fit(scroll);
        const wxSize size = grid->GetMinSize();
        // Horizontal scrolling moves in units of 10 pixels, so the width is given in tens; the
        // vertical unit is 1 pixel.
        scroll->SetScrollbars(10, 1, size.x / 10, size.y);
        // As wide as the strips need, unless that is wider than the display:
        // then the rest scrolls into view.
        const int display = wxDisplay::GetFromWindow(parent);
        // A window that lies on no display falls back to display 0, as wxNOT_FOUND is not a valid
        // index.
        const wxRect area =
            wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        // A grid 1800 pixels wide on a 1280 pixel area gets 1220. The limit itself does not drop
        // below 400, and a narrower grid keeps its own width.
        scroll->SetMinSize(wxSize(std::min(size.x, std::max(400, area.width - 60)), size.y + 25));
        panelSizer->Add(scroll, 1, wxEXPAND);
    } else {
        panelSizer->Add(grid, 1, wxEXPAND);
    }
    SetSizer(panelSizer);
    panelSizer->Fit(this);
}

// Creates a volume fader at its parameter's current position and registers it. Strips and master
// share this, so their faders have the same style and minimum height.
Slider* MixerGUI::makeFader(wxWindow* parent, int id, int parameterId)
{
    auto* fader = new Slider(parent, id, 0, wxSL_VERTICAL | wxSL_BOTH, true);
    fader->SetMinSize(wxSize(-1, 150));
    fader->SetValue(fader->positionOf(module.getParameter(parameterId)->getNormalizedValue()));
    bind(fader, parameterId);
    return fader;
}

// Creates the three parts of a meter without placing them; meterSizer stacks them. The text starts
// as "-oo", the same string peakText gives for silence.
MixerGUI::MeterBox MixerGUI::makeMeterBox(wxWindow* parent)
{
    MeterBox box;
    box.peakText = new StaticText(parent, wxID_ANY, "-oo");
    box.peakText->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller());
    box.led = new LED2(parent, wxID_ANY, wxSize(12, 12), *wxRED);
    box.meter = new PeakMeter(parent);
    return box;
}

wxSizer* MixerGUI::meterSizer(const MeterBox& box)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box.peakText, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->Add(box.led, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 2);
    sizer->Add(box.meter, 1, wxALIGN_CENTER_HORIZONTAL);
    return sizer;
}

// Registers a control for both directions and makes the panel its listener. The control must
// already have its final id, since that id is the key by which events find the parameter.
void MixerGUI::bind(wxWindow* control, int parameterId)
{
    if (auto* slider = dynamic_cast<Slider*>(control))
        slider->listener = this;
    else if (auto* box = dynamic_cast<CheckBox*>(control))
        box->listener = this;
    parameterOf[control->GetId()] = parameterId;
    controlOf[parameterId] = control;
}

void MixerGUI::onSlider(wxCommandEvent& event)
{
    // The id has to be registered and the sender has to be a Slider; an event that fails either
    // test changes nothing.
    auto found = parameterOf.find(event.GetId());
    auto* slider = dynamic_cast<Slider*>(event.GetEventObject());
    if (found == parameterOf.end() || !slider)
        return;
    setParameterFromControl(&module, module.getParameter(found->second), window, slider->normalizedPosition());
}

void MixerGUI::onCheckBox(wxCommandEvent& event)
{
    auto found = parameterOf.find(event.GetId());
    auto* box = dynamic_cast<CheckBox*>(event.GetEventObject());
    if (found == parameterOf.end() || !box)
        return;
    Parameter* parameter = module.getParameter(found->second);
    if (!parameter)
        return;
    // Strip parameter ids are taken to repeat in blocks of four, so the remainder tells which
    // control of a strip this is. Solo is set as an int32_t of 1 or 0, mute as a bool.
    if (found->second % 4 == Mixer::Solo)
        parameter->setValue(static_cast<int32_t>(box->GetValue() ? 1 : 0));
    else
        parameter->setValue(box->GetValue());
    // The value has to be set first, because the commit is given only the module and the
    // parameter.
    commitParameter(&module, parameter);
}

void MixerGUI::parametersChanged(const std::set<int>& ids)
{
    Parameter* lastSlider = nullptr;
    for (int id : ids) {
        auto found = controlOf.find(id);
        Parameter* parameter = module.getParameter(id);
        // Ids without a control, such as those of hidden parameters, are passed over.
        if (found == controlOf.end() || !parameter)
            continue;
        if (auto* slider = dynamic_cast<Slider*>(found->second)) {
            slider->SetValue(slider->positionOf(parameter->getNormalizedValue()));
            lastSlider = parameter;
        } else if (auto* box = dynamic_cast<CheckBox*>(found->second)) {
            box->SetValue(boolValue(parameter));
        }
    }
    // Only sliders report here: if a volume and a mute change together, the status line shows the
    // volume. Of several sliders, the highest id wins.
    if (lastSlider)
        showStatus(lastSlider);
}

void MixerGUI::showStatus(Parameter* parameter)
{
    if (!window)
        return;
    std::string text;
    module.formatValue(parameter, text);
    window->setStatusText(parameter->getName() + ": " + text);
}

// Accepts "MIXERGUI_StripNames_Refresh_All" and the same command ending in a strip number counted
// from 0, such as "MIXERGUI_StripNames_Refresh_3". Returns true once the labels are reloaded, and
// false for other text or a number without a label.
bool MixerGUI::handleCommand(const std::string& command, const std::string&)
{
    static const std::string prefix = "MIXERGUI_";
    static const std::string all = "StripNames_Refresh_All";
    static const std::string one = "StripNames_Refresh_";
    if (command.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = command.substr(prefix.size());
    std::string name;
    // This comparison comes first because the single-strip prefix also matches the "All" command.
    if (rest == all) {
        for (int i = 0; i < strips; ++i) {
            module.getStripName(i, name);
            names[static_cast<size_t>(i)]->SetLabel(wxString::FromUTF8(name));
        }
        recentreNames();
        return true;
    }
    if (rest.compare(0, one.size(), one) != 0 || rest.size() == one.size())
        return false;
    const std::string digits = rest.substr(one.size());
    // Nine digits at most keep the number below 2147483647, so atoi cannot overflow an int.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return false;
    const int k = std::atoi(digits.c_str());
    ChangeableStaticText* label = nameLabel(k);
    if (!label)
        return false;
    module.getStripName(k, name);
    label->SetLabel(wxString::FromUTF8(name));
    recentreNames();
    return true;
}

// The labels share one parent, the panel or the scrolled window, so a layout of the first label's
// parent covers every strip.
void MixerGUI::recentreNames()
{
    // A label takes the width of its new text; the strip centres it again.
    if (!names.empty() && names[0])
        names[0]->GetParent()->Layout();
}

void MixerGUI::guiIdle(double elapsedMs)
{
    // The number of boxes depends on the layout and the output limit, so the loop stops at the
    // shorter of the two lists.
    const size_t count = std::min(meters.size(), module.meterCount());
    for (size_t o = 0; o < count; ++o) {
        Mixer::OutputMeter& record = module.meter(o);
        MeterBox& box = meters[o];
        if (record.updated.load(std::memory_order_relaxed)) {
            const float maxLevel = record.maxLevel.load(std::memory_order_relaxed);
            const float hold = record.peakHold.load(std::memory_order_relaxed);
            const bool clipped = record.clipped.load(std::memory_order_relaxed);
            // The level and the clip flag start afresh after each reading, so the next tick sees
            // only what was reported since. peakHold is read but not reset here.
            record.maxLevel.store(0.0f, std::memory_order_relaxed);
            record.clipped.store(false, std::memory_order_relaxed);
            record.updated.store(false, std::memory_order_relaxed);
            if (clipped)
                box.led->state.flashFor(500.0);
            // Repaints the bar only when its level has moved, which spares an idle mixer a redraw
            // on every tick.
            if (maxLevel != box.meter->level) {
                box.meter->level = maxLevel;
                box.meter->hold = hold;
                box.meter->Refresh(false);
            }
            const wxString text = peakText(hold);
            if (box.peakText->GetLabel() != text)
                box.peakText->SetLabel(text);
        }
        // The countdown runs on every tick, data or not: a clip LED must not
        // stay lit once the blocks stop.
        box.led->tick(elapsedMs);
    }
}

void MixerGUI::textChanged(int id, const std::string& text)
{
    // Reverses the id given in buildStripHead: with 8 strips the names start at idBase + 34, so
    // idBase + 36 is strip 2.
    module.setStripName(id - (idBase + 4 * strips + 2), text);
    recentreNames();
}

// Finds the parameter behind a registered slider or check box. Name labels are not in the map and
// give null.
Parameter* MixerGUI::getControlParameter(int controlId)
{
    auto found = parameterOf.find(controlId);
    return found == parameterOf.end() ? nullptr : module.getParameter(found->second);
}

} // namespace tarvik
