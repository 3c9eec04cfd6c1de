/*
 * Collects module UIDs until the main window is up, then hands them over once.
 */
#include "app/mainwindow/ReopenedWindows.h"

#include <algorithm>

namespace tarvik {

void ReopenedWindows::opened(const std::vector<std::string>& uids)
{
    if (mainOnScreen_)
        return;
    for (const std::string& uid : uids)
        if (std::find(waiting_.begin(), waiting_.end(), uid) == waiting_.end())
            waiting_.push_back(uid);
}

std::vector<std::string> ReopenedWindows::due(bool alertsOver)
{
    std::vector<std::string> raise;
    // Swapping also empties waiting_, so the next call does not raise the same windows again.
    if (mainOnScreen_ && alertsOver)
        raise.swap(waiting_);
    return raise;
}

} // namespace tarvik
