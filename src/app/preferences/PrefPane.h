#pragma once
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

class wxFlexGridSizer;

namespace tarvik {

class CheckBoxPrefField;
class ChoicePrefField;
class PrefField;

// One page of the preferences notebook: a two-column grid of rows, the label
// on the left and the field's control on the right. The page owns its
// fields. apply writes the settings of the changed fields, carries out the
// page's immediate effects and tells whether it wrote anything.
// GUI thread only.
class PrefPane : public wxPanel {
public:
    PrefPane(wxWindow* parent, const std::string& name);
    ~PrefPane() override;

    virtual bool apply() = 0;

    const std::string& getName() const { return name_; }
    // Appends a row: the label, then the field's control (its parent must
    // be this page); a help text becomes the tooltip of both.
    void addField(PrefField* field);
    // Takes the field without a row (pages that place it themselves).
    void keepField(PrefField* field);

protected:
    // The stored integer, or fallback when the key is missing.
    static int readInt(const std::string& key, int fallback);
    // A check box row for an integer setting: checked when it reads 1.
    CheckBoxPrefField* addCheckBox(const std::string& label, const std::string& key, int fallback,
                                   const std::string& help = {});
    // A choice row whose values are also its labels, started at the stored
    // integer written with "%d".
    ChoicePrefField* addNumberChoice(const std::string& label, const std::string& key, int fallback,
                                     const std::vector<std::string>& values, const std::string& help = {});
    // Writes key := 1 or 0 when the field changed; true when it wrote.
    static bool writeCheck(CheckBoxPrefField* field, const std::string& key);

    wxFlexGridSizer* grid_ = nullptr;

private:
    std::string name_;
    std::vector<std::unique_ptr<PrefField>> fields_;
};

} // namespace tarvik
