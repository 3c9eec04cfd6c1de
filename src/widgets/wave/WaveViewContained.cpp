#include "widgets/wave/WaveViewContained.h"

#include "model/module/Nodlet.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

namespace {
constexpr int kViewWidth = 560;
constexpr int kViewHeight = 220;
} // namespace

WaveViewContained::WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data,
                                     Nodlet* module, Nodlet* bufferModule, AudioContextProvider* context,
                                     GUIContainer* window)
    : ContainedPanel(parent), bufferModule_(bufferModule ? bufferModule : module)
{
    SetName("panel");
    applySkinBackground(this);
    firstId_ = takeControlIds(window, 2);

    auto* top = new wxBoxSizer(wxVERTICAL);
    view_ = new WaveView(this, viewParent, false);
    view_->SetMinSize(wxSize(kViewWidth, kViewHeight));
    view_->waveLayer().setDataProvider(data);
    view_->waveLayer().setContextProvider(context);
    top->Add(view_, 1, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    zoomIn_ = new PButton(this, firstId_, "+");
    zoomOut_ = new PButton(this, firstId_ + 1, "-");
    row->Add(zoomIn_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(zoomOut_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    Bind(wxEVT_MENU, &WaveViewContained::onZoom, this, firstId_, firstId_ + 1);

    if (bufferModule_) {
        parameters_ = new GUIGeneric(bufferModule_, this);
        top->Add(parameters_, 0, wxEXPAND | wxALL, 5);
    }
    SetSizer(top);
    top->Fit(this);
    focusWindow = view_;
}

void WaveViewContained::onZoom(wxCommandEvent& event)
{
    if (event.GetId() == firstId_)
        view_->waveLayer().zoomIn();
    else
        view_->waveLayer().zoomOut();
    view_->layersChanged();
}

void WaveViewContained::parametersChanged(const std::set<int>& ids)
{
    if (parameters_)
        parameters_->parametersChanged(ids);
}

void WaveViewContained::guiIdle(double elapsedMs)
{
    if (parameters_)
        parameters_->guiIdle(elapsedMs);
}

bool WaveViewContained::handleCommand(const std::string& command, const std::string& argument)
{
    return parameters_ && parameters_->handleCommand(command, argument);
}

} // namespace tarvik
