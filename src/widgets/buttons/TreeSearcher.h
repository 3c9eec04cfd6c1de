#pragma once
#include "widgets/buttons/PToolBar.h"

#include <wx/treebase.h>

class TextBox;
class wxTreeCtrl;

namespace tarvik {

class PButton;

// A tool bar with a search field and a "Find Next" button (id 10000) that
// selects the next item of a tree control whose text contains the search
// text (TreeSearch: depth first, case-insensitive; after the last match the
// root is selected and the next search starts over). Return and Ctrl+F run
// the search too. GUI thread only.
class TreeSearcher : public PToolBar {
public:
    static constexpr int kFindNextId = 10000;

    TreeSearcher(wxWindow* parent, wxTreeCtrl* tree);

    // Selects the next match (made visible), or the root when there is none.
    void findNext();

    TextBox* searchField() const { return searchField_; }
    PButton* findButton() const { return findButton_; }

private:
    void onFindNext(wxCommandEvent& event);

    wxTreeCtrl* tree_;
    PButton* findButton_ = nullptr;
    TextBox* searchField_ = nullptr;
    wxTreeItemId current_;
};

} // namespace tarvik
