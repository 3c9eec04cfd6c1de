/*
 * Wraps a drop-down list or a check box together with the state it started in, so that a page can
 * ask whether the user changed it. Each constructor creates the control as a child of the page and
 * sets the start value; hasChanged later compares the two. Numbers are read back from the visible
 * label through leadingInt.
 */
#include "app/preferences/PrefField.h"

#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"

#include <cctype>
#include <climits>

namespace tarvik {

ChoicePrefField::ChoicePrefField(wxWindow* page, const std::string& label, const std::vector<std::string>& values,
                                 const std::vector<std::string>& labels, const std::string& current,
                                 const std::string& help)
    : PrefField(label, help), values_(values), initial_(initialIndexOf(values, current))
{
    wxArrayString items;
    for (const std::string& text : labels)
        items.Add(wxString::FromUTF8(text));
    // An empty array has no element 0 to point at, hence the null.
    choice_ = new Choice(page, wxID_ANY, wxDefaultSize, static_cast<int>(items.size()),
                         items.empty() ? nullptr : &items[0]);
    if (labels.empty())
        initial_ = wxNOT_FOUND;  // entries appended later count as chosen
    else
        choice_->SetSelection(initial_ < static_cast<int>(labels.size()) ? initial_ : 0);
}

wxWindow* ChoicePrefField::getControl()
{
    return choice_;
}

bool ChoicePrefField::hasChanged()
{
    const int selected = choice_->GetSelection();
    // An empty selection counts as unchanged, so apply has no missing entry to write.
    return selected != wxNOT_FOUND && selected != initial_;
}

int ChoicePrefField::selection() const
{
    return choice_->GetSelection();
}

std::string ChoicePrefField::selectedLabel() const
{
    const int index = choice_->GetSelection();
    return index == wxNOT_FOUND ? std::string() : choice_->GetString(index).utf8_string();
}

int ChoicePrefField::getIntValue() const
{
    // Reads the label, not values_, so the labels of a numeric list must begin with the number.
    return leadingInt(selectedLabel());
}

int ChoicePrefField::initialIndexOf(const std::vector<std::string>& values, const std::string& current)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == current)
            return static_cast<int>(i);
    // The same result as a match on the first entry; a caller that must tell them apart has to
    // search the list itself, as DSPPane does.
    return 0;
}

int ChoicePrefField::leadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // Takes one sign at most: "-5" gives -5, while "--5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps long input from overflowing. The cap is one above INT_MAX so
        // that -2147483648 can still be reached; a positive value loses that extra one below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

CheckBoxPrefField::CheckBoxPrefField(wxWindow* page, const std::string& label, bool initial, const std::string& help)
    : PrefField(label, help), initial_(initial)
{
    // The box itself has no text; PrefPane::addField shows the label in the left column.
    checkBox_ = new CheckBox(page, wxID_ANY, wxString());
    checkBox_->SetValue(initial);
}

wxWindow* CheckBoxPrefField::getControl()
{
    return checkBox_;
}

bool CheckBoxPrefField::hasChanged()
{
    return checkBox_->GetValue() != initial_;
}

bool CheckBoxPrefField::isChecked() const
{
    return checkBox_->GetValue();
}

} // namespace tarvik
