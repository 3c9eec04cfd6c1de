#include "app/ProgramCastTargets.h"

#include "engine/services/CanvasLink.h"
#include "engine/services/PinRebuilder.h"
#include "hosts/PluginHosts.h"
#include "hosts/au/AUFormat.h"
#include "hosts/au/NodletAU.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst3/NodletVST3.h"
#include "util/Log.h"

#include <type_traits>

namespace tarvik {

namespace {

// The module class's name when it implements the interface and the program
// hosts the format that builds it; "" otherwise.
template <class Interface, class Module>
std::string hostedImplementer(const char* module, const char* format)
{
    return std::is_base_of_v<Interface, Module> && findPluginHost(format) ? module : "";
}

// The plug-in hosts that relink themselves, as "NodletVST, NodletVST3".
std::string relinkers()
{
    std::string out;
    for (const std::string& name : {hostedImplementer<IOChangeRelinker, NodletVST>("NodletVST", "vst2"),
                                    hostedImplementer<IOChangeRelinker, NodletVST3>("NodletVST3", "vst3"),
                                    hostedImplementer<IOChangeRelinker, NodletAU>("NodletAU", AUFormat::kProbeFormat)})
        if (!name.empty())
            out += (out.empty() ? "" : ", ") + name;
    return out;
}

} // namespace

std::vector<ProgramCastTargets::Target> ProgramCastTargets::list()
{
    return {
        // The instance without a canvas, and the canvas, relink a module
        // whose pins changed through it.
        {"IOChangeRelinker", relinkers(), ""},
        {"PinRebuilder", "",
         "the modules whose pins change while loaded are plug-in hosts, which relink themselves "
         "(IOChangeRelinker): the canvas asks them when a module does not rebuild its pins"},
    };
}

void ProgramCastTargets::logUnaccounted()
{
    for (const Target& target : list())
        if (!target.accounted())
            Log::error("program cast target %s has no implementation", target.name.c_str());
}

} // namespace tarvik
