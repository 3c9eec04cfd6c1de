#pragma once
#include <string>

namespace tarvik {

// The user-visible name of modules, parameters, parameter sources and sync
// sources. A real rename (a name that differs byte for byte) is broadcast to
// every NameChangeListener through NameChangeBroadcaster.
//
// Renames happen on the GUI thread (module renames are queued there as
// instance events); getName may be read from any thread only while no rename
// can run (the name is a plain string, no lock).
class NamedObject {
public:
    NamedObject() = default;
    explicit NamedObject(std::string name) : name_(std::move(name)) {}
    virtual ~NamedObject() = default;

    virtual const std::string& getName() const { return name_; }

    // GUI thread. Stores and broadcasts when the name differs; an equal name
    // does nothing. Modules override it to queue the rename for the GUI thread.
    virtual void setName(const std::string& name);

protected:
    // Sets the name without telling anybody (initial names of derived classes).
    void assignName(const std::string& name) { name_ = name; }

private:
    std::string name_;
};

} // namespace tarvik
