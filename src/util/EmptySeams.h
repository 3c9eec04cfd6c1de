#pragma once

namespace tarvik {

// Seams are the hooks a lower layer declares for the program to fill (an
// installed object, a factory, a sink). Test binaries leave most of them
// empty on purpose; the program fills every one at start-up. Once it has
// said so (expectFilled), a seam the core finds empty where it falls back is
// logged, once a process for each seam:
// "E: <seam> is not installed: <what happens instead>".
//
// Any thread but the real-time ones (it takes a lock and logs).
class EmptySeams {
public:
    static void expectFilled(bool on);
    static bool filledExpected();
    // True the first time the seam is noted while filled seams are expected
    // (the line was written).
    static bool note(const char* seam, const char* fallback);
    // Forgets which seams were noted (tests).
    static void reset();
};

} // namespace tarvik
