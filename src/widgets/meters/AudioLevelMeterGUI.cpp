/*
 * Builds one LevelStrip per signal input and feeds each strip from the module's record of the same
 * index on the GUI idle tick. The panel joins the context's idle listeners only after its layout
 * is complete, and leaves them in its destructor. Without a context it is laid out but not ticked
 * through that list.
 */
#include "widgets/meters/AudioLevelMeterGUI.h"

#include "model/context/NodletContext.h"
#include "modules/monitors/AudioLevelMeter.h"
#include "widgets/WindowHelpers.h"
#include "widgets/meters/LevelStrip.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <cstdio>

namespace tarvik {

AudioLevelMeterGUI::AudioLevelMeterGUI(AudioLevelMeter& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), context_(module.getContext())
{
    (void)window;
    SetName("panel");
    applySkinBackground(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The input count is read once; the strips are not rebuilt later.
    const uint32_t count = module.getNumInputs(SignalSample);
    for (uint32_t i = 0; i < count; ++i) {
        char label[128];
        std::snprintf(label, sizeof label, "%s %u", _("Channel").utf8_str().data(), i + 1);
        strips_.push_back(std::make_unique<LevelStrip>(this, label));
        row->Add(strips_.back()->sizer(), 1, wxLEFT | wxEXPAND, 20);
    }
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(row, 1, wxALL | wxEXPAND, 5);
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);
    outer->Add(grid, 1, wxEXPAND);
    SetSizer(outer);
    outer->Fit(this);
    if (context_)
        context_->addGuiIdleListener(this);
}

AudioLevelMeterGUI::~AudioLevelMeterGUI()
{
    // The listener list holds this object's address, so the entry must go before the object does.
    if (context_)
        context_->removeGuiIdleListener(this);
}

void AudioLevelMeterGUI::OnIdle(double elapsedMs)
{
    for (size_t i = 0; i < strips_.size(); ++i)
        strips_[i]->tick(module_.channel(i), elapsedMs, "%.4f");
}

} // namespace tarvik
