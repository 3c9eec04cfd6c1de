#pragma once

namespace tarvik {

// The program's pass for the plug-ins that wait for the event loop
// (PluginEventLoop): the toolkit's pending events are run for the time,
// all but the user's input, which must not start another edit while a
// plug-in is being given its state.
//
// GUI thread only.
class ToolkitEventLoop {
public:
    static void run(double seconds);
    static void install();
};

} // namespace tarvik
