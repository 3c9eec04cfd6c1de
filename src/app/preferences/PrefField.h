#pragma once
#include <string>
#include <vector>

class CheckBox;
class Choice;
class wxWindow;

namespace tarvik {

// Binds one settings key to one control of a preferences page: the row's
// label, its help text (the tooltip of label and control; empty: none) and
// the value the control started with. A field reports itself changed only
// while its control differs from that start, so a choice moved away and
// back is unchanged. The page owns its fields; the controls are child
// windows of the page. GUI thread only.
class PrefField {
public:
    PrefField(const std::string& label, const std::string& help) : label(label), help(help) {}
    virtual ~PrefField() = default;
    PrefField(const PrefField&) = delete;
    PrefField& operator=(const PrefField&) = delete;

    virtual wxWindow* getControl() = 0;
    virtual bool hasChanged() = 0;

    const std::string label;
    const std::string help;
};

// A drop-down list of entry labels over a parallel list of value texts. The
// entry whose value equals the current value text (byte for byte) is
// selected at start; none matching selects the first entry.
class ChoicePrefField : public PrefField {
public:
    ChoicePrefField(wxWindow* page, const std::string& label, const std::vector<std::string>& values,
                    const std::vector<std::string>& labels, const std::string& current,
                    const std::string& help = {});

    wxWindow* getControl() override;
    bool hasChanged() override;

    // The selected entry's label read as a base-10 integer ("44100 Hz"
    // gives 44100; no digits give 0).
    int getIntValue() const;
    int selection() const;
    std::string selectedLabel() const;
    int initialIndex() const { return initial_; }
    Choice* choice() const { return choice_; }

    // The index of current in values; 0 when it is not there.
    static int initialIndexOf(const std::vector<std::string>& values, const std::string& current);
    // Leading white space skipped, an optional sign, then digits up to the
    // first other character; no digits give 0, values past 32 bits clamp.
    static int leadingInt(const std::string& text);

private:
    std::vector<std::string> values_;
    int initial_ = 0;
    Choice* choice_ = nullptr;
};

// One check box, started from a bool; its visible label is the row's label.
class CheckBoxPrefField : public PrefField {
public:
    CheckBoxPrefField(wxWindow* page, const std::string& label, bool initial, const std::string& help = {});

    wxWindow* getControl() override;
    bool hasChanged() override;
    bool isChecked() const;
    CheckBox* checkBox() const { return checkBox_; }

private:
    bool initial_;
    CheckBox* checkBox_ = nullptr;
};

} // namespace tarvik
