#pragma once
#include <string>

namespace tarvik {

// What the OSC server tells an "OSC Server" window of every change of the
// module part of the address space. A container UID is a module's UID, "/"
// for the root, or "/Preferences" and "/Preferences/DSP". The window
// implements it and registers with OSCServer::addWindow. GUI thread only.
class OSCServerWindow {
public:
    virtual ~OSCServerWindow() = default;
    virtual void addContainer(const std::string& parentUID, const std::string& uid, const std::string& name) = 0;
    virtual void addMethod(const std::string& containerUID, const std::string& name) = 0;
    virtual void removeContainer(const std::string& uid) = 0;
    virtual void removeMethod(const std::string& uid, const std::string& name) = 0;
    virtual void renameContainer(const std::string& uid, const std::string& name) = 0;
    virtual void renameMethod(const std::string& uid, const std::string& formerName, const std::string& name) = 0;
};

} // namespace tarvik
