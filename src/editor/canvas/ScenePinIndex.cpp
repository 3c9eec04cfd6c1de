/*
 * Each look-up first indexes the children appended since the last one, with taken_ as the count
 * already read, then answers from the map.
 */
#include "editor/canvas/ScenePinIndex.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Connector.h"
#include "model/module/Nodlet.h"

namespace tarvik {

void ScenePinIndex::forget()
{
    taken_ = 0;
    byUID_.clear();
}

void ScenePinIndex::takeNew(const std::vector<GLObject*>& children)
{
    // A shorter list shows a removal; one offset by additions keeps the size and goes unseen, so
    // forget() must be called.
    if (taken_ > children.size())
        forget();
    if (taken_ == 0 && !children.empty())
        ++fullReads_;
    for (; taken_ < children.size(); ++taken_) {
        GLObject* child = children[taken_];
        const Nodlet* shown = nullptr;
        if (auto* pin = dynamic_cast<Connector*>(child))
            shown = pin->module;
        else if (auto* body = dynamic_cast<Body*>(child))
            shown = body->module;
        if (shown)
            byUID_[shown->uidRef()].push_back(child);
    }
}

// A list found here may grow at the next look-up and dies with forget().
const std::vector<GLObject*>& ScenePinIndex::candidates(const std::vector<GLObject*>& children,
                                                        const std::string& uid)
{
    takeNew(children);
    auto found = byUID_.find(uid);
    return found == byUID_.end() ? none_ : found->second;
}

} // namespace tarvik
