#pragma once
#include "model/presets/PresetValue.h"

#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class Parameter;

// One stored preset of a module: its name, the read-only mark, the stored
// state of each parameter by id and a copy of the module's properties. The
// module owns its presets; same threads as the module's preset operations.
class Preset {
public:
    using Values = std::map<int32_t, PresetValue>;
    using Properties = std::map<std::string, std::string>;

    Preset(std::string name, bool readOnly);

    const std::string& getName() const { return name; }
    void setName(const std::string& n) { name = n; }
    // A read-only preset is never written by storing the module's state.
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool on) { readOnly = on; }

    Values& getValues() { return values; }
    const Values& getValues() const { return values; }
    Properties& getProperties() { return properties; }
    const Properties& getProperties() const { return properties; }

    // The stored value of the id, or null.
    PresetValue* findValue(int32_t id);
    // Stores the parameter's state (with its value) under its id.
    void storeValue(const Parameter& parameter);
    // Stores it only when the preset has no entry for its id yet.
    void ensureValue(int32_t id, const Parameter& parameter);

    // Ids a preset keeps: module parameters (0 and up), "Use fades" (-7)
    // and "Mode" (-2).
    static bool keepsId(int32_t id) { return id >= 0 || id == -7 || id == -2; }

private:
    std::string name;
    bool readOnly;
    Values values;
    Properties properties;
};

} // namespace tarvik
