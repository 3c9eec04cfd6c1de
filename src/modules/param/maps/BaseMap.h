#pragma once
#include <string>

namespace tarvik {

// What the map panel and the map OSC methods need of a map module: its table
// saved to and loaded from a text file. Paths are confined to the user's
// maps folder (MapFiles); a refusal or a failure is logged and answered
// false, and the table is then unchanged.
//
// Threads: any non-real-time thread (GUI, OSC receive); the module's lock
// is taken politely, so its processing never waits.
class BaseMap {
public:
    virtual ~BaseMap() = default;
    virtual bool saveToFile(const std::string& path) = 0;
    virtual bool loadFromFile(const std::string& path) = 0;
};

} // namespace tarvik
