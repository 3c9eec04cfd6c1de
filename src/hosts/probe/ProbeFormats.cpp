/*
 * Finds a format's probe by exact, case-sensitive name in a fixed table; the returned pointer
 * refers to static storage, so callers may keep it and must not free it.
 */
#include "hosts/probe/ProbeFormats.h"

#include "hosts/au/AUFactory.h"
#include "hosts/sdk/SDKProbe.h"
#include "hosts/vst2/VSTProbe.h"
#include "hosts/vst3/VST3Probe.h"

#include <iterator>

namespace tarvik {

namespace {

// One line a format.
const ProbeFormat kFormats[] = {
    {"vst2", &VSTProbe::report},
    {SDKProbe::kFormatName, &SDKProbe::report},
    {AUFactory::kProbeFormat, &AUFactory::reportProbe},
    {"vst3", &VST3Probe::report},
};

} // namespace

const ProbeFormat* findProbeFormat(const std::string& name)
{
    for (const ProbeFormat& f : kFormats)
        if (name == f.name)
            return &f;
    return nullptr;
}

} // namespace tarvik
