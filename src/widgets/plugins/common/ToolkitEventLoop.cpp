#include "widgets/plugins/common/ToolkitEventLoop.h"

#include "hosts/common/PluginEventLoop.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <chrono>

namespace tarvik {

void ToolkitEventLoop::run(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    do {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER | wxEVT_CATEGORY_THREAD | wxEVT_CATEGORY_SOCKET);
        wxMilliSleep(5);
    } while (Clock::now() < end);
}

void ToolkitEventLoop::install()
{
    PluginEventLoop::install(&ToolkitEventLoop::run);
}

} // namespace tarvik
