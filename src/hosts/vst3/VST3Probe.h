#pragma once
#include "hosts/vst3/VST3ClassRecord.h"
#include "platform/vst3/PVst3Interfaces.h"

#include <string>
#include <vector>

namespace tarvik {

class ProbeReport;

// The probe of one ".vst3" bundle: loads it through the bundle cache, reads
// its factory's vendor and its audio-module classes (category "Audio Module
// Class"), and gives one VST3ClassRecord per class. Trying the classes, it
// also creates and initializes each one's component and controller, hands
// the component's state to the controller and runs one silent block, and
// refuses a class reporting counts no module takes. The scan runs it in the
// probe program, so whatever a bundle does there (crash, hang) never
// reaches the program and keeps the bundle out.
//
// Threads: one thread at a time (the probe program's main thread).
class VST3Probe {
public:
    static constexpr int32_t kMaxClasses = 1024;

    // Appends the bundle's records; none when it offers no audio module.
    // Throws VST3LoadingException when the bundle cannot be used (then
    // nothing is appended).
    static void queryBundle(const std::string& path, std::vector<VST3ClassRecord>& out, bool tryClasses = false);
    // The probe program's entry (format "vst3"): every record as an "R" line.
    static void report(const std::string& candidate, ProbeReport& report);

private:
    static void readClasses(vst3::IPluginFactory& factory, const std::string& path,
                            std::vector<VST3ClassRecord>& out);
};

} // namespace tarvik
