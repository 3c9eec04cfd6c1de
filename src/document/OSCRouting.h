#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What patches need of the OSC sender: its destinations and the modules
// routed to each. The programs install one over the OSC client at start-up
// (OSCClientRouting); without one, patches save and restore no OSC routes.
//
// Threads: GUI thread; the sender guards its own lists.
class OSCRouting {
public:
    virtual ~OSCRouting() = default;
    // Destination ids in ascending order.
    virtual void getServers(std::vector<int32_t>& out) = 0;
    // False when no destination has the id.
    virtual bool getServer(int32_t id, std::string& name, std::string& address, uint32_t& port) = 0;
    // UIDs routed to the destination, in UID byte order.
    virtual void getRoutedModules(std::vector<std::string>& out, int32_t id) = 0;
    // Adds a destination (the user agreed to it); false when it cannot be
    // made. id receives the new destination's id.
    virtual bool addServer(const std::string& name, const std::string& address, uint32_t port, int32_t& id) = 0;
    // Routes a module's parameter changes to an existing destination.
    virtual void addRoute(const std::string& uid, int32_t id) = 0;

    // Not owned; null while none is installed.
    static void install(OSCRouting* routing);
    static OSCRouting* installed();
};

} // namespace tarvik
