#pragma once
#include "widgets/windows/PresetListDialog.h"

#include <cstdint>
#include <map>
#include <vector>
#include <string>

class wxListEvent;

namespace tarvik {

// "Presets" (the window's "Organize"): the module's presets in a list with
// a read-only mark; rows are reordered by dragging them within the list
// (PresetOrder) and "Toggle Read-Only" flips the marks of the selected rows.
// Only OK hands the new order and flags to the module; Cancel changes
// nothing. Rows carry the index the preset had when the dialog opened.
// GUI thread only.
class PresetsDialog : public PresetListDialog {
public:
    static constexpr int kToggleId = 10001;

    PresetsDialog(wxWindow* parent, Nodlet* module);

    // A drop of drag text onto the row (lower half: onto the row after it).
    void dropText(long row, bool lowerHalf, const std::string& text);
    // The indexes of the rows, top to bottom.
    std::vector<uint32_t> rowOrder() const;

    void onOk(wxCommandEvent& event);
    void onToggleReadOnly(wxCommandEvent& event);
    void onListBeginDrag(wxListEvent& event);

    std::map<uint32_t, bool> readOnlyByIndex;
};

} // namespace tarvik
