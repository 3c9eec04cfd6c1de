#pragma once

namespace tarvik {

// The cube-root scale of the peak meter: which image rows are lit for a
// level, and where the hold marker goes. Any thread (pure functions).
class PeakMeterScale {
public:
    // The first lit row of a meter of height rows: rows above it show the
    // unlit image. Levels above 1 light every row.
    static int firstLitRow(float level, int height);
    // The row of the hold marker, or -1 when none is drawn (a hold so small
    // that it falls on the bottom row).
    static int holdRow(float hold, int height);
};

} // namespace tarvik
