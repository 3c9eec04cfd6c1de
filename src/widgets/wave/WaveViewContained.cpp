#include "widgets/wave/WaveViewContained.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

wxString WaveViewContained::nameOf(const Parameter* p)
{
    return p ? wxString::FromUTF8(p->getName()) : wxString();
}

int WaveViewContained::intValue(const Parameter* p)
{
    int v = 0;
    if (p)
        p->getValue(v);
    return v;
}

bool WaveViewContained::boolValue(const Parameter* p)
{
    bool v = false;
    if (p)
        p->getValue(v);
    return v;
}

WaveViewContained::WaveViewContained(wxWindow* parent, WaveViewParent* owner, AudioDataProvider* data, Nodlet* module,
                                     Nodlet* bufferModule, AudioContextProvider* context)
    : ContainedPanel(parent)
    , owner_(owner)
    , module_(module)
    , buffer_(bufferModule)
    , container_(dynamic_cast<GUIContainer*>(parent))
{
    SetName("panel");
    SetWindowStyle(wxTAB_TRAVERSAL | wxBORDER_NONE);
    applySkinBackground(this);
    auto* column = new wxBoxSizer(wxVERTICAL);

    // The zoom buttons join the module window's tools bar (beside its rename
    // button) when there is one, else the panel's own first bar.
    auto* moduleWindow = dynamic_cast<ModuleWindow*>(parent);
    PToolBar* tools = moduleWindow ? moduleWindow->getToolsBar() : nullptr;
    PToolBar* first = nullptr;
    auto firstBar = [&] {
        if (!first) {
            first = new PToolBar(this, wxID_ANY, wxSize(20, 24));
            column->Add(first, 0, wxEXPAND);
        }
        return first;
    };
    PToolBar* zoomBar = tools ? tools : firstBar();
    const int inId = nextId();
    const int outId = nextId();
    zoomIn_ = new PButton(zoomBar, inId, _("+"));
    zoomOut_ = new PButton(zoomBar, outId, _("-"));
    zoomBar->addControl(zoomIn_);
    zoomBar->addControl(zoomOut_);
    zoomBar->Bind(wxEVT_MENU, [this](wxCommandEvent&) { zoom(true); }, inId);
    zoomBar->Bind(wxEVT_MENU, [this](wxCommandEvent&) { zoom(false); }, outId);

    if (module_) {
        const Parameter* size = module_->getParameter(SizeMs);
        PToolBar* bar = firstBar();
        bar->addControl(new StaticText(bar, wxID_ANY, nameOf(size)));
        std::string text;
        if (size)
            size->getValueText(text);
        sizeField_ = new TextBox(bar, nextId(), wxString::FromUTF8(text), wxSize(120, 22), wxTE_PROCESS_ENTER);
        bar->addControl(sizeField_);
        sizeField_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { commitSizeField(); });
        sizeField_->Bind(EVT_TEXTBOX_FOCUS_LOST, [this](wxCommandEvent&) { commitSizeField(); });
        focusWindow = sizeField_;
    }
    if (buffer_) {
        PToolBar* bar = firstBar();
        const Parameter* interpolation = buffer_->getParameter(Interpolation);
        bar->addControl(new StaticText(bar, wxID_ANY, nameOf(interpolation)));
        choice_ = new Choice(bar, nextId());
        if (interpolation)
            for (const std::string& text : interpolation->getChoices())
                choice_->Append(wxString::FromUTF8(text));
        if (choice_->GetCount() > 0)
            choice_->SetSelection(intValue(interpolation));
        bar->addControl(choice_);
        choice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            Parameter* p = buffer_->getParameter(Interpolation);
            if (!p)
                return;
            buffer_->setParameterInt(p, e.GetSelection());
            report(Interpolation);
        });

        auto* second = new PToolBar(this, wxID_ANY, wxSize(20, 24));
        column->Add(second, 0, wxEXPAND);
        Parameter* file = buffer_->getParameter(File);
        second->addControl(new StaticText(second, wxID_ANY, nameOf(file)));
        const int fileId = nextId();
        if (file) {
            fileSelector_ = new FileSelectorPanel(second, fileId, file, true);
            second->addControl(fileSelector_);
        }
        const Parameter* save = buffer_->getParameter(Save);
        second->addControl(new StaticText(second, wxID_ANY, nameOf(save)));
        const int commandId = nextId();
        commandButton_ = new PButton(second, commandId, _("Send command"));
        commandButton_->Enable(!save || save->getState());
        second->addControl(commandButton_);
        second->Bind(wxEVT_MENU, [this](wxCommandEvent&) {
            if (Parameter* p = buffer_->getParameter(Save)) {
                buffer_->setParameterBool(p, true);
                report(Save);
            }
        }, commandId);
        firstCheck_ = new CheckBox(second, nextId(), nameOf(buffer_->getParameter(Mono)));
        firstCheck_->SetValue(boolValue(buffer_->getParameter(Mono)));
        second->addControl(firstCheck_);
        secondCheck_ = new CheckBox(second, nextId(), nameOf(buffer_->getParameter(Immediate)));
        secondCheck_->SetValue(boolValue(buffer_->getParameter(Immediate)));
        second->addControl(secondCheck_);
        auto onCheck = [this](CheckBox* box, int id) {
            box->Bind(wxEVT_CHECKBOX, [this, box, id](wxCommandEvent&) {
                if (Parameter* p = buffer_->getParameter(id)) {
                    buffer_->setParameterBool(p, box->GetValue());
                    report(id);
                }
            });
        };
        onCheck(firstCheck_, Mono);
        onCheck(secondCheck_, Immediate);
    }

    view_ = new WaveView(this, this, buffer_ != nullptr);
    view_->SetMinSize(wxSize(500, 250 - (first ? 24 : 0) - (buffer_ ? 24 : 0)));
    waveLayer().notifyWhileDragging = true;
    column->Add(view_, 1, wxEXPAND);
    SetSizerAndFit(column);
    if (data)
        waveLayer().setDataProvider(data);
    if (context)
        waveLayer().setContextProvider(context);
    showSelection();
}

WaveViewContained::~WaveViewContained()
{
    if (owner_)
        owner_->waveViewDestroyed(this);
}

int WaveViewContained::nextId()
{
    return takeControlIds(container_, 1);
}

TLLayerWave& WaveViewContained::waveLayer() const
{
    return view_->waveLayer();
}

void WaveViewContained::zoom(bool in)
{
    // The buttons act as the zoom keys of the view.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = in ? '+' : '-';
    key.SetEventObject(view_);
    view_->GetEventHandler()->ProcessEvent(key);
}

void WaveViewContained::report(int id)
{
    commitParameter(buffer_, buffer_->getParameter(id));
}

void WaveViewContained::commitSizeField()
{
    if (!module_ || !sizeField_)
        return;
    Parameter* size = module_->getParameter(SizeMs);
    if (!size)
        return;
    double value = 0;
    if (PStrtod(sizeField_->GetValue().utf8_string(), value) && value >= size->getMin() &&
        value <= size->getMax()) {
        module_->setParameterDouble(size, value);
        module_->fireParameterUpdate(size, true);
        return;
    }
    showSize();
}

void WaveViewContained::showSize()
{
    Nodlet* holder = buffer_ ? buffer_ : module_;
    if (!sizeField_ || !holder)
        return;
    std::string text;
    if (const Parameter* size = holder->getParameter(SizeMs))
        size->getValueText(text);
    sizeField_->ChangeValue(wxString::FromUTF8(text));
}

void WaveViewContained::showSelection()
{
    TLLayerWave& wave = waveLayer();
    if (!buffer_ || !wave.hasData)
        return;
    const double span = double(wave.samplesPerPixel) * wave.contentWidth;
    if (span > 0) {
        wave.selectionStart = intValue(buffer_->getParameter(InPoint)) / span;
        wave.selectionEnd = intValue(buffer_->getParameter(OutPoint)) / span;
    }
    view_->Refresh(false);
}

void WaveViewContained::selectionChanged(WaveViewBase*, int64_t firstFrame, int64_t lastFrame)
{
    if (owner_) {
        owner_->selectionChanged(this, firstFrame, lastFrame);
        return;
    }
    if (!buffer_)
        return;
    Parameter* in = buffer_->getParameter(InPoint);
    Parameter* out = buffer_->getParameter(OutPoint);
    if (!in || !out)
        return;
    const int64_t i = intValue(in);
    const int64_t o = intValue(out);
    if (i == firstFrame && o != lastFrame) {
        buffer_->setParameterInt(out, static_cast<int>(lastFrame));
        report(OutPoint);
    } else if (i != firstFrame && o == lastFrame) {
        buffer_->setParameterInt(in, static_cast<int>(firstFrame));
        report(InPoint);
    } else {
        buffer_->setParameterInt(in, static_cast<int>(firstFrame));
        buffer_->setParameterInt(out, static_cast<int>(lastFrame));
        report(InPoint);
        report(OutPoint);
    }
}

void WaveViewContained::parametersChanged(const std::set<int>& ids)
{
    if (!buffer_) {
        if (ids.count(SizeMs))
            showSize();
        return;
    }
    for (int id : ids) {
        switch (id) {
        case SizeMs: showSize(); break;
        case Interpolation:
            if (choice_ && choice_->GetCount() > 0)
                choice_->SetSelection(intValue(buffer_->getParameter(Interpolation)));
            break;
        case InPoint:
        case OutPoint: showSelection(); break;
        case File:
            if (fileSelector_) {
                if (const Parameter* p = buffer_->getParameter(File))
                    fileSelector_->setPath(p->getStringValue());
            }
            break;
        case Save:
            if (commandButton_)
                if (const Parameter* p = buffer_->getParameter(Save))
                    commandButton_->Enable(p->getState());
            break;
        case Mono:
            if (firstCheck_)
                firstCheck_->SetValue(boolValue(buffer_->getParameter(Mono)));
            break;
        case Immediate:
            if (secondCheck_)
                secondCheck_->SetValue(boolValue(buffer_->getParameter(Immediate)));
            break;
        default: break;
        }
    }
}

} // namespace tarvik
