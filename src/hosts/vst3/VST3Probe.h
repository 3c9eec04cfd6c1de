#pragma once
#include "hosts/vst3/VST3ClassRecord.h"

#include <string>
#include <vector>

namespace tarvik {

class ProbeReport;

// The probe of one ".vst3" bundle: loads it through the bundle cache, reads
// its factory's vendor and its audio-module classes (category "Audio Module
// Class"), and gives one VST3ClassRecord per class. The scan runs it in the
// probe program, so whatever a bundle does there never reaches the program.
//
// Threads: one thread at a time (the probe program's main thread).
class VST3Probe {
public:
    static constexpr int32_t kMaxClasses = 1024;

    // Appends the bundle's records; none when it offers no audio module.
    // Throws VST3LoadingException when the bundle cannot be used.
    static void queryBundle(const std::string& path, std::vector<VST3ClassRecord>& out);
    // The probe program's entry (format "vst3"): every record as an "R" line.
    static void report(const std::string& candidate, ProbeReport& report);
};

} // namespace tarvik
