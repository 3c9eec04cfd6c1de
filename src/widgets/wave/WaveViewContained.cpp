#include "widgets/wave/WaveViewContained.h"

#include "files/provider/AudioContextProvider.h"
#include "files/provider/AudioDataProvider.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/buttons/PButton.h"
#include "widgets/WindowHelpers.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <vector>

namespace tarvik {

namespace {
constexpr int kViewWidth = 560;
constexpr int kViewHeight = 220;
} // namespace

WaveViewContained::WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data,
                                     Nodlet* module, Nodlet* bufferModule, AudioContextProvider* context,
                                     GUIContainer* window)
    : ContainedPanel(parent), module_(module), bufferModule_(bufferModule ? bufferModule : module)
{
    SetName("panel");
    applySkinBackground(this);
    if (bufferModule_) {
        std::vector<Parameter*> parameters;
        bufferModule_->getParameters(parameters);
        for (Parameter* p : parameters)
            if (p->getId() >= 0 && p->getName() == "Save")
                saveParameter_ = p->getId();
    }
    firstId_ = takeControlIds(window, 3);

    auto* top = new wxBoxSizer(wxVERTICAL);
    view_ = new WaveView(this, viewParent, false);
    view_->SetMinSize(wxSize(kViewWidth, kViewHeight));
    view_->waveLayer().setDataProvider(data);
    view_->waveLayer().setContextProvider(context);
    top->Add(view_, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    zoomIn_ = new PButton(this, firstId_, "+");
    zoomOut_ = new PButton(this, firstId_ + 1, "-");
    buttons->Add(zoomIn_, 0, wxALL, 3);
    buttons->Add(zoomOut_, 0, wxALL, 3);
    if (saveParameter_ >= 0) {
        buttons->AddStretchSpacer();
        save_ = new PButton(this, firstId_ + 2, "Save");
        buttons->Add(save_, 0, wxALL, 3);
        showSaveState();
    }
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    Bind(wxEVT_MENU, &WaveViewContained::onButton, this, firstId_, firstId_ + 2);
    SetSizer(top);
    top->Fit(this);
    focusWindow = view_;
}

void WaveViewContained::onButton(wxCommandEvent& event)
{
    if (event.GetId() == firstId_) {
        view_->waveLayer().zoomIn();
        view_->layersChanged();
    } else if (event.GetId() == firstId_ + 1) {
        view_->waveLayer().zoomOut();
        view_->layersChanged();
    } else if (event.GetId() == firstId_ + 2 && bufferModule_) {
        Parameter* p = bufferModule_->getParameter(saveParameter_);
        if (!p || !p->getState())
            return;
        bufferModule_->setParameterBool(p, true);
        commitParameter(bufferModule_, p);
    }
}

void WaveViewContained::showSaveState()
{
    if (!save_ || !bufferModule_)
        return;
    const Parameter* p = bufferModule_->getParameter(saveParameter_);
    save_->Enable(p && p->getState());
}

void WaveViewContained::parametersChanged(const std::set<int>& ids)
{
    if (ids.count(saveParameter_))
        showSaveState();
}

} // namespace tarvik
