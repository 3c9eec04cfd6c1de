#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What the OSC client tells an open "OSC Client Config" window of server
// changes made elsewhere. The window implements it and registers with
// OSCClient::addWindow. GUI thread only; the handlers must not call back
// into the client.
class OSCClientWindow {
public:
    virtual ~OSCClientWindow() = default;
    virtual void onServerAdded(const std::string& name, int32_t id) = 0;
    virtual void onServerChanged(const std::string& name, int32_t id) = 0;
    virtual void onServerRemoved(int32_t id) = 0;
};

} // namespace tarvik
