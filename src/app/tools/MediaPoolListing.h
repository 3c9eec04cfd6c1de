#pragma once
#include "files/media/MediaInfoRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What the media pool window decides without its controls: how the memory
// of the listed audio files reads, how two rows compare when a column is
// sorted, and the texts of refused removals and drops.
struct MediaPoolListing {
    enum class Unit { Bytes, Kilobytes, Megabytes };
    struct Amount {
        std::string number;
        Unit unit;
    };
    // Below 1024 the whole number of bytes; from 1048576 on megabytes;
    // otherwise kilobytes; six significant digits, no trailing zeros.
    static Amount ramAmount(uint64_t bytes);

    // -1, 0 or 1 for two files' rows by column: text rows byte by byte, a
    // proper prefix first; integer rows as unsigned 64-bit numbers; real
    // rows by their value. A row missing on either side compares equal.
    static int compare(const std::vector<MediaInfoRow>& a, const std::vector<MediaInfoRow>& b, int column);

    // The information row whose label is "RAM Usage" summed over a file.
    static uint64_t ramBytes(const std::vector<MediaInfoRow>& rows, const std::string& ramLabel);

    static std::string usedText(const std::string& path) { return path + " is used by a nodlet."; }
};

} // namespace tarvik
