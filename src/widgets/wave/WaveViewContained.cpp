/*
 * Builds a panel of zoom buttons, module controls and a wave view, and keeps the controls and the
 * module parameters in step. An edit goes from a control's event to onSizeText or onControl, which
 * sets the parameter and then commits it; changes come back through parametersChanged, which
 * reloads the controls concerned. The loop works the same way: selectionChanged writes the two
 * points, showLoop turns them into the view's selection. Controls exist only for the modules
 * given, so the code that refreshes them checks for null first.
 */
#include "widgets/wave/WaveViewContained.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"
#include "widgets/Translate.h"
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

#include <wx/sizer.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tarvik {

namespace {
constexpr int kViewWidth = 560;
constexpr int kViewHeight = 220;

// A missing parameter gives an empty label, so the bars can be built without checking each name.
wxString nameOf(const Parameter* p)
{
    return wxString::FromUTF8(p ? p->getName() : std::string());
}

// False also stands for a missing parameter and for one whose value cannot be read as a bool.
bool boolOf(const Parameter* p)
{
    bool value = false;
    return p && p->getValue(value) && value;
}

// A missing parameter reads as 0, which selectIn then takes as the first item.
int intOf(const Parameter* p)
{
    int value = 0;
    if (p)
        p->getValue(value);
    return value;
}

// A value past the choice's items (a stored or linked value) selects none.
void selectIn(Choice& choice, const Parameter* p)
{
    // With three items, an index of 2 selects the last one, while 3 or -1 leaves the choice
    // without a selection. The sign is tested first because the cast would turn -1 into a huge
    // number.
    const int index = intOf(p);
    choice.SetSelection(index >= 0 && static_cast<unsigned>(index) < choice.GetCount() ? index : wxNOT_FOUND);
}
} // namespace

// A view parent takes precedence over the loop: loopModule_ is then null, and both showLoop and
// selectionChanged return without doing anything.
WaveViewContained::WaveViewContained(wxWindow* parent, WaveViewParent* viewParent, AudioDataProvider* data,
                                     Nodlet* module, Nodlet* bufferModule, AudioContextProvider* context,
                                     GUIContainer* window)
    : ContainedPanel(parent)
    , moduleWindow_(dynamic_cast<ModuleWindow*>(window))
    , module_(module)
    , bufferModule_(bufferModule)
    , loopModule_(viewParent ? nullptr : bufferModule)
{
    SetName("panel");
    applySkinBackground(this);
    // Two consecutive ids are reserved: this one for "+", the next for "-". The Bind below relies
    // on them being adjacent, as it takes them as a range.
    zoomInId_ = takeControlIds(window, 2);

    auto* top = new wxBoxSizer(wxVERTICAL);
    // The zoom buttons sit on the module window's tool bar, beside its
    // rename button; a view without such a window keeps them above it.
    if (PToolBar* bar = moduleWindow_ ? moduleWindow_->getToolsBar() : nullptr) {
        zoomIn_ = new PButton(bar, zoomInId_, wxString::FromUTF8(tr("+")));
        zoomOut_ = new PButton(bar, zoomInId_ + 1, wxString::FromUTF8(tr("-")));
        bar->addControl(zoomIn_);
        bar->addControl(zoomOut_);
    } else {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        zoomIn_ = new PButton(this, zoomInId_, wxString::FromUTF8(tr("+")));
        zoomOut_ = new PButton(this, zoomInId_ + 1, wxString::FromUTF8(tr("-")));
        row->Add(zoomIn_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        row->Add(zoomOut_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    // Each button gets the handler itself, since on the module window's tool bar the buttons are
    // not children of this panel and their events would not pass through it.
    for (PButton* button : {zoomIn_, zoomOut_})
        button->Bind(wxEVT_MENU, &WaveViewContained::onZoom, this, zoomInId_, zoomInId_ + 1);

    // The bars go in before the view, so that without a module window they end up above it in the
    // sizer.
    buildBars(window, top);

    // The selection goes to the given parent, else to this panel when it shows a loop, else to
    // nobody, and in that last case selecting is turned off.
    view_ = new WaveView(this, viewParent ? viewParent : (loopModule_ ? this : nullptr),
                         viewParent != nullptr || loopModule_ != nullptr);
    view_->SetMinSize(wxSize(kViewWidth, kViewHeight));
    // The loop points follow the markers during a drag; other views leave this off.
    view_->waveLayer().notifyWhileDragging = loopModule_ != nullptr;
    view_->waveLayer().setDataProvider(data);
    view_->waveLayer().setContextProvider(context);
    // This has to follow setDataProvider, as showLoop returns early while the view has no data.
    showLoop();
    top->Add(view_, 1, wxEXPAND | wxALL, 5);

    SetSizer(top);
    top->Fit(this);
    focusWindow = sizeField_ ? static_cast<wxWindow*>(sizeField_) : view_;
}

// The bar is a child of the module window only when no sizer is given; placeBar must get the same
// two arguments, so that parent and placement agree.
PToolBar* WaveViewContained::newBar(wxWindow* window, wxSizer* own)
{
    return new PToolBar(window && !own ? window : this, wxID_ANY, wxSize(20, 24));
}

void WaveViewContained::placeBar(PToolBar* bar, wxWindow* window, wxSizer* own)
{
    if (own) {
        own->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        return;
    }
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window))
        moduleWindow->addPanelBar(bar);
}

void WaveViewContained::buildBars(GUIContainer* window, wxSizer* top)
{
    // A view with no module at all has no controls and so no bars; both bar pointers stay null.
    if (!module_ && !bufferModule_)
        return;
    wxWindow* host = moduleWindow_;
    // A null sizer is the sign, for newBar and placeBar, that the bars belong to the module
    // window.
    wxSizer* own = moduleWindow_ ? nullptr : top;
    // The controls' events are taken from the bars, which they reach by
    // propagation: the controls then keep no handler of this panel, which
    // the window destroys before its bars and their focus changes.

    firstBar_ = newBar(host, own);
    // The size field depends on module_ alone, so a panel with only a buffer module starts its
    // first bar with the interpolation choice.
    if (module_) {
        const Parameter* size = module_->getParameter(kSizeMs);
        textId_ = takeControlIds(window, 1);
        firstBar_->addControl(new StaticText(firstBar_, wxID_ANY, nameOf(size)));
        sizeField_ = new TextBox(firstBar_, textId_, wxString(), wxSize(120, 22), wxTE_PROCESS_ENTER);
        firstBar_->addControl(sizeField_);
        showSizeText();
        firstBar_->Bind(wxEVT_TEXT_ENTER, &WaveViewContained::onSizeText, this, textId_);
        firstBar_->Bind(EVT_TEXTBOX_FOCUS_LOST, &WaveViewContained::onSizeText, this, textId_);
    }
    if (!bufferModule_) {
        placeBar(firstBar_, host, own);
        return;
    }

    const Parameter* interpolation = bufferModule_->getParameter(kInterpolation);
    choiceId_ = takeControlIds(window, 1);
    firstBar_->addControl(new StaticText(firstBar_, wxID_ANY, nameOf(interpolation)));
    choice_ = new Choice(firstBar_, choiceId_);
    // Without the parameter the choice is still created, but empty, and selectIn leaves it with no
    // selection.
    if (interpolation)
        for (const std::string& text : interpolation->getChoices())
            choice_->Append(wxString::FromUTF8(text));
    selectIn(*choice_, interpolation);
    firstBar_->addControl(choice_);
    firstBar_->Bind(wxEVT_CHOICE, &WaveViewContained::onControl, this, choiceId_);
    placeBar(firstBar_, host, own);

    secondBar_ = newBar(host, own);
    Parameter* file = bufferModule_->getParameter(kFile);
    secondBar_->addControl(new StaticText(secondBar_, wxID_ANY, nameOf(file)));
    const int fileId = takeControlIds(window, 1);
    // The selector needs a parameter to work on; without one fileSelector_ stays null and showFile
    // returns early.
    if (file) {
        fileSelector_ = new FileSelectorPanel(secondBar_, fileId, file, false);
        secondBar_->addControl(fileSelector_);
    }

    const Parameter* save = bufferModule_->getParameter(kSave);
    secondBar_->addControl(new StaticText(secondBar_, wxID_ANY, nameOf(save)));
    saveId_ = takeControlIds(window, 1);
    saveButton_ = new PButton(secondBar_, saveId_, wxString::FromUTF8(tr("Send command")));
    secondBar_->Bind(wxEVT_MENU, &WaveViewContained::onControl, this, saveId_);
    secondBar_->addControl(saveButton_);
    // The button's first state comes from the parameter; later ones come from parametersChanged.
    showSaveState();

    const Parameter* mono = bufferModule_->getParameter(kSaveToMono);
    monoId_ = takeControlIds(window, 1);
    monoBox_ = new CheckBox(secondBar_, monoId_, nameOf(mono));
    monoBox_->SetValue(boolOf(mono));
    secondBar_->addControl(monoBox_);
    const Parameter* clearing = bufferModule_->getParameter(kImmediateClearing);
    clearingId_ = takeControlIds(window, 1);
    clearingBox_ = new CheckBox(secondBar_, clearingId_, nameOf(clearing));
    clearingBox_->SetValue(boolOf(clearing));
    secondBar_->addControl(clearingBox_);
    for (const int id : {monoId_, clearingId_})
        secondBar_->Bind(wxEVT_CHECKBOX, &WaveViewContained::onControl, this, id);
    placeBar(secondBar_, host, own);
}

void WaveViewContained::onZoom(wxCommandEvent& event)
{
    // Only two ids are bound to this handler, so anything that is not "+" is "-".
    if (event.GetId() == zoomInId_)
        view_->waveLayer().zoomIn();
    else
        view_->waveLayer().zoomOut();
    // Zooming changes the content width, so the scroll bar's range and thumb have to be worked out
    // again.
    view_->layersChanged();
}

void WaveViewContained::onSizeText(wxCommandEvent&)
{
    Parameter* size = module_ ? module_->getParameter(kSizeMs) : nullptr;
    if (!size || !sizeField_)
        return;
    // The copy must outlive the parsing, because end points into its buffer.
    const std::string text = sizeField_->GetValue().utf8_string();
    char* end = nullptr;
    const double value = PStrtod(text.c_str(), &end);
    // Trailing text after the number is ignored, as when typing "50 ms".
    const bool parsed = end && end != text.c_str() &&
                        std::any_of(text.c_str(), static_cast<const char*>(end),
                                    [](char c) { return c >= '0' && c <= '9'; });
    // The parsed part must hold a digit, which rules out words such as "inf" that a number parser
    // may accept. Both limits are included, and a value outside them is dropped, not clamped.
    if (parsed && value >= size->getMin() && value <= size->getMax()) {
        module_->setParameterDouble(size, value);
        commitParameter(module_, size);
    }
    // Runs after success too, so the field shows the value in the parameter's own format: "50 ms"
    // typed by the user is replaced by the parameter's text.
    showSizeText();
}

void WaveViewContained::onControl(wxCommandEvent& event)
{
    // Each branch leaves in p the parameter it handled; an unknown id or a missing parameter
    // leaves it null, and report then does nothing.
    const int id = event.GetId();
    Parameter* p = nullptr;
    if (id == choiceId_ && choice_) {
        p = bufferModule_->getParameter(kInterpolation);
        if (p && choice_->GetSelection() >= 0)
            bufferModule_->setParameterInt(p, choice_->GetSelection());
    } else if (id == saveId_) {
        p = bufferModule_->getParameter(kSave);
        // The button acts as a trigger: it sends true on each press and is not set back here.
        if (p)
            bufferModule_->setParameterBool(p, true);
    } else if (id == monoId_ || id == clearingId_) {
        p = bufferModule_->getParameter(id == monoId_ ? kSaveToMono : kImmediateClearing);
        if (p)
            bufferModule_->setParameterBool(p, event.IsChecked());
    }
    report(p);
}

void WaveViewContained::report(Parameter* parameter)
{
    if (parameter)
        commitParameter(bufferModule_, parameter);
}

void WaveViewContained::showSizeText()
{
    Nodlet* owner = bufferModule_ ? bufferModule_ : module_;
    const Parameter* size = owner ? owner->getParameter(kSizeMs) : nullptr;
    std::string text;
    // When the parameter yields no text, the field keeps what it shows.
    if (sizeField_ && size && size->getValueText(text))
        sizeField_->ChangeValue(wxString::FromUTF8(text));
}

void WaveViewContained::showSaveState()
{
    const Parameter* save = bufferModule_ ? bufferModule_->getParameter(kSave) : nullptr;
    // The button follows the parameter's state, not its value, so it can be disabled independently
    // of the last press.
    if (saveButton_ && save)
        saveButton_->Enable(save->getState());
}

void WaveViewContained::showFile()
{
    const Parameter* file = bufferModule_ ? bufferModule_->getParameter(kFile) : nullptr;
    if (!file || !fileSelector_)
        return;
    fileSelector_->setPath(file->getStringValue());
    // A longer name widens the selector, its bar and, when needed, the window.
    fileSelector_->InvalidateBestSize();
    fileSelector_->Fit();
    // The bar's parent tells where it was placed. On the module window, the window refits it;
    // inside the panel, the bar is fitted first and the panel laid out after, so that the layout
    // sees the new size.
    if (moduleWindow_ && secondBar_->GetParent() == moduleWindow_) {
        moduleWindow_->refitBar(secondBar_);
    } else {
        secondBar_->fitToRow();
        Layout();
    }
}

// The outputs count only when this returns true: a failure on the out point may come after in has
// been written.
bool WaveViewContained::loopPoints(int& in, int& out) const
{
    const Parameter* inPoint = loopModule_ ? loopModule_->getParameter(kInPoint) : nullptr;
    const Parameter* outPoint = loopModule_ ? loopModule_->getParameter(kOutPoint) : nullptr;
    return inPoint && outPoint && inPoint->getValue(in) && outPoint->getValue(out);
}

void WaveViewContained::showLoop()
{
    TLLayerWave& wave = view_->waveLayer();
    // Pixels times samples per pixel give the frames the content spans, the base for the fractions
    // below. The test is written as "not greater than zero" so that it also rejects NaN and guards
    // the divisions.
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
    // For example, 32 samples per pixel and a content width of 1000 span 32000 frames; points 8000
    // and 15999 then select from 0.25 to 0.5. Points beyond the content are clamped to its end.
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
    // Frames are 64-bit but the parameters hold ints, so larger values stop at the int limits
    // instead of wrapping.
    const auto toInt = [](int64_t frame) {
        return static_cast<int>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
    };
    int inPoint = 0;
    int outPoint = 0;
    if (!loopPoints(inPoint, outPoint))
        return;
    // Both comparisons are made before anything is written, against the points as they were.
    const bool sameIn = inPoint == firstFrame;
    const bool sameOut = outPoint == lastFrame;
    // A point is written when it changed, or when neither did. With points 100 and 200, a report
    // of 150 and 200 writes only the in point, 100 and 250 only the out point, and 100 and 200
    // commits both again.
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
    bool loop = false;
    for (const int id : ids) {
        // The size is handled before the buffer module check because a panel with only module_
        // shows it too.
        if (id == kSizeMs) {
            showSizeText();
            continue;
        }
        if (!bufferModule_)
            continue;
        switch (id) {
        case kInterpolation:
            if (choice_)
                selectIn(*choice_, bufferModule_->getParameter(kInterpolation));
            break;
        case kInPoint:
        case kOutPoint:
            // Only noted here, so that a change of both points moves the selection once, after the
            // loop, with both new values in place.
            loop = true;
            break;
        case kFile:
            showFile();
            // "Save" waits for a file name: its state follows "File".
            showSaveState();
            break;
        case kSave:
            showSaveState();
            break;
        case kSaveToMono:
            if (monoBox_)
                monoBox_->SetValue(boolOf(bufferModule_->getParameter(kSaveToMono)));
            break;
        case kImmediateClearing:
            if (clearingBox_)
                clearingBox_->SetValue(boolOf(bufferModule_->getParameter(kImmediateClearing)));
            break;
        default:
            break;
        }
    }
    if (loop)
        showLoop();
}

} // namespace tarvik
