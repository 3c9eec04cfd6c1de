#pragma once
#include <cstdint>
#include <functional>

namespace tarvik {

class Nodlet;

// The audio monitor window (peak meters) of a module. The GUI library
// registers the opener at start-up; the window sets the module's monitor
// flag while it is open. Headless builds have none. Main thread.
class MonitorWindow {
public:
    using Opener = std::function<void(Nodlet* module, uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn,
                                      uint32_t midiOut)>;
    static void setOpener(Opener opener);
    static bool hasOpener();
    // Opens and shows a monitor window without parent at an unset position;
    // false without an opener.
    static bool open(Nodlet* module, uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn, uint32_t midiOut);
};

} // namespace tarvik
