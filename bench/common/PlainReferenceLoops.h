#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik::bench {

// The plain loops the engine's benchmarks are measured against: the same
// arithmetic with no graph. Built in a translation unit of their own,
// outside the benchmarks' unity batch and each on a cache line of its own
// (bench/CMakeLists.txt), so a change to the code around them cannot move
// their figures.

// One block of a chain of modules, each out = in * gain + offset, the first
// reading silence; buffers holds one block per module.
void plainChainBlock(std::vector<std::vector<Sample>>& buffers, const std::vector<Sample>& silence, Sample gain,
                     Sample offset);
// One block of a fan: a source (offset), buffers.size() - 2 branches of it
// (in * gain + offset) summed into mix, and out = mix * gain + offset.
void plainFanBlock(std::vector<std::vector<Sample>>& buffers, std::vector<Sample>& source, std::vector<Sample>& mix,
                   std::vector<Sample>& out, Sample gain, Sample offset);

} // namespace tarvik::bench
