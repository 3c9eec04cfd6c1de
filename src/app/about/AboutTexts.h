#pragma once
#include <cstdint>
#include <string>

struct sysinfo;

namespace tarvik {

// The texts of the about box, without a window. Each quoted piece goes
// through the message catalogue by itself; the line breaks never do.
struct AboutTexts {
    // Physical memory in megabytes (rounded down); 0 and 0 when unknown.
    struct Memory {
        uint64_t totalMB = 0;
        uint64_t freeMB = 0;
    };

    // Product, version and build kind, notices, technologies and libraries.
    static std::string textBlock(bool is64);
    // "Current Memory footprint: ", the two figures right-aligned in 30
    // characters, and an empty last line.
    static std::string memoryText(const Memory& memory);
    // The figures of a sysinfo record, counted in 64 bits.
    static Memory memoryOf(const struct sysinfo& info);
    // The host's figures now (0 and 0 when the query fails).
    static Memory currentMemory();
    // "Skin: <name> by <author>".
    static std::string skinLine(const std::string& name, const std::string& author);
    // The skin author's address when the box may link to it: an http or
    // https address (any case); "" otherwise.
    static std::string linkAddress(const std::string& authorUrl);
};

} // namespace tarvik
