/*
 * Returns the position of the first container child sorting after the name; that early return
 * leaves later children unread.
 */
#include "app/osc/OSCTreePlacement.h"

namespace tarvik {

size_t OSCTreePlacement::insertIndex(const std::vector<Child>& children, const std::string& name)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].hasChildren && children[i].label.compare(name) > 0)
            return i;
    return children.size();
}

} // namespace tarvik
