/*
 * Translates between three views of a GUI control: its stored kind, its position in the list
 * offered to the user, and its translated text. choose shows the offered texts and answers a
 * position, which offeredKind then turns into the kind to store.
 */
#include "widgets/parameters/GuiControlKinds.h"

#include "widgets/dialogs/SingleChoiceDialog.h"

#include <wx/intl.h>

#include <array>
#include <vector>

namespace tarvik {

namespace {

// The index is the kind itself, so the order must not change and a new kind goes at the end.
constexpr std::array<const char*, 20> kGuiKindLabels = {
    "No GUI",      "Slider",         "Checkbox",        "Choice",       "Text Box",
    "Text Area",   "Button",         "File Selector",   "MediaPool Shortcut", "Toggle Button",
    "Label",       "LED",            "Command Button",  "Label (Large)", "Knob",
    "Vertical Slider", "LED (Gate)", "Switch Button",   "Label (Medium)", "Slider (No Text Box)",
};

// The position in the offered list is not the kind: position 4 is "Button" with kind 6, and
// position 12 is "Text Box" with kind 4.
struct OfferedKind {
    const char* text;
    int kind;
};

// File selectors, media-pool shortcuts, toggle and command buttons need
// more than a forwarded value, so they are not offered.
constexpr std::array<OfferedKind, GuiControlKinds::kOfferedCount> kOfferedKinds = {{
    {"No GUI", 0},
    {"Slider", 1},
    {"Checkbox", 2},
    {"Choice", 3},
    {"Button", 6},
    {"Label", 10},
    {"LED", 11},
    {"Large Label", 13},
    {"Knob", 14},
    {"Vertical Slider", 15},
    {"LED (Gate)", 16},
    {"Switch Button", 17},
    {"Text Box", 4},
    {"Text Area", 5},
    {"Medium Label", 18},
    {"Slider (No Text Box)", 19},
}};

std::string kindText(const char* text)
{
    // Translation happens at each call, so the tables hold the untranslated keys.
    return wxGetTranslation(text).utf8_string();
}

} // namespace

std::string GuiControlKinds::label(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(kGuiKindLabels.size()))
        return kindText("Unknown");
    return kindText(kGuiKindLabels[static_cast<size_t>(kind)]);
}

std::string GuiControlKinds::offeredText(int position)
{
    // A bad position gives an empty text here and -1 in offeredKind, which cannot be mistaken for
    // kind 0, "No GUI".
    if (position < 0 || position >= kOfferedCount)
        return {};
    return kindText(kOfferedKinds[static_cast<size_t>(position)].text);
}

int GuiControlKinds::offeredKind(int position)
{
    if (position < 0 || position >= kOfferedCount)
        return -1;
    return kOfferedKinds[static_cast<size_t>(position)].kind;
}

std::optional<int> GuiControlKinds::choose(wxWindow* parent, const std::string& parameterName)
{
    std::vector<wxString> choices;
    // Filled in position order, so the dialog's selection index is directly an offered position.
    for (int i = 0; i < kOfferedCount; ++i)
        choices.push_back(wxString::FromUTF8(offeredText(i)));
    SingleChoiceDialog dialog(parent, kindText("GUI Control Selection"),
                              kindText("Select GUI Control for ") + parameterName, choices);
    if (dialog.ShowModal() != wxID_OK || dialog.selection == -1)
        return std::nullopt;
    return dialog.selection;
}

} // namespace tarvik
