#pragma once
#include <cstddef>
#include <string>

namespace tarvik {

class Parameter;
class ParameterSource;

// The parameter-link window as the core sees it: a source tree and a target
// tree (one item per module, one child per parameter) and a two-column link
// list (source, target). The GUI library implements it; the parameter pool
// and the window's rename listener (NameChangeSupport) drive it.
//
// GUI thread only.
class ParameterPoolGUI {
public:
    enum Tree : int { SourceTree = 0, TargetTree = 1 };

    virtual ~ParameterPoolGUI() = default;

    // Told by ParameterPool
    // Adds the parameter under its module (and group path) to one tree; flag
    // 0 while a whole module is registered, 1 for a single later parameter.
    virtual void addParameter(Tree tree, Parameter* parameter, int flag) = 0;
    virtual void addLink(Parameter* producer, Parameter* listener) = 0;
    // Removes the rows of that link.
    virtual void removeLink(Parameter* producer, Parameter* listener) = 0;
    // Removes the parameter from both trees and its rows from the list.
    virtual void removeParameter(Parameter* parameter, int flag) = 0;
    // Removes every parameter of the source (of all its modules for a group)
    // from both trees and the list; null does nothing.
    virtual void removeSource(ParameterSource* source) = 0;

    // Used by NameChangeSupport
    // Sets the text of the module item found under the UID in the tree's
    // UID-to-item map; false when there is none.
    virtual bool setModuleItemText(Tree tree, const std::string& uid, const std::string& text) = 0;
    // Sets the text of the first child of the owner's item (found by UID)
    // that carries this parameter; false when there is none.
    virtual bool setParameterItemText(Tree tree, const std::string& ownerUID, Parameter* parameter,
                                      const std::string& text) = 0;
    // Rows of the link list, first to last; each row's (source, target)
    // parameters come from the row's tag.
    virtual std::size_t getLinkRowCount() const = 0;
    virtual bool getLinkRow(std::size_t row, Parameter*& source, Parameter*& target) const = 0;
    // Sets both columns of the row and the row's entry of the sort-text map.
    virtual void setLinkRowTexts(std::size_t row, const std::string& source,
                                 const std::string& target) = 0;
    // Whether the parameter stands in some row.
    virtual bool isLinkedParameter(Parameter* parameter) const = 0;
    // Whether a row has a parameter of this owner at either end.
    virtual bool hasRowsOwnedBy(const ParameterSource* owner) const = 0;
};

} // namespace tarvik
