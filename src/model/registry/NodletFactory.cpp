/*
 * Gives factories without devices their neutral answers: null from the three creation calls, and
 * false with both output arguments left unwritten.
 */
#include "model/registry/NodletFactory.h"

namespace tarvik {

Nodlet* NodletFactory::createNamed(NodletContext*, const std::string&, const std::string&)
{
    return nullptr;
}

Nodlet* NodletFactory::createDevice(NodletContext*, const std::string&, const std::string&, int)
{
    return nullptr;
}

bool NodletFactory::getDeviceInfo(const std::string&, int32_t&, int32_t&) const
{
    return false;
}

Nodlet* NodletFactory::createDefault(NodletContext*)
{
    return nullptr;
}

} // namespace tarvik
