#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One audio-module class of a VST 3 bundle as the scan keeps it, and its line
// in the class cache "vst3_x64.cache": nine fields, each followed by ";":
// bundle path, class name, vendor, class id, instrument, simple mode,
// channel counts known, inputs, outputs (the probe writes the last three as
// 0). The same line is what the probe program sends back.
//
// Threads: plain value type.
struct VST3ClassRecord {
    std::string bundlePath;
    std::string name;
    std::string vendor;
    std::string classId;
    int32_t instrument = 0;
    int32_t simpleMode = 0;
    int32_t channelCountsKnown = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;

    std::string line() const;
    // False for a line that is not a record (fewer than four texts, an empty
    // path or class id); numbers that do not read are 0.
    static bool parse(const std::string& line, VST3ClassRecord& out);
    // Reads a cache line only when it is whole and well-formed, as line()
    // writes it: nine fields, an absolute ".vst3" path, texts of valid UTF-8,
    // a class id in registry form and decimal numbers.
    static bool parseWhole(const std::string& line, VST3ClassRecord& out);
    static constexpr size_t kMaxPath = 4095;
};

} // namespace tarvik
