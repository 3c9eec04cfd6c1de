#include "modules/loopers/LooperBarLayout.h"

#include "modules/loopers/FileLoopInfo.h"

namespace tarvik {

void BarLayout::append(int32_t kind, double length, double firstFrame, double endFrame)
{
    if (!(length > 0.0) || regions_.size() >= kCapacity)
        return;
    const double start = totalLength();
    regions_.push_back({start, kind, length, firstFrame, endFrame});
}

double BarLayout::totalLength() const
{
    return regions_.empty() ? 0.0 : regions_.back().start + regions_.back().length;
}

void buildBarLayout(const FileLoopInfo& info, const BarLayoutContext& context, BarLayout& out)
{
    (void)info;
    (void)context;
    out.clear();
}

} // namespace tarvik
