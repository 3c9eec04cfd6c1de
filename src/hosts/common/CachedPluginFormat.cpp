/*
 * Gives a module its default name: display name "Reverb" with n 0 becomes "Reverb_0".
 */
#include "hosts/common/CachedPluginFormat.h"

#include "model/module/Nodlet.h"
#include "model/registry/FactoryEntry.h"

namespace tarvik {

void CachedPluginFormat::nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n)
{
    module.setInstanceName((entry.getDisplayName() + "_" + std::to_string(n)).substr(0, 127));
}

} // namespace tarvik
