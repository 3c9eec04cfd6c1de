#pragma once
#include "widgets/curves/GraphCommandBase.h"

#include <deque>
#include <utility>

namespace tarvik {

// Removes every selected point of a curve layer from the layer and from its
// store, recording the pixel position (column, row) of each one removed. Run
// once and released; curve edits keep no undo history, so Undo does nothing.
// GUI thread only.
class DeletePointsCommand : public GraphCommandBase {
public:
    explicit DeletePointsCommand(TLLayerGraph& layer);
    bool Do() override;
    bool Undo() override { return false; }
    const std::deque<std::pair<double, double>>& deletedPositions() const { return deleted; }

private:
    std::deque<std::pair<double, double>> deleted;
};

} // namespace tarvik
