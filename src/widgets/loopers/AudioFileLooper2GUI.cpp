/*
 * Shows and edits the settings of one audio file looper, together with an optional wave window for
 * its loop points. A fixed table ties each control to a parameter, and a control's index there
 * plus firstId_ is its window id, so the event handlers work from the id alone. User input is
 * written to the parameter and then committed; changes made elsewhere come in through
 * parametersChanged and only refresh what is shown. The wave window is reached through waveFrame_
 * and waveOpen_, which are set and cleared together.
 */
#include "widgets/loopers/AudioFileLooper2GUI.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/GUIContainer.h"
#include "model/parameters/Parameter.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "widgets/Translate.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/generic/ValueEntry.h"
#include "widgets/loopers/MediaPoolDropTargetAudioFileLooper2.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewFrame.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>
#include <wx/statline.h>

#include <algorithm>

namespace tarvik {

namespace looper2_gui {

using L2 = AudioFileLooper2;
using GUI = AudioFileLooper2GUI;

// The kind also tells which class a pointer in controls_ may be cast to: Choice, Slider or
// TextBox. The casts are unchecked, so a row and the widget made for it in build() must agree.
enum class Kind { Choice, Button, Slider, Text };

struct Binding {
    Kind kind;
    int parameter;  // -1: none
    int partner;    // the box of a slider, the slider of a box; -1: none
};

// One row per control, in id order.
constexpr Binding kBindings[GUI::kControls] = {
    {Kind::Choice, L2::AudioFile, -1},
    {Kind::Button, -1, -1},
    {Kind::Slider, L2::MasterAmplitude, GUI::MasterText},
    {Kind::Text, L2::MasterAmplitude, GUI::MasterSlider},
    {Kind::Choice, L2::TimeSigNum, -1},
    {Kind::Choice, L2::TimeSigDenom, -1},
    {Kind::Text, L2::OrigBPM, -1},
    {Kind::Slider, L2::NumberOfBeats, GUI::BeatsText},
    {Kind::Text, L2::NumberOfBeats, GUI::BeatsSlider},
    {Kind::Button, -1, -1},
    {Kind::Choice, L2::UpdateLoopPoints, -1},
    {Kind::Choice, L2::MeterAdaptation, -1},
    {Kind::Choice, L2::StretchType, -1},
    {Kind::Choice, L2::Interpolation, -1},
    {Kind::Slider, L2::FileAmplitude, GUI::FileText},
    {Kind::Text, L2::FileAmplitude, GUI::FileSlider},
    {Kind::Slider, L2::PitchShift, GUI::PitchText},
    {Kind::Text, L2::PitchShift, GUI::PitchSlider},
    {Kind::Slider, L2::StretchGrainSize, GUI::GrainText},
    {Kind::Text, L2::StretchGrainSize, GUI::GrainSlider},
};

// The range test comes first because event ids of foreign windows, less firstId_, can be negative
// or too large for the table.
bool isKind(int control, Kind kind)
{
    return control >= 0 && control < GUI::kControls && kBindings[control].kind == kind;
}

// The first control of a kind showing the parameter, or -1.
int controlFor(int parameter, Kind kind)
{
    // The parameter alone is not enough to find a control, because a slider and its box share one.
    for (int c = 0; c < GUI::kControls; ++c)
        if (kBindings[c].parameter == parameter && kBindings[c].kind == kind)
            return c;
    return -1;
}

// The parameter is dereferenced without a test, so p must not be null.
int integerValue(const Parameter* p)
{
    int value = 0;
    p->getValue(value);
    return value;
}

// Parameter and file names are held as UTF-8, and the handlers read them back with utf8_string().
// Both directions must match, or names with accents would no longer compare equal.
wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

} // namespace looper2_gui

// build() must come before the two calls that fill the controls, as they use the pointers it
// stores in controls_. The file list is filled separately because its items are matched by name,
// not by index.
AudioFileLooper2GUI::AudioFileLooper2GUI(AudioFileLooper2& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window), firstId_(takeControlIds(window, kControls))
{
    dressAsPanel();
    build();
    syncFileItems();
    showValues();
    if (MediaPool* pool = MediaPool::instance()) {
        pool->removeUser(MediaPool::Audio, this);
        pool->addUser(MediaPool::Audio, this);
    }
    // The window takes ownership of the drop target, so it is not deleted by hand.
    SetDropTarget(new MediaPoolDropTargetAudioFileLooper2(module_));

    Bind(wxEVT_CHOICE, &AudioFileLooper2GUI::onChoice, this);
    // PButtons send their clicks as menu commands.
    Bind(wxEVT_MENU, &AudioFileLooper2GUI::onButton, this);
    Bind(wxEVT_BUTTON, &AudioFileLooper2GUI::onButton, this);
    Bind(wxEVT_SLIDER, &AudioFileLooper2GUI::onSlider, this);
    Bind(wxEVT_TEXT_ENTER, &AudioFileLooper2GUI::onText, this);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &AudioFileLooper2GUI::onText, this);
}

// Leaving the pool's user list keeps it from calling a panel that is gone. The wave frame belongs
// to the top-level window rather than to this panel, so it would outlive the panel if it were not
// deleted here. Pointer and flag are cleared before the delete, so that anything called back while
// the frame goes down finds no open wave window.
AudioFileLooper2GUI::~AudioFileLooper2GUI()
{
    if (MediaPool::exists())
        MediaPool::instance()->removeUser(MediaPool::Audio, this);
    if (waveFrame_) {
        WaveViewFrame* frame = waveFrame_;
        waveFrame_ = nullptr;
        waveOpen_ = false;
        delete frame;
    }
    SetDropTarget(nullptr);
}

// Creates the controls and lays them out in three columns with lines between them. Each slot of
// controls_ has to be filled, because showValues() walks the whole table and uses the entries
// without a null test.
void AudioFileLooper2GUI::build()
{
    auto nameOf = [this](int id) {
        const Parameter* p = module_.getParameter(id);
        return new StaticText(this, wxID_ANY, looper2_gui::utf8(p ? p->getName() : std::string()));
    };
    auto choice = [this](Control c, int width) {
        // Both branches yield a Choice pointer, so the cached variant is treated like the others
        // from here on.
        auto* made = c == Numerator ? new CachedChoice(this, idOf(c), "looper2timsignum")
                                    : new Choice(this, idOf(c));
        made->listener = this;
        controls_[c] = made;
        // Items are appended in the order of getChoices(), which makes an item's index equal to
        // the parameter's value; showChoice() and onChoice() rely on that. The file list is left
        // empty here and filled by syncFileItems().
        if (c != FileChoice)
            if (const Parameter* p = parameterOf(c))
                for (const std::string& text : p->getChoices())
                    made->Append(looper2_gui::utf8(text));
        // At least the width asked for; more where the toolkit needs it.
        made->SetMinSize(wxSize(std::max(width, made->GetBestSize().x), -1));
        return made;
    };
    auto slider = [this](Control c, int width) {
        auto* made = new Slider(this, idOf(c), 0);
        // The slider has 256 positions, so a value between two of them can only be entered in the
        // text box.
        made->SetRange(0, 255);
        made->SetMinSize(wxSize(width, -1));
        made->listener = this;
        controls_[c] = made;
        return made;
    };
    auto box = [this](Control c) {
        // Without wxTE_PROCESS_ENTER the box would send no wxEVT_TEXT_ENTER, and Enter would not
        // commit the entry.
        auto* made = new TextBox(this, idOf(c), "", wxDefaultSize, wxTE_PROCESS_ENTER);
        controls_[c] = made;
        return made;
    };
    auto row = [](wxWindow* left, wxWindow* right) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(left, 0, wxALIGN_CENTER_VERTICAL);
        sizer->Add(right, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        return sizer;
    };
    // Windows and sizers have only wxObject as a common base, hence the parameter type. An item
    // that is not a sizer is cast to a window unchecked, so nothing else may be passed.
    auto labelled = [](wxBoxSizer* column, wxWindow* label, wxObject* item) {
        column->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        if (auto* sizer = dynamic_cast<wxSizer*>(item))
            column->Add(sizer, 0, wxALL, 5);
        else
            column->Add(static_cast<wxWindow*>(item), 0, wxALL, 5);
    };

    auto* first = new wxBoxSizer(wxVERTICAL);
    auto* add = new PButton(this, idOf(AddFiles), looper2_gui::utf8(tr("Add files")));
    controls_[AddFiles] = add;
    labelled(first, nameOf(AudioFileLooper2::AudioFile), row(choice(FileChoice, 150), add));
    labelled(first, nameOf(AudioFileLooper2::FileAmplitude), row(slider(FileSlider, 150), box(FileText)));
    labelled(first, nameOf(AudioFileLooper2::MasterAmplitude), row(slider(MasterSlider, 150), box(MasterText)));
    labelled(first, nameOf(AudioFileLooper2::UpdateLoopPoints), choice(UpdateChoice, 150));

    auto* second = new wxBoxSizer(wxVERTICAL);
    auto* meter = new wxBoxSizer(wxVERTICAL);
    meter->Add(new StaticText(this, wxID_ANY, looper2_gui::utf8(tr("Meter"))), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    auto* fraction = new wxBoxSizer(wxHORIZONTAL);
    fraction->Add(choice(Numerator, 55), 0, wxALIGN_CENTER_VERTICAL);
    fraction->Add(new StaticText(this, wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    fraction->Add(choice(Denominator, 55), 0, wxALIGN_CENTER_VERTICAL);
    meter->Add(fraction, 0, wxALL, 5);
    auto* tempo = new wxBoxSizer(wxVERTICAL);
    tempo->Add(nameOf(AudioFileLooper2::OrigBPM), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    tempo->AddSpacer(2);
    tempo->Add(box(BPMText), 0, wxALL, 5);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(meter);
    groups->Add(tempo);
    second->Add(groups);
    labelled(second, nameOf(AudioFileLooper2::MeterAdaptation), choice(MeterChoice, 150));
    labelled(second, nameOf(AudioFileLooper2::NumberOfBeats), row(slider(BeatsSlider, 140), box(BeatsText)));
    auto* edit = new PButton(this, idOf(EditLoopPoints), looper2_gui::utf8(tr("Edit loop points")));
    controls_[EditLoopPoints] = edit;
    second->Add(edit, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* third = new wxBoxSizer(wxVERTICAL);
    labelled(third, nameOf(AudioFileLooper2::Interpolation), choice(InterpolationChoice, 150));
    labelled(third, nameOf(AudioFileLooper2::StretchType), choice(StretchChoice, 150));
    labelled(third, nameOf(AudioFileLooper2::StretchGrainSize), row(slider(GrainSlider, 150), box(GrainText)));
    labelled(third, nameOf(AudioFileLooper2::PitchShift), row(slider(PitchSlider, 150), box(PitchText)));

    auto separator = [this] {
        return new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine");
    };
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(first, 0, wxALL, 5);
    columns->Add(separator(), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    columns->Add(second, 0, wxALL, 5);
    columns->Add(separator(), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    columns->Add(third, 0, wxALL, 5);
    SetSizerAndFit(columns);
}

// Copies the parameters into the controls without committing anything. The file list is passed
// over because its parameter holds a name, which syncFileItems() selects.
void AudioFileLooper2GUI::showValues()
{
    for (int c = 0; c < kControls; ++c) {
        const auto control = static_cast<Control>(c);
        switch (looper2_gui::kBindings[c].kind) {
        case looper2_gui::Kind::Choice:
            if (control != FileChoice)
                showChoice(control);
            break;
        case looper2_gui::Kind::Slider:
            showSlider(control);
            break;
        case looper2_gui::Kind::Text:
            showText(control);
            break;
        case looper2_gui::Kind::Button:
            break;
        }
    }
    showEnabled(PitchSlider, PitchText, AudioFileLooper2::PitchShift);
    showEnabled(GrainSlider, GrainText, AudioFileLooper2::StretchGrainSize);
}

// Used after a file has been chosen, when the other settings may have changed with it. The loop in
// the wave window is left alone while a marker is being dragged.
void AudioFileLooper2GUI::showFileSettings()
{
    showValues();
    if (waveOpen_ && waveFrame_ && !waveFrame_->view->waveLayer().isDragging()) {
        showLoopInWave();
        waveFrame_->view->Refresh();
    }
}

// Returns null for the buttons, whose table entry is -1. The index itself is not checked, so c
// must be a real control.
Parameter* AudioFileLooper2GUI::parameterOf(Control c) const
{
    const int id = looper2_gui::kBindings[c].parameter;
    return id < 0 ? nullptr : module_.getParameter(id);
}

// Maps a window id back to its parameter for sliders and choices, the two kinds that get this
// panel as their listener. Text boxes, buttons and foreign ids give null.
Parameter* AudioFileLooper2GUI::getControlParameter(int controlId)
{
    const int c = controlId - firstId_;
    if (c < 0 || c >= kControls)
        return nullptr;
    const looper2_gui::Kind kind = looper2_gui::kBindings[c].kind;
    return kind == looper2_gui::Kind::Choice || kind == looper2_gui::Kind::Slider ? parameterOf(static_cast<Control>(c)) : nullptr;
}

void AudioFileLooper2GUI::showSlider(Control slider)
{
    if (const Parameter* p = parameterOf(slider)) {
        auto* control = static_cast<Slider*>(controls_[slider]);
        control->SetValue(control->positionOf(p->getNormalizedValue()));
    }
}

// ChangeValue, unlike SetValue, sends no text event, so a refresh is not mistaken for typing.
void AudioFileLooper2GUI::showText(Control box)
{
    if (const Parameter* p = parameterOf(box))
        static_cast<TextBox*>(controls_[box])->ChangeValue(looper2_gui::utf8(ValueEntry::shownText(*p)));
}

void AudioFileLooper2GUI::showChoice(Control choice)
{
    if (const Parameter* p = parameterOf(choice)) {
        auto* control = static_cast<Choice*>(controls_[choice]);
        const int index = looper2_gui::integerValue(p);
        // An index without an item clears the selection: with four items, 0 to 3 are selected and
        // 4 shows nothing.
        if (index >= 0 && index < static_cast<int>(control->GetCount()))
            control->SetSelection(index);
        else
            control->SetSelection(wxNOT_FOUND);
    }
}

// Slider and box are switched together, following the parameter's state; a parameter that does not
// exist disables both.
void AudioFileLooper2GUI::showEnabled(Control slider, Control box, int parameterId)
{
    const Parameter* p = module_.getParameter(parameterId);
    const bool on = p && p->getState();
    controls_[slider]->Enable(on);
    controls_[box]->Enable(on);
}

// Brings the file list in line with the parameter's choices by adding or deleting single items
// instead of refilling it. With A and B shown and A, B and C available, only C is appended. Names
// are compared with case, so "Kick.wav" and "kick.wav" are two files.
void AudioFileLooper2GUI::syncFileItems()
{
    const Parameter* p = module_.getParameter(AudioFileLooper2::AudioFile);
    if (!p)
        return;
    auto* choice = static_cast<Choice*>(controls_[FileChoice]);
    const std::vector<std::string> names = p->getChoices();
    const auto count = static_cast<size_t>(choice->GetCount());
    if (names.size() > count) {
        for (const std::string& name : names)
            if (choice->FindString(looper2_gui::utf8(name), true) == wxNOT_FOUND)
                choice->Append(looper2_gui::utf8(name));
    } else if (names.size() < count) {
        // From the end, so that neighbouring stale items all go.
        for (int item = static_cast<int>(count) - 1; item >= 0; --item)
            if (std::find(names.begin(), names.end(), choice->GetString(item).utf8_string()) == names.end())
                choice->Delete(static_cast<unsigned>(item));
    }
    // The selection is made anew by name, since deletions shift the indices. A name that is not
    // listed gives wxNOT_FOUND, which leaves nothing selected.
    choice->SetSelection(choice->FindString(looper2_gui::utf8(p->getStringValue()), true));
}

// The text is kept in status_ even when there is no window to show it.
void AudioFileLooper2GUI::setStatus(const std::string& text)
{
    status_ = text;
    if (window_)
        window_->setStatusText(text);
}

void AudioFileLooper2GUI::onChoice(wxCommandEvent& event)
{
    const int c = event.GetId() - firstId_;
    // The file list goes its own way because its parameter takes the name, while the other choices
    // store the item's index.
    if (c == FileChoice) {
        chooseFile();
        return;
    }
    if (!looper2_gui::isKind(c, looper2_gui::Kind::Choice)) {
        // Skipping passes the event on to other handlers; without it, events of foreign controls
        // would end here.
        event.Skip();
        return;
    }
    Parameter* p = parameterOf(static_cast<Control>(c));
    if (!p)
        return;
    const int index = static_cast<Choice*>(controls_[c])->GetSelection();
    p->setValue(index);
    commitParameter(&module_, p);
    // The wave layer keeps its own flag for reporting during a drag, so an open window has to be
    // told about the new mode.
    if (c == UpdateChoice && waveOpen_ && waveFrame_)
        waveFrame_->view->waveLayer().notifyWhileDragging = index == AudioFileLooper2::WhileDragging;
}

// The order matters. The commit comes first, so that what is read afterwards belongs to the new
// file. The wave window then gets the file's data before showFileSettings() places the loop,
// because the loop is drawn as a fraction of that data's length.
void AudioFileLooper2GUI::chooseFile()
{
    Parameter* p = module_.getParameter(AudioFileLooper2::AudioFile);
    if (!p)
        return;
    p->setValue(static_cast<Choice*>(controls_[FileChoice])->GetStringSelection().utf8_string());
    commitParameter(&module_, p);
    followFileInWave();
    showFileSettings();
}

// Serves both menu and button events. Menu commands of other windows can pass through here too, so
// an id that is not one of the two buttons must be skipped.
void AudioFileLooper2GUI::onButton(wxCommandEvent& event)
{
    const int c = event.GetId() - firstId_;
    if (c == AddFiles)
        openMediaFileDialog(this, MediaFileDialog::Audio);
    else if (c == EditLoopPoints)
        editLoopPoints();
    else
        event.Skip();
}

void AudioFileLooper2GUI::onSlider(wxCommandEvent& event)
{
    const int c = event.GetId() - firstId_;
    if (!looper2_gui::isKind(c, looper2_gui::Kind::Slider)) {
        event.Skip();
        return;
    }
    Parameter* p = parameterOf(static_cast<Control>(c));
    if (!p)
        return;
    // The slider already stands where the user put it, so only its box is refreshed. Each slider
    // row names a partner, which makes the cast below valid.
    setParameterFromControl(&module_, p, window_, static_cast<Slider*>(controls_[c])->normalizedPosition());
    showText(static_cast<Control>(looper2_gui::kBindings[c].partner));
}

// Reached by Enter and by leaving a box, so one entry can arrive twice. commitText() ignores the
// second arrival if the text equals the shown value.
void AudioFileLooper2GUI::onText(wxCommandEvent& event)
{
    const int c = event.GetId() - firstId_;
    if (!looper2_gui::isKind(c, looper2_gui::Kind::Text)) {
        event.Skip();
        return;
    }
    commitText(static_cast<Control>(c));
}

void AudioFileLooper2GUI::commitText(Control box)
{
    Parameter* p = parameterOf(box);
    if (!p)
        return;
    const std::string typed = static_cast<TextBox*>(controls_[box])->GetValue().utf8_string();
    // Leaving a box that shows the value unchanged changes nothing.
    if (typed == ValueEntry::shownText(*p))
        return;
    double value = 0.0;
    // An entry that cannot be read is replaced by the current value, and the parameter stays as it
    // was.
    if (!ValueEntry::sliderEntry(*p, typed, value)) {
        showText(box);
        return;
    }
    // The argument's type matters, as setValue is also called with whole numbers and strings:
    // decibel parameters get a double, the others a float.
    if (ValueEntry::isDecibel(*p))
        p->setValue(value);
    else
        p->setValue(static_cast<float>(value));
    // The tempo box has no slider, so its partner is -1 and must not be used as an index.
    if (looper2_gui::kBindings[box].partner >= 0)
        showSlider(static_cast<Control>(looper2_gui::kBindings[box].partner));
    commitParameter(&module_, p);
    if (box == BPMText)
        showBeats();
}

// Length, tempo and beat count of a loop depend on each other: 4 seconds at 120 BPM hold 8 beats.
// The beat controls are therefore read again after a new tempo or new loop points.
void AudioFileLooper2GUI::showBeats()
{
    showSlider(BeatsSlider);
    showText(BeatsText);
}

// Refreshes the controls of the changed parameters and commits nothing, so a notice cannot set off
// another change from here. Ids without a case are ignored.
void AudioFileLooper2GUI::parametersChanged(const std::set<int>& ids)
{
    int statusId = -1;
    for (const int id : ids) {
        switch (id) {
        case AudioFileLooper2::AudioFile:
            syncFileItems();
            followFileInWave();
            break;
        case AudioFileLooper2::MasterAmplitude:
        case AudioFileLooper2::FileAmplitude:
        case AudioFileLooper2::NumberOfBeats:
        case AudioFileLooper2::PitchShift:
        case AudioFileLooper2::StretchGrainSize: {
            // The ids of this group each have a slider row and a box row, so neither search
            // returns -1 and the casts hold. Adding an id here requires both rows in the table.
            const int slider = looper2_gui::controlFor(id, looper2_gui::Kind::Slider);
            const int box = looper2_gui::controlFor(id, looper2_gui::Kind::Text);
            showSlider(static_cast<Control>(slider));
            showText(static_cast<Control>(box));
            // The two amplitudes are left out because their controls are not switched on and off
            // by state.
            if (id != AudioFileLooper2::MasterAmplitude && id != AudioFileLooper2::FileAmplitude)
                showEnabled(static_cast<Control>(slider), static_cast<Control>(box), id);
            statusId = id;
            break;
        }
        case AudioFileLooper2::OrigBPM:
            showText(BPMText);
            break;
        case AudioFileLooper2::InPoint:
        case AudioFileLooper2::OutPoint:
            // A marker the user holds stays where the mouse put it.
            if (waveOpen_ && waveFrame_ && !waveFrame_->view->waveLayer().isDragging()) {
                showLoopInWave();
                waveFrame_->view->Refresh();
            }
            break;
        case AudioFileLooper2::Interpolation:
        case AudioFileLooper2::TimeSigNum:
        case AudioFileLooper2::TimeSigDenom:
        case AudioFileLooper2::MeterAdaptation:
        case AudioFileLooper2::StretchType:
        case AudioFileLooper2::UpdateLoopPoints:
            // These ids each have a choice row, so the search cannot return -1.
            showChoice(static_cast<Control>(looper2_gui::controlFor(id, looper2_gui::Kind::Choice)));
            if (id == AudioFileLooper2::UpdateLoopPoints && waveOpen_ && waveFrame_)
                waveFrame_->view->waveLayer().notifyWhileDragging = reportsWhileDragging();
            break;
        default:
            break;
        }
    }
    // The status line has room for one parameter. The set is walked in ascending order, so when
    // several slider parameters change at once, the one with the highest id is reported.
    if (statusId >= 0) {
        Parameter* p = module_.getParameter(statusId);
        std::string value;
        module_.formatValue(p, value);
        setStatus(p->getName() + ": " + value);
    }
}

// The new name goes to the end of the list, and the selection stays on the file in use.
void AudioFileLooper2GUI::fileAdded(const std::string&, const std::string& name, int32_t)
{
    static_cast<Choice*>(controls_[FileChoice])->Append(looper2_gui::utf8(name));
}

void AudioFileLooper2GUI::fileRemoved(const std::string&, const std::string& name, int32_t)
{
    auto* choice = static_cast<Choice*>(controls_[FileChoice]);
    // The result is tested before deleting because wxNOT_FOUND is -1, which as an unsigned index
    // would lie far outside the list.
    const int item = choice->FindString(looper2_gui::utf8(name), true);
    if (item != wxNOT_FOUND)
        choice->Delete(static_cast<unsigned>(item));
}

// A module called "Loop" playing "beat.wav" gives the title "Loop / beat.wav". Does nothing while
// no wave window is open.
void AudioFileLooper2GUI::refreshWaveTitle()
{
    if (!waveOpen_ || !waveFrame_)
        return;
    const Parameter* p = module_.getParameter(AudioFileLooper2::AudioFile);
    waveFrame_->SetTitle(looper2_gui::utf8(module_.getName() + " / " + (p ? p->getStringValue() : std::string())));
}

// The wave window must exist, as it is not tested here. The name is remembered in waveFile_ so
// that followFileInWave() can tell a new file from a repeated notice.
void AudioFileLooper2GUI::showFileInWave()
{
    const Parameter* p = module_.getParameter(AudioFileLooper2::AudioFile);
    waveFile_ = p ? p->getStringValue() : std::string();
    waveFrame_->view->waveLayer().setDataProvider(AudioFileLooper2::pooledAudioFile(waveFile_));
}

void AudioFileLooper2GUI::followFileInWave()
{
    // The title is refreshed even if the file is the same. The data is loaded only when the name
    // differs from waveFile_, so a choice made in this panel and a later notice about it load the
    // file once.
    refreshWaveTitle();
    const Parameter* p = module_.getParameter(AudioFileLooper2::AudioFile);
    if (!waveOpen_ || !waveFrame_ || !p || p->getStringValue() == waveFile_)
        return;
    // Chosen here or elsewhere (a drop, OSC, a link): the window shows that
    // file; the In and Out points the looper restores place its loop.
    showFileInWave();
}

bool AudioFileLooper2GUI::reportsWhileDragging() const
{
    return looper2_gui::integerValue(module_.getParameter(AudioFileLooper2::UpdateLoopPoints)) ==
           AudioFileLooper2::WhileDragging;
}

void AudioFileLooper2GUI::showLoopInWave()
{
    TLLayerWave& layer = waveFrame_->view->waveLayer();
    // The selection is a fraction of the file's length in frames. With 1000 frames, an In point of
    // 100 becomes 100.5 / 1000 = 0.1005, which leads back to frame 100 when cut to a whole number.
    // Without data or length there is nothing to divide by, and the old selection stays.
    const double total = layer.contentWidth * layer.samplesPerPixel;
    if (!layer.hasData || total <= 0.0)
        return;
    // Half a frame in, so that the frames the layer reports back are the
    // loop points themselves, not the frame before after rounding.
    layer.selectionStart = (looper2_gui::integerValue(module_.getParameter(AudioFileLooper2::InPoint)) + 0.5) / total;
    layer.selectionEnd = (looper2_gui::integerValue(module_.getParameter(AudioFileLooper2::OutPoint)) + 0.5) / total;
}

// Keeps at most one wave window per panel: the first click creates it, later ones only bring it to
// the front.
void AudioFileLooper2GUI::editLoopPoints()
{
    if (!waveOpen_) {
        wxWindow* owner = wxGetTopLevelParent(this);
        waveFrame_ = new WaveViewFrame(owner ? owner : GetParent(), this, wxPoint(200, 200), wxSize(500, 250),
                                       std::string(), true);
        // The flag must be set before the title is refreshed, since refreshWaveTitle() returns at
        // once when the window does not count as open.
        waveOpen_ = true;
        refreshWaveTitle();
        showFileInWave();
        TLLayerWave& layer = waveFrame_->view->waveLayer();
        layer.setContextProvider(&module_);
        // Has to follow showFileInWave(), because the loop can be placed only once the layer has
        // its data. The frame is shown last, with file, loop and drag mode already in place.
        showLoopInWave();
        layer.notifyWhileDragging = reportsWhileDragging();
        waveFrame_->Show();
    }
    if (waveFrame_)
        waveFrame_->Raise();
}

// Takes the loop the user marked in the wave window, as frame numbers, and writes it to the In and
// Out points.
void AudioFileLooper2GUI::selectionChanged(WaveViewBase*, int64_t firstFrame, int64_t lastFrame)
{
    Parameter* in = module_.getParameter(AudioFileLooper2::InPoint);
    Parameter* out = module_.getParameter(AudioFileLooper2::OutPoint);
    if (!in || !out)
        return;
    const int64_t inPoint = looper2_gui::integerValue(in);
    const int64_t outPoint = looper2_gui::integerValue(out);
    // Frames are 64-bit but the parameters hold an int, so 3000000000 is stored as 2147483647
    // instead of wrapping to a negative number.
    const int first = static_cast<int>(std::clamp<int64_t>(firstFrame, INT32_MIN, INT32_MAX));
    const int last = static_cast<int>(std::clamp<int64_t>(lastFrame, INT32_MIN, INT32_MAX));
    // Only the point that moved is committed. With a loop of 100 to 500, a report of 100 to 600
    // commits the Out point alone and 150 to 500 the In point alone; 150 to 600 commits both.
    if (lastFrame != outPoint && firstFrame == inPoint) {
        out->setValue(last);
        commitParameter(&module_, out);
    } else if (firstFrame != inPoint && lastFrame == outPoint) {
        in->setValue(first);
        commitParameter(&module_, in);
    } else {
        // Both values are set before either is committed. When 100 to 500 moves to 600 to 900,
        // committing the In point first would otherwise pair 600 with the old end of 500.
        in->setValue(first);
        out->setValue(last);
        commitParameter(&module_, in);
        commitParameter(&module_, out);
    }
    showBeats();
}

// Forgets the closed window, so that the next click on the edit button opens a new one instead of
// raising a destroyed frame.
void AudioFileLooper2GUI::waveViewDestroyed(WaveViewBase*)
{
    waveFrame_ = nullptr;
    waveOpen_ = false;
}

// Uses the same routine as the panel's drop target class, so files arriving by this route are
// treated alike.
void AudioFileLooper2GUI::dropFiles(const std::vector<std::string>& paths)
{
    MediaPoolDropTargetAudioFileLooper2::drop(module_, paths);
}

} // namespace tarvik
