/*
 * Edits a module's single curve through the pen, drops and three tool buttons, with a file choice
 * when the module has that parameter. Edits go to the module's parameters, and parametersChanged
 * brings changes back to the curve, the file choice and the status line. applyGraphTool is a free
 * function so that the equalizer panel can use it too. With a file parameter the panel is also
 * registered with the media pool, which needs the matching removal in the destructor.
 */
#include "widgets/spectral/SpectralGraphGUI.h"

#include "document/media/MediaPool.h"
#include "model/parameters/Parameter.h"
#include "modules/spectral/graph/SpectralUsingGraph.h"
#include "widgets/Translate.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/spectral/GraphDropTarget.h"
#include "widgets/spectral/SpectralCanvas.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

// Sets each bin of the first graph in turn and announces each one separately. Bins without a
// parameter are skipped, and AllToMin needs no branch because value starts at 0.
void applyGraphTool(SpectralUsingGraph& module, GraphToolAction action, bool decibel, SpectralCanvasModel* canvas)
{
    const float maximum = module.getValueMaximum();
    for (int i = 0; i < std::min(module.numBins(), SpectralUsingGraph::kBinsPerGraph); ++i) {
        Parameter* p = module.getParameter(i);
        if (!p)
            continue;
        double value = 0.0;
        if (action == GraphToolAction::AllToMax) {
            value = maximum;
        } else if (action == GraphToolAction::Inverse) {
            const double v = module.getBinValue(i);
            if (decibel) {
                const double a = std::log10(v);
                // Values below 1e-5, that is -100 dB, become 1.0. The negated test also catches a
                // NaN, and a zero arrives as minus infinity. Otherwise the decibels are mirrored:
                // 0.1 has a = -1 and gives 10^-4, so -20 dB turns into -80 dB.
                value = !(a >= -5.0) ? 1.0 : std::pow(10.0, -5.0 - a);
            } else {
                // With a maximum of 2, a value of 0.5 becomes 2 * (1 - 0.25) = 1.5. The max keeps
                // a value above the maximum from going negative.
                value = maximum * std::max(0.0, 1.0 - v / maximum);
            }
        }
        module.setParameterDouble(p, value);
        module.fireParameterUpdate(p, true);
        if (canvas)
            canvas->setEditorValue(0, i, value);
    }
}

SpectralGraphGUI::SpectralGraphGUI(SpectralUsingGraph& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), container_(window)
{
    SetName("panel");
    SetSize(wxSize(500, 400));
    // Offsets 0 to 2 are the tool buttons in the order of GraphToolAction, 3 is the file choice
    // and 4 the file button.
    firstId_ = takeControlIds(window, 5);
    applySkinBackground(this);
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window); moduleWindow && moduleWindow->getToolsBar()) {
        PToolBar* bar = moduleWindow->getToolsBar();
        for (const auto& [action, label] : {std::pair{GraphToolAction::AllToMin, _("All to min")},
                                            std::pair{GraphToolAction::AllToMax, _("All to max")},
                                            std::pair{GraphToolAction::Inverse, _("Inverse")}}) {
            auto* button = new PButton(bar, toolId(action), label);
            button->Bind(wxEVT_MENU, &SpectralGraphGUI::onToolButton, this);
            bar->addControl(button);
        }
    }
    auto* main = new wxFlexGridSizer(1, 5, 5);
    // Row 1 is the canvas. The files sizer is added even when it stays empty, so the canvas keeps
    // that row and takes the spare height.
    main->AddGrowableRow(1);
    main->AddGrowableCol(0);
    auto* files = new wxFlexGridSizer(3, 5, 5);
    main->Add(files, 0, wxTOP | wxLEFT, 5);
    if (Parameter* file = module.getParameter(kFileParameter)) {
        files->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(file->getName())), 1,
                   wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        fileChoice_ = new Choice(this, firstId_ + 3);
        fileChoice_->listener = this;
        for (const std::string& choice : file->getChoices())
            fileChoice_->Append(wxString::FromUTF8(choice));
        // A stored file that is not among the choices leaves the selection untouched.
        const int selected = fileChoice_->FindString(wxString::FromUTF8(file->getStringValue()));
        if (selected != wxNOT_FOUND)
            fileChoice_->SetSelection(selected);
        fileChoice_->Bind(wxEVT_CHOICE, &SpectralGraphGUI::onFileControl, this);
        files->Add(fileChoice_, 1, wxEXPAND | wxLEFT, 5);
        auto* select = new PButton(this, firstId_ + 4, _("Select file(s)"));
        select->Bind(wxEVT_MENU, &SpectralGraphGUI::onFileControl, this);
        files->Add(select, 0, wxLEFT, 5);
        // Registered only now that fileChoice_ exists, because fileAdded and fileRemoved work on
        // it. poolUser_ records the registration for the destructor.
        MediaPool::instance()->addUser(MediaPool::PVOC, this);
        poolUser_ = true;
    }
    // A display maximum of exactly 1 selects the decibel scale, and anything else the linear one.
    // onToolButton later reads this choice back from the model to pick the form of Inverse.
    const bool decibel = module.getDisplayMaximum() == 1.0f;
    canvas_ = new GraphCanvas(this, module, decibel ? SpectralCanvasModel::Decibel : SpectralCanvasModel::Linear);
    for (int b = 0; b < std::min(module.numBins(), SpectralUsingGraph::kBinsPerGraph); ++b)
        if (const Parameter* p = module.getParameter(b))
            canvas_->model().setCurveValue(0, b, p->getNormalizedValue());
    // Each window deletes its own drop target, hence one object for the panel and another for the
    // canvas.
    dropTarget_ = new GraphDropTarget(module);
    SetDropTarget(dropTarget_);
    canvas_->dropTarget = dropTarget_;
    // The canvas is a window of its own: drops onto it need their own target.
    canvas_->SetDropTarget(new GraphDropTarget(module));
    canvas_->setStatusWindow(window);
    main->Add(canvas_, 1, wxEXPAND | wxALL, 5);
    SetSizer(main);
    main->Fit(this);
    focusWindow = canvas_;
}

SpectralGraphGUI::~SpectralGraphGUI()
{
    // The pool must not keep a pointer to a destroyed panel. No pool may exist any more at this
    // point, which the null test covers.
    if (MediaPool* pool = poolUser_ ? MediaPool::existing() : nullptr)
        pool->removeUser(MediaPool::PVOC, this);
}

Parameter* SpectralGraphGUI::getControlParameter(int controlId)
{
    // Without a file parameter there is no choice, so the pointer is tested before its id is read.
    return fileChoice_ && controlId == fileChoice_->GetId() ? module_.getParameter(kFileParameter) : nullptr;
}

void SpectralGraphGUI::onToolButton(wxCommandEvent& event)
{
    const int index = event.GetId() - firstId_;
    if (index < 0 || index > 2)
        return;
    // No canvas model is passed here; the curve takes the new values in parametersChanged.
    applyGraphTool(module_, static_cast<GraphToolAction>(index),
                   canvas_->model().scaleMode() == SpectralCanvasModel::Decibel, nullptr);
}

void SpectralGraphGUI::onFileControl(wxCommandEvent& event)
{
    // Both file controls share this handler: the button opens the dialog, and the choice falls
    // through to store its selection.
    if (event.GetId() == firstId_ + 4) {
        openMediaFileDialog(this, 2);
        return;
    }
    Parameter* file = module_.getParameter(kFileParameter);
    if (!file || !fileChoice_)
        return;
    file->setValue(fileChoice_->GetStringSelection().utf8_string());
    commitParameter(&module_, file);
}

// Takes over changed parameters, whatever changed them. A change of the file alone moves the
// choice and returns without touching the status line or repainting the curve.
void SpectralGraphGUI::parametersChanged(const std::set<int>& ids)
{
    int last = -1;
    bool bins = false;
    for (int id : ids) {
        Parameter* p = module_.getParameter(id);
        if (!p)
            continue;
        if (id == kFileParameter) {
            if (fileChoice_) {
                const int selected = fileChoice_->FindString(wxString::FromUTF8(p->getStringValue()));
                if (selected != wxNOT_FOUND)
                    fileChoice_->SetSelection(selected);
            }
            // The file's id is no bin, so it must not reach the curve or last.
            continue;
        }
        if (id >= 0 && id < canvas_->model().numBins())
            canvas_->model().setCurveValue(0, id, p->getNormalizedValue());
        // The set is sorted, so last ends as the highest changed bin: {3, 7, 608192} leaves 7.
        last = id;
        bins = true;
    }
    if (!bins)
        return;
    if (container_) {
        char text[64];
        // Bin 7 at 301.5 Hz with value 0.25 reads "(7) 301.500000Hz: 0.250000". snprintf cuts
        // whatever exceeds the buffer.
        std::snprintf(text, sizeof text, "(%d) %fHz: %f", last, static_cast<double>(module_.binFrequency(last)),
                      static_cast<double>(module_.getBinValue(last)));
        container_->setStatusText(text);
    }
    canvas_->Refresh(false);
}

void SpectralGraphGUI::fileAdded(const std::string&, const std::string& name, int32_t)
{
    if (fileChoice_)
        fileChoice_->Append(wxString::FromUTF8(name));
}

void SpectralGraphGUI::fileRemoved(const std::string&, const std::string& name, int32_t)
{
    if (!fileChoice_)
        return;
    // The search ignores case, and a name that is not in the list changes nothing.
    const int at = fileChoice_->FindString(wxString::FromUTF8(name), false);
    if (at != wxNOT_FOUND)
        fileChoice_->Delete(static_cast<unsigned>(at));
}

} // namespace tarvik
