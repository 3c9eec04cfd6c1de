#pragma once
#include "editor/parameters/LinkRowBook.h"
#include "editor/parameters/ModuleNodeOrder.h"
#include "model/parameters/ParameterPoolGUI.h"

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class StaticText;

namespace tarvik {

class NameChangeSupport;
class PButton;

// The application's one "Parameters" window ("ParameterPoolGUI"): every
// parameter the pool offers, once in a tree of link sources and once in a
// tree of link targets, and below them one row per link of the pool. It
// holds no link of its own: it mirrors the pool, which tells it of every
// parameter and link that comes or goes, and it makes and removes links
// only through the pool. Closing it hides it.
//
// GUI thread only.
class ParameterPoolWindow : public wxFrame, public ParameterPoolGUI {
public:
    enum Ids {
        IdLink = 10001,
        IdLinkList = 10200,
        IdSourceTree = 10300,
        IdTargetTree = 10400,
        IdUnlink = 10500,
        IdReplaceSource = 10501,
        IdReplaceTarget = 10502,
    };

    ParameterPoolWindow(wxWindow* parent, const wxPoint& at = wxDefaultPosition,
                        const wxSize& size = wxSize(600, 600));
    ~ParameterPoolWindow() override;

    // Selects, makes visible and expands the module's node in one tree; a
    // UID without a node does nothing. The window is not shown.
    void locate(const std::string& uid, bool inTarget);

    // The trees are filled from the pool when the window is first shown or
    // asked to locate a module, and follow the pool from then on: a window
    // never opened spends nothing on the nodes of a large patch's modules
    // (the toolkit's tree takes out each deleted node by a search of its
    // siblings). The link rows follow the pool from the start.
    bool Show(bool show = true) override;
    void buildTrees();
    bool treesBuilt() const { return treesBuilt_; }

    // ParameterPoolGUI
    void addParameter(Tree tree, Parameter* parameter, int ordered) override;
    void addLink(Parameter* source, Parameter* target) override;
    void removeLink(Parameter* source, Parameter* target) override;
    void removeParameter(Parameter* parameter, int alsoFromTrees) override;
    void removeSource(ParameterSource* source) override;
    bool setModuleItemText(Tree tree, const std::string& uid, const std::string& text) override;
    bool setParameterItemText(Tree tree, const std::string& ownerUID, Parameter* parameter,
                              const std::string& text) override;
    std::size_t getLinkRowCount() const override;
    bool getLinkRow(std::size_t row, Parameter*& source, Parameter*& target) const override;
    void setLinkRowTexts(std::size_t row, const std::string& source, const std::string& target) override;
    bool isLinkedParameter(Parameter* parameter) const override;
    bool hasRowsOwnedBy(const ParameterSource* owner) const override;

    // For tests and the canvas
    wxTreeCtrl* sourceTree() const { return sourceTree_; }
    wxTreeCtrl* targetTree() const { return targetTree_; }
    wxListCtrl* linkList() const { return linkList_; }
    const LinkRowBook& rows() const { return rows_; }
    wxString sourcePathText() const;
    wxString targetPathText() const;
    // The node of the module in one tree, or an invalid item.
    wxTreeItemId moduleItem(Tree tree, const std::string& uid) const;
    // The parameter of a parameter node, or null for a root or module node.
    static Parameter* parameterOf(const wxTreeCtrl* tree, const wxTreeItemId& item);
    // How often the path labels were shown again after modules went.
    std::size_t pathRefreshes() const { return pathRefreshes_; }
    // How many nodes the trees' look-ups have read among a node's children
    // (placing a parameter in id order, finding a parameter's nodes); a
    // module node finds its place without reading its siblings.
    std::size_t siblingsRead() const { return siblingsRead_; }
    // Whether the window is in full screen; tests stand in for the display.
    virtual bool inFullScreen() const { return IsFullScreen(); }

    // Commands
    void onLink(wxCommandEvent& event);
    void onUnlink(wxCommandEvent& event);
    void onReplaceLinkSource(wxCommandEvent& event);
    void onReplaceLinkTarget(wxCommandEvent& event);
    void onLinkListKeyDown(wxListEvent& event);
    void onLinkListColumnClick(wxListEvent& event);
    void onLinkListSelection(wxListEvent& event);
    void onSourceSelected(wxTreeEvent& event);
    void onTargetSelected(wxTreeEvent& event);
    void onTreeKeyDown(wxTreeEvent& event);
    void onClose(wxCloseEvent& event);

private:
    struct TreeSide {
        wxTreeCtrl* tree = nullptr;
        wxTreeItemId root;
        std::map<std::string, wxTreeItemId> modules;
        ModuleNodeOrder order;
    };

    void buildControls();
    TreeSide& side(Tree tree) { return tree == SourceTree ? sources_ : targets_; }
    const TreeSide& side(Tree tree) const { return tree == SourceTree ? sources_ : targets_; }
    void addSource(ParameterSource* source);
    void removeParameterItem(TreeSide& side, Parameter* parameter);
    void removeRowsOwnedBy(ParameterSource* source);
    // Shows the path labels again once the current events are handled; any
    // number of calls before that show them once.
    void refreshPathsLater();
    void refreshPaths();
    void insertModuleNode(TreeSide& side, const wxTreeItemId& parent, ParameterSource* owner);
    // Deletes the list row and its book entry.
    void dropRow(long row);
    long rowOfLink(int64_t id) const;
    int64_t idOfRow(long row) const { return int64_t(linkList_->GetItemData(row)); }
    void enableRowButtons(bool enable);
    // Takes every selected row out of the list and the pool; the taken links
    // in order. logLine is written for a row without link.
    std::vector<std::pair<Parameter*, Parameter*>> takeOutSelectedRows(const char* logLine);
    // Gives every selected row the new source or target (the other null):
    // the new link first, the old one removed only once the pool took it.
    void replaceSelectedLinks(Parameter* source, Parameter* target, const char* logLine);
    // Links through the pool and adds the row when the pool accepted it.
    bool linkPair(Parameter* source, Parameter* target);
    void showInTree(TreeSide& side, Parameter* parameter);
    wxString pathOf(const wxTreeCtrl* tree, const wxTreeItemId& root, const wxTreeItemId& item) const;
    // The ascending flag of a column, made false when missing.
    bool& sortAscending(int column);
    static int wxCALLBACK compareLinkRows(wxIntPtr id1, wxIntPtr id2, wxIntPtr number);

    PButton* linkButton_ = nullptr;
    PButton* unlinkButton_ = nullptr;
    PButton* replaceSourceButton_ = nullptr;
    PButton* replaceTargetButton_ = nullptr;
    wxTreeCtrl* sourceTree_ = nullptr;
    wxTreeCtrl* targetTree_ = nullptr;
    wxListCtrl* linkList_ = nullptr;
    StaticText* sourcePathLabel_ = nullptr;
    StaticText* targetPathLabel_ = nullptr;
    TreeSide sources_;
    TreeSide targets_;
    std::unique_ptr<NameChangeSupport> nameChangeSupport_;
    LinkRowBook rows_;
    std::map<int, bool> sortAscending_;
    int sortColumn_ = 0;
    bool populating_ = false;
    bool treesBuilt_ = false;
    std::set<std::pair<Parameter*, Tree>> populatedItems_;
    int32_t listenerNumber_ = 0;
    bool pathsPending_ = false;
    std::size_t pathRefreshes_ = 0;
    std::size_t siblingsRead_ = 0;
    wxFont groupFont_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
