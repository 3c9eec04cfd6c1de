/*
 * Default edit steps for a context that runs no blocks beside them: each takes the whole graph
 * lock, and removed modules and cables are deleted at once.
 */
#include "model/context/NodletContext.h"

#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"
#include "util/threads/MutexOLD.h"

namespace tarvik {

void NodletContext::freeRemoved(Nodlet* module)
{
    delete module;
}

bool NodletContext::lockGraphStep(std::initializer_list<Nodlet*> changed)
{
    (void)changed;
    MutexOLD* lock = getGraphLock();
    // On false nothing is held, so the caller must not unlock.
    return lock && lock->lock();
}

bool NodletContext::lockPinRebuild(Nodlet& module, const std::vector<Nodlet*>& readers)
{
    (void)module;
    (void)readers;
    MutexOLD* lock = getGraphLock();
    return lock && lock->lock();
}

void NodletContext::freeRemovedCable(Nodlet& listener, InputConnection* cable)
{
    (void)listener;
    delete cable;
}

} // namespace tarvik
