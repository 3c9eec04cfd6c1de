/*
 * Builds a modal form from a group's current values and turns the edited text back into numbers
 * and strings. The constructor creates the fields, the count boxes through buildCountBox; the
 * getters read the fields on demand, while the version numbers are parsed in onOK and kept. Counts
 * and versions go through parseClamped, which holds them within fixed limits. ask runs the
 * sequence: construct, show, and on OK copy the results out while the dialog still exists.
 */
#include "editor/dialogs/GroupConfigDialog.h"

#include "model/groups/NodletGroup.h"
#include "model/module/PinInfo.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tarvik {

namespace {

// Rows of the count boxes, in the order shown.
struct CountRow {
    // Signal type code, used as the index into inputs_ and outputs_, so the rows can be shown in
    // another order than the codes.
    int32_t type;
    const char* label;
};
constexpr CountRow kRows[] = {
    {SignalSample, "Samples: "},     {SignalMIDI, "MIDI: "},
    {SignalDiscrete, "Discrete: "},  {SignalFrequency, "Frequencies: "},
    {SignalMagnitude, "Magnitudes: "},
};

// Gives 0 for text without a leading number, for a negative number and for one too big for a long;
// otherwise the number, cut to limit. With limit 128, "12abc" gives 12, "300" gives 128 and an
// empty text gives 0.
long parseClamped(const std::string& text, long limit)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would turn
    // a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < 0)
        return 0;
    return value > limit ? limit : value;
}

wxTextValidator digitsOnly()
{
    return wxTextValidator(wxFILTER_DIGITS);
}

// A single-line field that scrolls instead of wrapping.
TextBox* lineField(wxWindow* parent, const std::string& text)
{
    return new TextBox(parent, wxID_ANY, wxString::FromUTF8(text), wxSize(150, -1), wxTE_DONTWRAP | wxHSCROLL);
}

// The bytes are copied into the string while the temporary buffer from utf8_str is alive; a
// pointer into it would not outlast the call.
std::string utf8(const TextBox* box)
{
    return std::string(box->GetValue().utf8_str());
}

} // namespace

int GroupConfigDialog::parseCount(const std::string& text)
{
    return static_cast<int>(parseClamped(text, 128));
}

uint16_t GroupConfigDialog::parseVersion(const std::string& text)
{
    return static_cast<uint16_t>(parseClamped(text, 99));
}

GroupConfigDialog::GroupConfigDialog(wxWindow* parent, NodletGroup* group)
    : ModalDialog(parent, std::string(wxString(_("Group Properties")).utf8_str()))
    , group_(group)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                              "panel");
    applySkinBackground(panel);
    auto* grid = new wxFlexGridSizer(1, 5, 5);
    grid->AddGrowableRow(0);
    grid->AddGrowableCol(0);

    // Only a group inside another group gets editable count fields. For a group without a parent
    // they are disabled but still filled, so getChannelCounts reads the numbers shown.
    const bool inner = group->getParentGroup() != nullptr;
    grid->Add(buildCountBox(panel, _("Inputs"), true, inner), 0, wxEXPAND);
    grid->Add(buildCountBox(panel, _("Outputs"), false, inner), 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* nameBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("Name"));
    nameField_ = lineField(nameBox->GetStaticBox(), group->getName());
    nameBox->Add(nameField_, 1, wxEXPAND);
    row->Add(nameBox, 1, wxEXPAND | wxALL, 5);
    auto* authorBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("Author"));
    authorField_ = lineField(authorBox->GetStaticBox(), group->author);
    authorBox->Add(authorField_, 1, wxEXPAND);
    row->Add(authorBox, 1, wxEXPAND | wxALL, 5);
    auto* versionBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("Version"));
    wxWindow* versionParent = versionBox->GetStaticBox();
    // Room for the five digits of the largest 16-bit value and the terminating zero. A stored
    // version above 99 is shown in full but cut on OK: 120 is displayed as 120 and comes back as
    // 99.
    char text[16];
    std::snprintf(text, sizeof text, "%hu", group->versionMajor);
    majorField_ = new TextBox(versionParent, wxID_ANY, text, wxSize(40, -1));
    std::snprintf(text, sizeof text, "%hu", group->versionMinor);
    minorField_ = new TextBox(versionParent, wxID_ANY, text, wxSize(40, -1));
    majorField_->SetValidator(digitsOnly());
    minorField_->SetValidator(digitsOnly());
    versionBox->Add(new StaticText(versionParent, wxID_ANY, _("Major: ")), 0, wxALIGN_CENTER_VERTICAL);
    versionBox->Add(majorField_, 1, wxALIGN_CENTER_VERTICAL);
    versionBox->Add(new StaticText(versionParent, wxID_ANY, _("Minor: ")), 0, wxALIGN_CENTER_VERTICAL);
    versionBox->Add(minorField_, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(versionBox, 1, wxEXPAND | wxALL, 5);
    grid->Add(row, 0, wxEXPAND);

    grid->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
              wxEXPAND);
    auto* pathBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("Display path (use \\t as separator)"));
    pathField_ = lineField(pathBox->GetStaticBox(), group->displayPath);
    pathBox->Add(pathField_, 1, wxEXPAND);
    grid->Add(pathBox, 0, wxEXPAND);
    grid->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
              wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(panel, kCancelId, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new PButton(panel, kOkId, _("OK")), 0, wxALL, 5);
    grid->Add(buttons, 0, wxALIGN_RIGHT | wxALIGN_BOTTOM);

    auto* margin = new wxBoxSizer(wxVERTICAL);
    margin->Add(grid, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(margin);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);
    fitToContents(true);
    inputs_[SignalSample]->SetFocus();

    Bind(wxEVT_MENU, &GroupConfigDialog::onOK, this, kOkId);
    Bind(wxEVT_MENU, &GroupConfigDialog::onCancel, this, kCancelId);
}

// Makes one titled box with a label and a field for each entry of kRows, and stores the fields in
// inputs_ or outputs_ by signal type. getChannelCounts reads all ten pointers without a check, so
// a type missing from kRows would leave a null there.
wxSizer* GroupConfigDialog::buildCountBox(wxWindow* panel, const wxString& title, bool input, bool enabled)
{
    auto* box = new wxStaticBox(panel, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* sizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(10, 5, 5);
    // Ten columns hold five pairs of label and field; the odd columns 1, 3, 5, 7 and 9 are the
    // fields, and they take the spare width.
    for (int column = 1; column < 10; column += 2)
        grid->AddGrowableCol(column);

    // A group just built by the selection command proposes stereo audio and
    // one MIDI connector each way.
    const bool proposed = !group_->areChannelsSet();
    for (const CountRow& row : kRows) {
        uint32_t count = input ? group_->getNumInputs(row.type) : group_->getNumOutputs(row.type);
        if (proposed && row.type == SignalSample)
            count = 2;
        else if (proposed && row.type == SignalMIDI)
            count = 1;
        auto* field = new TextBox(box, wxID_ANY, wxString::Format("%u", count), wxSize(15, -1));
        field->SetValidator(digitsOnly());
        field->Enable(enabled);
        (input ? inputs_ : outputs_)[row.type] = field;
        grid->Add(new StaticText(box, wxID_ANY, wxGetTranslation(row.label)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, wxEXPAND);
        // At least 50 x 20; the toolkit may need a taller line.
        grid->SetItemMinSize(field, 50, std::max(20, field->GetBestSize().y));
    }
    sizer->Add(grid, 1, wxEXPAND);
    return sizer;
}

std::string GroupConfigDialog::getName() const
{
    return utf8(nameField_);
}

std::string GroupConfigDialog::getAuthor() const
{
    return utf8(authorField_);
}

std::string GroupConfigDialog::getDisplayPath() const
{
    return utf8(pathField_);
}

// Null for a code outside the arrays: negative, or above SignalDiscrete, the highest code.
TextBox* GroupConfigDialog::countField(int32_t type, bool input) const
{
    if (type < 0 || type > SignalDiscrete)
        return nullptr;
    return input ? inputs_[type] : outputs_[type];
}

// The parameters run sample, MIDI, discrete, frequency, magnitude, which is not the order of the
// type codes. All are int references, so swapping two would compile and mix up the counts.
void GroupConfigDialog::getChannelCounts(int& sampleIn, int& midiIn, int& discreteIn, int& frequencyIn,
                                         int& magnitudeIn, int& sampleOut, int& midiOut, int& discreteOut,
                                         int& frequencyOut, int& magnitudeOut) const
{
    auto read = [](const TextBox* box) { return parseCount(utf8(box)); };
    sampleIn = read(inputs_[SignalSample]);
    midiIn = read(inputs_[SignalMIDI]);
    discreteIn = read(inputs_[SignalDiscrete]);
    frequencyIn = read(inputs_[SignalFrequency]);
    magnitudeIn = read(inputs_[SignalMagnitude]);
    sampleOut = read(outputs_[SignalSample]);
    midiOut = read(outputs_[SignalMIDI]);
    discreteOut = read(outputs_[SignalDiscrete]);
    frequencyOut = read(outputs_[SignalFrequency]);
    magnitudeOut = read(outputs_[SignalMagnitude]);
}

bool GroupConfigDialog::ask(wxWindow* parent, NodletGroup* group, GroupSettings& settings)
{
    GroupConfigDialog dialog(parent, group);
    if (dialog.ShowModal() != kOkId)
        return false;
    // The counts are stored by type code, not by argument position: in[SignalDiscrete] is the
    // third argument but lands at index 4, so the loop below can copy index by index. parseCount
    // keeps each value within 0 to 128, so the casts to unsigned lose nothing.
    int in[5] = {}, out[5] = {};
    dialog.getChannelCounts(in[SignalSample], in[SignalMIDI], in[SignalDiscrete], in[SignalFrequency],
                            in[SignalMagnitude], out[SignalSample], out[SignalMIDI], out[SignalDiscrete],
                            out[SignalFrequency], out[SignalMagnitude]);
    for (size_t type = 0; type < 5; ++type) {
        settings.inputs[type] = uint32_t(in[type]);
        settings.outputs[type] = uint32_t(out[type]);
    }
    settings.name = dialog.getName();
    settings.author = dialog.getAuthor();
    settings.displayPath = dialog.getDisplayPath();
    settings.versionMajor = dialog.majorVersion();
    settings.versionMinor = dialog.minorVersion();
    return true;
}

// The versions are parsed before the modal run ends, since majorVersion and minorVersion return
// the stored values, not the fields. After a cancel both are still 0.
void GroupConfigDialog::onOK(wxCommandEvent&)
{
    major_ = parseVersion(utf8(majorField_));
    minor_ = parseVersion(utf8(minorField_));
    EndModal(kOkId);
}

void GroupConfigDialog::onCancel(wxCommandEvent&)
{
    EndModal(kCancelId);
}

} // namespace tarvik
