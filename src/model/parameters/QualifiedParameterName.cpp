/*
 * Builds the text by climbing from the module to the top group and then writing the collected
 * names in reverse order.
 */
#include "model/parameters/QualifiedParameterName.h"

#include "model/module/Nodlet.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/parameters/Parameter.h"

#include <vector>

namespace tarvik {

void qualifiedParameterName(const Parameter* parameter, std::string& out)
{
    // Done before the null test, so a null parameter gives an empty text.
    out.clear();
    if (!parameter)
        return;
    if (const Nodlet* module = parameter->getOwnerModule()) {
        std::vector<const Nodlet*> chain;  // innermost first
        for (const Nodlet* m = module; m; m = NodletGroupAccess::parentOf(m))
            chain.push_back(m);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::string& name = (*it)->getName();
            if (name.empty())
                continue;
            out += name;
            // Tests for the module, not for the last name written: under "Main", a module without
            // a name gives "Main. [Gain]".
            if (*it != module)
                out += '.';
        }
    } else if (const ParameterSource* owner = parameter->getOwner()) {
        out = owner->getName();
    }
    out += " [";
    out += parameter->getName();
    out += ']';
}

} // namespace tarvik
