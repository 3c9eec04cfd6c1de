#pragma once
#include "app/tools/ToolFrame.h"
#include "document/catalog/CatalogLists.h"
#include "model/registry/FactoryListener.h"

#include <string>
#include <vector>

class wxListCtrl;
class wxListEvent;
class StaticText;

namespace tarvik {

class PButton;

// The "Group Manager" tool window: the local group library, and once a
// remote catalogue was fetched, its groups that are missing here or newer
// than the local copy; downloads them into the groups folder (a transfer
// off the GUI thread behind a progress dialog, which never leaves a partial
// file), removes local group files and edits the catalogue's address. It
// follows the registry so that groups added or removed elsewhere show up.
//
// GUI thread only.
class CatalogGUI : public ToolFrame, public FactoryListener {
public:
    enum Id {
        LocalListId = 1002,
        RemoteListId = 1003,
        CloseId = 1004,
        DownloadId = 1005,
        RemoveId = 1006,
        UpgradeId = 1007,
        GetRemoteId = 1008,
        SetRemoteId = 1009
    };

    explicit CatalogGUI(wxWindow* parent);
    ~CatalogGUI() override;

    // Compares the fetched catalogue with the library again and refills
    // both lists.
    void refreshLists();
    // Fetches the catalogue at "Catalog.URL" (or the default address).
    void getRemoteCatalog();
    // Downloads (or upgrades) the selected remote rows; removes the
    // selected local rows.
    void downloadSelected();
    void removeSelected();
    // Asks for a new "Catalog.URL" (empty: the default); fetches nothing.
    void setRemoteCatalog();

    // FactoryListener
    void entriesAdded(const std::vector<FactoryEntry>& entries) override { registryChanged(entries); }
    void entriesRemoved(const std::vector<FactoryEntry>& entries) override { registryChanged(entries); }
    void nodletCreated(const std::string&) override {}

    wxListCtrl* localList() const { return local_; }
    wxListCtrl* remoteList() const { return remote_; }
    PButton* downloadButton() const { return download_; }
    PButton* removeButton() const { return remove_; }
    PButton* upgradeButton() const { return upgrade_; }
    wxString description() const;
    wxString status() const;
    const CatalogLists& lists() const { return lists_; }
    // Refills from the registry's notices (tests count them).
    int refreshCount() const { return refreshes_; }

private:
    void buildGUI();
    void registryChanged(const std::vector<FactoryEntry>& entries);
    bool downloadGroup(const CatalogEntry& entry);
    void showDescription(const CatalogEntry& entry);
    void setStatus(const wxString& text);
    void onItemSelected(wxListEvent& event);
    void onItemDeselected(wxListEvent& event);

    wxListCtrl* local_ = nullptr;
    wxListCtrl* remote_ = nullptr;
    ::StaticText* description_ = nullptr;
    PButton* download_ = nullptr;
    PButton* remove_ = nullptr;
    PButton* upgrade_ = nullptr;
    CatalogLists lists_;
    bool busy_ = false;
    int refreshes_ = 0;
};

} // namespace tarvik
