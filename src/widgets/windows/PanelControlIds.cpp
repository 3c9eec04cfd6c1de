/*
 * Reserves a block of consecutive control ids and returns its first; on the fallback counter, a
 * first request for 3 returns 10001 and leaves the counter at 10003.
 */
#include "widgets/windows/PanelControlIds.h"

#include "widgets/windows/ModuleWindow.h"

namespace tarvik {

int takeControlIds(GUIContainer* window, int count)
{
    static int unowned = 10000;
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window)) {
        const int first = moduleWindow->nextControlId();
        // The first id is already drawn, so only count - 1 more are taken.
        for (int i = 1; i < count; ++i)
            moduleWindow->nextControlId();
        return first;
    }
    const int first = unowned + 1;
    unowned += count;
    return first;
}

} // namespace tarvik
