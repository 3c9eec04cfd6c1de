#include "widgets/wave/WaveViewContained.h"

#include "model/module/Nodlet.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include "model/parameters/Parameter.h"

#include <wx/sizer.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tarvik {

namespace {
constexpr int kViewWidth = 560;
constexpr int kViewHeight = 220;
} // namespace

WaveViewContained::WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data,
                                     Nodlet* module, Nodlet* bufferModule, AudioContextProvider* context,
                                     GUIContainer* window)
    : ContainedPanel(parent)
    , bufferModule_(bufferModule ? bufferModule : module)
    , loopModule_(viewParent ? nullptr : bufferModule)
{
    SetName("panel");
    applySkinBackground(this);
    firstId_ = takeControlIds(window, 2);

    auto* top = new wxBoxSizer(wxVERTICAL);
    view_ = new WaveView(this, viewParent ? viewParent : (loopModule_ ? this : nullptr),
                         viewParent != nullptr || loopModule_ != nullptr);
    view_->SetMinSize(wxSize(kViewWidth, kViewHeight));
    view_->waveLayer().notifyWhileDragging = loopModule_ != nullptr;
    view_->waveLayer().setDataProvider(data);
    view_->waveLayer().setContextProvider(context);
    showLoop();
    top->Add(view_, 1, wxEXPAND | wxALL, 5);

    // The zoom buttons sit on the module window's tool bar, beside its
    // rename button; a view without such a window keeps them below it.
    auto* moduleWindow = dynamic_cast<ModuleWindow*>(window);
    if (PToolBar* bar = moduleWindow ? moduleWindow->getToolsBar() : nullptr) {
        zoomIn_ = new PButton(bar, firstId_, "+");
        zoomOut_ = new PButton(bar, firstId_ + 1, "-");
        bar->addControl(zoomIn_);
        bar->addControl(zoomOut_);
    } else {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        zoomIn_ = new PButton(this, firstId_, "+");
        zoomOut_ = new PButton(this, firstId_ + 1, "-");
        row->Add(zoomIn_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        row->Add(zoomOut_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    for (PButton* button : {zoomIn_, zoomOut_})
        button->Bind(wxEVT_MENU, &WaveViewContained::onZoom, this, firstId_, firstId_ + 1);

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

bool WaveViewContained::loopPoints(int& in, int& out) const
{
    const Parameter* inPoint = loopModule_ ? loopModule_->getParameter(kInPoint) : nullptr;
    const Parameter* outPoint = loopModule_ ? loopModule_->getParameter(kOutPoint) : nullptr;
    return inPoint && outPoint && inPoint->getValue(in) && outPoint->getValue(out);
}

void WaveViewContained::showLoop()
{
    TLLayerWave& wave = view_->waveLayer();
    const double frames = double(wave.samplesPerPixel) * wave.contentWidth;
    if (!loopModule_ || !wave.hasData || !(frames > 0.0))
        return;
    int in = 0;
    int out = 0;
    if (!loopPoints(in, out))
        return;
    // The out point is the last frame of the loop: the selection ends after
    // it, so that the frame the view reports back is the out point itself.
    wave.selectionStart = std::clamp(in / frames, 0.0, 1.0);
    wave.selectionEnd = std::clamp((double(out) + 1.0) / frames, 0.0, 1.0);
    view_->Refresh(false);
}

void WaveViewContained::selectionChanged(WaveViewBase*, int64_t firstFrame, int64_t lastFrame)
{
    if (!loopModule_)
        return;
    Parameter* in = loopModule_->getParameter(kInPoint);
    Parameter* out = loopModule_->getParameter(kOutPoint);
    if (!in || !out)
        return;
    const auto toInt = [](int64_t frame) {
        return static_cast<int>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
    };
    int inPoint = 0;
    int outPoint = 0;
    if (!loopPoints(inPoint, outPoint))
        return;
    const bool sameIn = inPoint == firstFrame;
    const bool sameOut = outPoint == lastFrame;
    if (!sameIn || sameOut) {
        loopModule_->setParameterInt(in, toInt(firstFrame));
        commitParameter(loopModule_, in);
    }
    if (!sameOut || sameIn) {
        loopModule_->setParameterInt(out, toInt(lastFrame));
        commitParameter(loopModule_, out);
    }
}

void WaveViewContained::parametersChanged(const std::set<int>& ids)
{
    if (parameters_)
        parameters_->parametersChanged(ids);
    if (ids.count(kInPoint) || ids.count(kOutPoint))
        showLoop();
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
