/*
 * Holds one replaceable function pointer for running pending events; run returns without waiting
 * when none is installed and leaves a note through EmptySeams instead.
 */
#include "hosts/common/PluginEventLoop.h"

#include "util/EmptySeams.h"

namespace tarvik {
namespace {

PluginEventLoop::Pass installedPass = nullptr;

} // namespace

void PluginEventLoop::install(Pass pass)
{
    installedPass = pass;
}

PluginEventLoop::Pass PluginEventLoop::installed()
{
    return installedPass;
}

void PluginEventLoop::run(double seconds)
{
    if (installedPass)
        installedPass(seconds);
    else
        EmptySeams::note("PluginEventLoop", "a plug-in's state is restored without running the event loop first");
}

} // namespace tarvik
