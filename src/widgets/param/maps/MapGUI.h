#pragma once
#include "widgets/ContainedPanel.h"

#include <string>

namespace tarvik {

class BaseMap;

// The map modules' panel: "Load Map" and "Save Map" on the window's tool
// bar open a file dialog in the user's maps folder; the chosen file is
// loaded or saved there (a file outside that folder is refused, with the
// reason in the status line). GUI thread only.
class MapGUI : public ContainedPanel {
public:
    MapGUI(BaseMap& map, wxWindow* parent, GUIContainer* window = nullptr);

    // What the buttons do once their dialog was answered (also for tests).
    bool loadFrom(const std::string& path);
    bool saveTo(const std::string& path);
    int loadId() const { return firstId_; }
    int saveId() const { return firstId_ + 1; }

private:
    void onButton(wxCommandEvent& event);

    BaseMap& map_;
    GUIContainer* window_;
    int firstId_;
};

} // namespace tarvik
