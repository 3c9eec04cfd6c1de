#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// A down-sampled picture of one channel for wave views: for every cell of 32
// frames one pair of signed 8-bit values (-127..127), the cell's minimum and
// maximum in the order in which they occur. The frames after the last whole
// cell (remainder) are not represented. Owned by its AudioDataProvider; GUI
// thread only.
struct PeaksModel {
    static constexpr uint32_t kCellSize = 32;

    // A model for n frames, its pairs not yet computed.
    explicit PeaksModel(uint32_t n)
        : numFrames(n),
          cellSize(kCellSize),
          remainder(int32_t(n % kCellSize)),
          pairs(size_t(n / kCellSize) * 2),
          numCells(int32_t(n / kCellSize))
    {
    }

    uint32_t numFrames;
    uint32_t cellSize;
    int32_t remainder;
    std::vector<int8_t> pairs;
    int32_t numCells;
};

} // namespace tarvik
