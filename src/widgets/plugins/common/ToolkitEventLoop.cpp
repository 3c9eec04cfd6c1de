#include "widgets/plugins/common/ToolkitEventLoop.h"

#include "hosts/common/PluginEventLoop.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <chrono>

namespace tarvik {
namespace {

constexpr long kCategories = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER | wxEVT_CATEGORY_THREAD | wxEVT_CATEGORY_SOCKET;

// One pass over the pending events; before the main loop runs (a patch
// opened at start-up) in a loop of its own.
void pass()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        if (!loop->IsYielding())
            loop->YieldFor(kCategories);
        return;
    }
    wxGUIEventLoop own;
    wxEventLoopActivator active(&own);
    own.YieldFor(kCategories);
}

} // namespace

void ToolkitEventLoop::run(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The last pass comes after the time is up, so what fell due during a
    // sleep still runs.
    for (;;) {
        pass();
        if (Clock::now() >= end)
            break;
        wxMilliSleep(5);
    }
}

void ToolkitEventLoop::install()
{
    PluginEventLoop::install(&ToolkitEventLoop::run);
}

} // namespace tarvik
