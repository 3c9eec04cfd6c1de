#pragma once
#include "model/names/NameChangeListener.h"

#include <cstddef>

namespace tarvik {

class Parameter;
class ParameterPoolGUI;
class ParameterSource;

// The link window's rename listener: keeps the window's tree items and link
// rows right when a module, a group or a parameter is renamed. The window
// builds one, registers it with NameChangeBroadcaster::addListener and
// deletes it with itself; the destructor takes it off the broadcaster.
//
// GUI thread, where renames are broadcast.
class NameChangeSupport : public NameChangeListener {
public:
    // The window is not owned.
    explicit NameChangeSupport(ParameterPoolGUI* window);
    ~NameChangeSupport() override;

    NameChangeSupport(const NameChangeSupport&) = delete;
    NameChangeSupport& operator=(const NameChangeSupport&) = delete;

    // The former name is not used: texts are recomputed in full.
    void nameChanged(NamedObject* object, const std::string& formerName,
                     const std::string& newName) override;

private:
    void sourceRenamed(ParameterSource* source, const std::string& newName);
    void parameterRenamed(Parameter* parameter, const std::string& newName);
    void rewriteRow(std::size_t row, Parameter* source, Parameter* target);

    ParameterPoolGUI* window_;
};

} // namespace tarvik
