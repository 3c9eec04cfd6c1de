#pragma once
#include "app/osc/OSCToolFrame.h"
#include "app/osc/OSCTreePlacement.h"
#include "osc/server/OSCServerWindow.h"

#include <wx/treebase.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CheckBox;
class StaticText;
class TextBox;
class wxTreeCtrl;
class wxTreeEvent;

namespace tarvik {

class PButton;

// The "OSC Server" window: switches the OSC receiver ("OSC.server"), the
// normalising of incoming values and the port, and shows the receiver's
// address space as a tree that follows it live (the server calls the
// OSCServerWindow operations). Selecting an item shows its full address and
// help text; the address can be copied. While the server is stopped the tree
// holds only its root, "Address Space". The main window makes one, hidden,
// and toggles it. GUI thread only.
class OSCGUI : public OSCToolFrame, public OSCServerWindow {
public:
    enum Ids {
        TreeId = 10300,
        EnableId = 10301,
        PortId = 10302,
        AddressId = 10303,
        HelpId = 10304,
        ApplyPortId = 10305,
        CopyId = 10306,
        NormalizeId = 10307,
        StatusId = 10308,
    };

    OSCGUI(wxWindow* parent, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(430, 600));
    ~OSCGUI() override;

    void addContainer(const std::string& parentUID, const std::string& uid, const std::string& name) override;
    void addMethod(const std::string& containerUID, const std::string& name) override;
    void removeContainer(const std::string& uid) override;
    void removeMethod(const std::string& uid, const std::string& name) override;
    void renameContainer(const std::string& uid, const std::string& name) override;
    void renameMethod(const std::string& uid, const std::string& formerName, const std::string& name) override;

    wxTreeCtrl* tree() const { return tree_; }
    wxTreeItemId rootItem() const { return rootItem_; }
    TextBox* portBox() const { return portBox_; }
    StaticText* addressLabel() const { return addressLabel_; }
    StaticText* helpLabel() const { return helpLabel_; }
    // Says where the server listens, or why a port was refused.
    StaticText* statusLabel() const { return statusLabel_; }
    CheckBox* enableBox() const { return enableBox_; }
    // The item of a container UID or of a method in it (invalid when none).
    wxTreeItemId containerItem(const std::string& uid) const;
    wxTreeItemId methodItem(const std::string& uid, const std::string& name) const;
    // Entries of the three maps (for checks that none outlives its item).
    size_t mappedItemCount() const;
    // Children looked at so far to place new containers (a measure of the
    // work an add does; a walk is needed only after a rename or an empty
    // container getting children has left its siblings out of name order).
    size_t itemsLookedAt() const { return itemsLookedAt_; }

private:
    void buildControls();
    void fillTree();
    void emptyTree();
    // The label in the C library's multi-byte form ("" when it has none).
    std::string narrowLabel(const wxTreeItemId& item) const;
    void forgetContainerItem(const wxTreeItemId& item);
    // The containers with children under one parent item, by narrow label,
    // in tree order among equal labels; `ordered` while their labels run in
    // ascending order through the parent's children.
    struct SiblingIndex {
        std::multimap<std::string, wxTreeItemId> byLabel;
        bool ordered = true;
        // Counts the changes among the children (places taken, filings).
        uint64_t changes = 0;
    };
    struct ContainerEntry {
        void* parent = nullptr;
        std::string label; // as filed; while not filed, the name it was placed by
        bool indexed = false;
        // Placed where its name sorts, as of this many changes of the parent.
        bool placedInOrder = false;
        uint64_t placedAt = 0;
    };
    wxTreeItemId addContainerItem(const wxTreeItemId& parentItem, const std::string& uid, const std::string& name);
    wxTreeItemId placeContainer(const wxTreeItemId& parentItem, const std::string& name, bool& inOrder);
    void reindexSiblings(const wxTreeItemId& parentItem, SiblingIndex& index, std::vector<OSCTreePlacement::Child>& children);
    void unindex(ContainerEntry& entry, const wxTreeItemId& item);
    // Files or drops a container in its parent's index as it has children or not.
    void refreshIndexed(const wxTreeItemId& item);

    void onEnable(wxCommandEvent& event);
    void onNormalize(wxCommandEvent& event);
    void onApplyPort(wxCommandEvent& event);
    // Ticks Enable as the server listens or not and shows why `port` was
    // refused (`error` from the bind, 0 when it was not) and where the
    // server listens.
    void showServerState(int32_t port, int error);
    void onSelectionChanged(wxTreeEvent& event);
    void onCopyToClipboard(wxCommandEvent& event);
    void onItemDeleted(wxTreeEvent& event);

    wxTreeCtrl* tree_ = nullptr;
    TextBox* portBox_ = nullptr;
    StaticText* addressLabel_ = nullptr;
    StaticText* helpLabel_ = nullptr;
    StaticText* statusLabel_ = nullptr;
    CheckBox* enableBox_ = nullptr;
    CheckBox* normalizeBox_ = nullptr;
    wxTreeItemId rootItem_;
    std::map<void*, std::string> itemUIDs_;
    std::map<std::string, wxTreeItemId> containerItems_;
    std::map<std::string, std::map<std::string, wxTreeItemId>> methodItems_;
    std::string removingUID_;
    std::map<void*, SiblingIndex> siblingIndexes_;
    std::map<void*, ContainerEntry> containerEntries_;
    size_t itemsLookedAt_ = 0;
};

} // namespace tarvik
