/*
 * Keeps parameter states in a map by id; the parameter itself writes each entry through
 * storePresetValue.
 */
#include "model/presets/Preset.h"

#include "model/parameters/Parameter.h"

#include <utility>

namespace tarvik {

Preset::Preset(std::string name_, bool readOnly_) : name(std::move(name_)), readOnly(readOnly_) {}

PresetValue* Preset::findValue(int32_t id)
{
    auto it = values.find(id);
    return it == values.end() ? nullptr : &it->second;
}

void Preset::storeValue(const Parameter& parameter)
{
    parameter.storePresetValue(values[parameter.getId()], true);
}

void Preset::ensureValue(int32_t id, const Parameter& parameter)
{
    // Tested before values[id], which would create the entry; an entry already there keeps its
    // stored value.
    if (!values.count(id))
        parameter.storePresetValue(values[id], true);
}

} // namespace tarvik
