#pragma once
#include "hosts/common/PluginFormat.h"

#include <string>
#include <vector>

namespace tarvik {

class ProbeReport;
class ProbeRunner;

// The probe of one SDK bundle in the probe program (format "sdk"): the
// types the bundle declares as record lines, and the program's side that
// runs it in a child and reads the records back, so a bundle that crashes
// or hangs while it is asked is skipped with a log line.
//
// Threads: the probe program's main thread (report); the GUI thread (inChild).
class SDKProbe {
public:
    static constexpr const char* kFormatName = "sdk";

    // The probe program's entry: one "R" line per type.
    static void report(const std::string& candidate, ProbeReport& report);
    // The candidate's types as the child found them; none (logged) when
    // the probe did not end well.
    static std::vector<PluginDescription> inChild(const ProbeRunner& runner, const std::string& candidate);

    // A record line: type id, display name and palette path separated by
    // tabs, with "\", tab, line feed and carriage return escaped.
    static std::string encode(const PluginDescription& description);
    // False for a line that is not three fields.
    static bool decode(const std::string& line, PluginDescription& out);
};

} // namespace tarvik
