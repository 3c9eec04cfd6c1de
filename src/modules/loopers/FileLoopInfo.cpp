#include "modules/loopers/FileLoopInfo.h"

namespace tarvik {

bool FileLoopInfo::sameLayout(const FileLoopInfo& a, const FileLoopInfo& b)
{
    return a.timeSigNumerator == b.timeSigNumerator && a.timeSigDenominator == b.timeSigDenominator &&
           a.numBeats == b.numBeats && a.origBPM == b.origBPM && a.rootKey == b.rootKey && a.loopFlag == b.loopFlag &&
           a.inPoint == b.inPoint && a.outPoint == b.outPoint;
}

std::string writeFileLoopInfos(const FileLoopInfoMap&)
{
    return {};
}

void readFileLoopInfos(const std::string&, FileLoopInfoMap&, std::vector<std::string>&, const FileLoopInfoLimits&) {}

bool clampLoopPoints(FileLoopInfo&, uint32_t)
{
    return false;
}

} // namespace tarvik
