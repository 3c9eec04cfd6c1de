#pragma once
#include <string>

namespace tarvik {

class ProbeReport;

// One plug-in format the probe program can probe: its name on the command
// line and the probe, which loads the candidate through the format's own
// layer, reports a record line per module type it offers and throws on a
// failure inside the plug-in.
struct ProbeFormat {
    const char* name;
    void (*probe)(const std::string& candidate, ProbeReport& report);
};

// The format of the name, or null.
const ProbeFormat* findProbeFormat(const std::string& name);

} // namespace tarvik
