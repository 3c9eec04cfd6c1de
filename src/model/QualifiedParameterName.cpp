/*
 * Builds a display label for a parameter from its chain of enclosing modules, such as "Outer.Inner
 * [Gain]". A null parameter leaves the text empty, and a parameter without an owner module takes
 * its source's name as the prefix.
 */
#include "model/QualifiedParameterName.h"

#include "model/Nodlet.h"
#include "model/NodletGroupAccess.h"
#include "model/Parameter.h"

#include <vector>

namespace tarvik {

void qualifiedParameterName(const Parameter* parameter, std::string& out)
{
    out.clear();
    if (!parameter)
        return;
    if (const Nodlet* module = parameter->getOwnerModule()) {
        std::vector<const Nodlet*> chain;  // innermost first
        for (const Nodlet* m = module; m; m = NodletGroupAccess::parentOf(m))
            chain.push_back(m);
        // The walk went outwards, so reading backwards puts the outermost name first; unnamed
        // levels add neither name nor dot.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::string& name = (*it)->getName();
            if (name.empty())
                continue;
            out += name;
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
