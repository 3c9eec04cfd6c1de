#pragma once
#include "editor/palette/Drawer.h"
#include "model/context/GuiIdleListener.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactoryListener.h"

#include <wx/font.h>
#include <wx/treebase.h>

#include <map>
#include <set>
#include <string>

class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxPanel;
class wxTreeCtrl;
class wxTreeEvent;

namespace tarvik {

class TreeSearcher;

// The data of every palette tree item but the root: a leaf holds its module
// type id, a category its palette path (categories joined by tabs).
class StringTreeData : public wxTreeItemData {
public:
    StringTreeData(const std::string& text, bool leaf) : text(text), leaf(leaf) {}
    std::string text;
    bool leaf;
};

// The module palette, in a drawer of the main window: a search bar over a
// tree of every module type of the registry by category ("Nodlets") and the
// "History" list of the types created so far with their counts (kept in the
// toolkit's configuration under "/History/<type id>"), most used first. An
// entry dragged onto the canvas carries its type id as text; an activated
// one (double-click, Return, "Use Next") is added to the window named
// "Patchbay" through Patchbay::addNodlet with a step of (20, 20). It follows
// the registry's additions and removals and counts every module made (on
// the next idle tick or sortHistory()).
// GUI thread only.
class NodletsTree : public Drawer, public FactoryListener, public GuiIdleListener {
public:
    static constexpr int kTreeId = 101;
    static constexpr int kListId = 102;
    static constexpr int kUseNextId = 103;

    NodletsTree(wxWindow* parent, const wxSize& contentSize);
    ~NodletsTree() override;

    void toggle() override;
    void entriesAdded(const std::vector<FactoryEntry>& entries) override;
    void entriesRemoved(const std::vector<FactoryEntry>& entries) override;
    void nodletCreated(const std::string& typeId) override;
    void OnIdle(double elapsedMs) override;

    wxTreeItemId findOrAddPath(const std::string& path, const FactoryEntry& entry);
    void removeNode(wxTreeItemId item);
    // Larger count first.
    static int wxCALLBACK compareHistoryCounts(wxIntPtr first, wxIntPtr second, wxIntPtr);

    wxTreeCtrl* tree() const { return tree_; }
    wxListCtrl* historyList() const { return list_; }
    TreeSearcher* searcher() const { return searcher_; }
    wxPanel* panel() const { return panel_; }
    bool isShown() const { return shown_; }
    // Counts the modules made since the last call and sorts the History
    // list when it changed.
    void sortHistory();
    // Empties the History list (the stored counts are the caller's).
    void clearHistory();

    void onClose(wxCloseEvent& event);
    void onTreeBeginDrag(wxTreeEvent& event);
    void onListBeginDrag(wxListEvent& event);
    void onTreeActivated(wxTreeEvent& event);
    void onListActivated(wxListEvent& event);
    void onUseNext(wxCommandEvent& event);
    void onIdle(wxIdleEvent& event);
    void onTreeKeyDown(wxTreeEvent& event);

private:
    void loadHistory();
    void sortPending();
    void addToCanvas(const std::string& typeId);
    void activate(wxTreeItemId item);
    void setRow(long row, long count);
    // Adds the modules made since the last call to their types' stored
    // counts (and, with rows, to the History list): once a type, however
    // many were made.
    void applyCreated(bool rows);

    wxPanel* panel_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    TreeSearcher* searcher_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxListCtrl* list_ = nullptr;
    std::map<std::string, wxTreeItemId> paths_;
    std::map<std::string, FactoryEntry> history_;
    std::set<wxTreeItemId> toSort_;
    wxFont groupFont_;
    bool shown_ = false;
    bool historyNeedsSorting_ = false;
    // Counts written since the settings file was last written: the next
    // idle tick writes them (a patch loading makes modules by the thousand).
    bool historyUnwritten_ = false;
    // Modules made by type id since the counts were last added up: a
    // paste or a grouping makes thousands, counted on the next idle tick.
    std::map<std::string, long> created_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
