#pragma once
#include "editor/commands/history/CommandBase.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class GLObject;

// "Align Selection": lines up the selected bodies (left, right, top,
// bottom, a common middle) or lays them out one after another. The places
// and sizes are taken when the command is made; Do always works from them
// and Undo puts every body back there. Modules deleted since are skipped.
//
// GUI thread only.
class AlignCommand : public CommandBase {
public:
    enum Mode : int32_t {
        CenterHorizontally = 0,  // common y: the middle line
        Top = 1,
        Bottom = 2,
        CenterVertically = 3,    // common x: centred on the middle line
        Left = 4,
        Right = 5,
        DistributeHorizontally = 6,
        DistributeVertically = 7,
    };
    // The mode of an Alignment menu id (CanvasMenuIds::AlignLeft to DistributeVertically); Left for others.
    static int32_t modeOfMenuId(int id);

    // Bodies of the list give one entry each; other objects are ignored.
    AlignCommand(const std::vector<GLObject*>& selection, NodletInstance* instance, int32_t mode);

    bool Do() override;
    bool Undo() override;

    using Key = std::pair<std::string, int32_t>;  // module UID, body part
    using Place = std::array<float, 4>;           // x, y, w, h
    const std::map<Key, Place>& getSaved() const { return saved_; }

private:
    // Places the body part at (x, y) with its pins, writing the geometry.
    void moveBody(const Key& key, float x, float y) const;
    static void setGeometry(Nodlet* module, int32_t part, const Place& place);

    int32_t mode_;
    std::map<Key, Place> saved_;
    std::map<Key, Place> geometry_;  // the geometry rectangles as they were
};

} // namespace tarvik
