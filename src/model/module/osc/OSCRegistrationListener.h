#pragma once
#include <string>

namespace tarvik {

class OSCCallback;
class Parameter;
class ParameterSource;

// What the parameter pool tells the OSC receiver when modules enter or leave
// the pool, so that registered modules are reachable over OSC. The OSC layer
// implements it and installs it with ParameterPool::setOSCListener; without
// one, registering does not touch OSC.
//
// Called on the thread that registers (GUI thread), under "PPMutex".
class OSCRegistrationListener {
public:
    virtual ~OSCRegistrationListener() = default;
    // The method of one parameter under its module's container.
    virtual void addParameter(Parameter* parameter) = 0;
    virtual void removeParameter(Parameter* parameter) = 0;
    // One module-level method (such as "presets_save") of the module's container.
    virtual void addModuleMethod(const std::string& uid, const std::string& method,
                                 OSCCallback* callback) = 0;
    virtual void removeModuleMethod(const std::string& uid, const std::string& method) = 0;
    // Forgets the module's container and UID entries; null does nothing.
    virtual void removeModule(ParameterSource* source) = 0;
};

} // namespace tarvik
