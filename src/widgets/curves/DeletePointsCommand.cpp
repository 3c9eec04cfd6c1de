/*
 * Deletes the selected points in three passes: look up each id, sort the records found, then
 * remove them one by one through the layer.
 */
#include "widgets/curves/DeletePointsCommand.h"

#include "util/Log.h"
#include "widgets/curves/TLLayerGraph.h"

#include <algorithm>
#include <vector>

namespace tarvik {

DeletePointsCommand::DeletePointsCommand(TLLayerGraph& graphLayer) : GraphCommandBase(graphLayer) {}

bool DeletePointsCommand::Do()
{
    // The selection names points by id; they go in increasing column order.
    std::vector<TLLayerGraph::PointRecord> chosen;
    // Records are copied first because deletePointById erases from both the selection and the
    // point map, which would break these loops. An id without a point is logged and the others
    // still go.
    for (std::uint64_t id : layer.selectedIds()) {
        bool found = false;
        for (const auto& [x, record] : layer.pointRecords()) {
            if (record.id == id) {
                chosen.push_back(record);
                found = true;
                break;
            }
        }
        if (!found)
            Log::error("DeletePoints - can't find point");
    }
    // When zoomed far out, several points can fall on one column; x then settles their order.
    std::sort(chosen.begin(), chosen.end(),
              [](const auto& a, const auto& b) { return a.column < b.column || (a.column == b.column && a.x < b.x); });
    for (const auto& record : chosen) {
        deleted.emplace_back(record.column, record.row);
        layer.deletePointById(record.id);
    }
    layer.clearSelection();
    return true;
}

} // namespace tarvik
