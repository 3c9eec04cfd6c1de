#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace tarvik {

// A JACK client that a server which is there did not take (a server still
// starting, a machine so busy that the server answers late, the machine's
// JACK registry full for a moment while other servers start) is asked for
// again for a while; where no server listens, nothing waits.
//
// Threads: any; run() sleeps between its tries, so only at start-up and
// never on a real-time thread.
class JackServerRetry {
public:
    static constexpr int kTries = 20;
    static constexpr std::chrono::milliseconds kInterval{250};

    // The socket of the server the process's clients open: the one
    // JACK_DEFAULT_SERVER names, else "default".
    static std::string serverSocketPath();
    // Whether a server listens there: its socket takes a connection (a
    // server that went away without removing it refuses one).
    static bool serverListens();
    // Calls open until it answers true, and again after each interval while
    // listens answers true, at most tries calls in all; answers whether an
    // open succeeded. A retry is logged once, and its outcome.
    static bool run(const std::function<bool()>& open, const std::function<bool()>& listens, int tries = kTries,
                    std::chrono::milliseconds interval = kInterval);
};

} // namespace tarvik
