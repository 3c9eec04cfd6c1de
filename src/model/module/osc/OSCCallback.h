#pragma once
#include "model/context/OSCArgument.h"

#include <string>
#include <vector>

namespace tarvik {

// An object that answers OSC messages at module-level methods. The OSC
// receiver calls oscMessage on its receive thread while holding its lock.
class OSCCallback {
public:
    virtual ~OSCCallback() = default;
    // Appends the names of the object's methods; the base has none.
    virtual void getOSCMethods(std::vector<std::string>& methods) { (void)methods; }
    // Help text of one method; false when there is none.
    virtual bool getOSCMethodHelp(const std::string& method, std::string& help)
    {
        (void)method;
        (void)help;
        return false;
    }
    virtual void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) = 0;
    // Hook for objects that answer at an address of their own: they register
    // it with the OSC receiver here. The base does nothing.
    virtual void registerOSCAddress() {}
};

} // namespace tarvik
