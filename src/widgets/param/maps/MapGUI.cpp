#include "widgets/param/maps/MapGUI.h"

#include "modules/param/maps/BaseMap.h"
#include "modules/param/maps/MapFiles.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

namespace tarvik {

MapGUI::MapGUI(BaseMap& map, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), map_(map), window_(window), firstId_(takeControlIds(window, 2))
{
    dressAsPanel();
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window); moduleWindow && moduleWindow->getToolsBar()) {
        PToolBar* bar = moduleWindow->getToolsBar();
        for (const auto& [id, label] : {std::pair{firstId_, _("Load Map")}, std::pair{firstId_ + 1, _("Save Map")}}) {
            auto* button = new PButton(bar, id, label);
            button->Bind(wxEVT_MENU, &MapGUI::onButton, this);
            bar->addControl(button);
        }
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->SetMinSize(wxSize(200, 20));
    takeSizer(column);
}

bool MapGUI::loadFrom(const std::string& path)
{
    const bool done = map_.loadFromFile(path);
    if (window_)
        window_->setStatusText(done ? "Map loaded from " + path : "Map not loaded: see the log (maps folder only)");
    return done;
}

bool MapGUI::saveTo(const std::string& path)
{
    const bool done = map_.saveToFile(path);
    if (window_)
        window_->setStatusText(done ? "Map saved to " + path : "Map not saved: see the log (maps folder only)");
    return done;
}

void MapGUI::onButton(wxCommandEvent& event)
{
    const bool load = event.GetId() == firstId_;
    wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(MapFiles::folder()), "", "",
                        load ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string path = dialog.GetPath().utf8_string();
    if (load)
        loadFrom(path);
    else
        saveTo(path);
}

} // namespace tarvik
