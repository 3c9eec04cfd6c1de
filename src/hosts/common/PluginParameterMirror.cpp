/*
 * Pushes parameter changes onto two queues and returns whether each push succeeded.
 */
#include "hosts/common/PluginParameterMirror.h"

namespace tarvik {

PluginParameterMirror::PluginParameterMirror(size_t capacity) : toPlugin_(capacity), fromPlugin_(capacity) {}

bool PluginParameterMirror::queueForPlugin(int32_t index, float value)
{
    std::lock_guard<std::mutex> guard(toProducers_);
    return toPlugin_.push(Change{index, value});
}

// Takes no lock: the processing thread is the only producer here.
bool PluginParameterMirror::queueFromPlugin(int32_t id)
{
    return fromPlugin_.push(id);
}

} // namespace tarvik
