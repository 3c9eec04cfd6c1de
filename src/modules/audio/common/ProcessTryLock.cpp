/*
 * Takes a module's mutex without a blocking lock call: the constructor tries once and records the
 * result for the destructor, while acquirePolitely polls and leaves the unlock to its caller.
 */
#include "modules/audio/common/ProcessTryLock.h"

#include "model/module/Nodlet.h"
#include "platform/hosttime/PHostTime.h"
#include "util/threads/MutexOLD.h"

namespace tarvik {

ProcessTryLock::ProcessTryLock(MutexOLD& mutex, Nodlet& module) : mutex_(mutex), locked_(mutex.tryLock())
{
    if (!locked_)
        module.clearTypedBuffers(Nodlet::Outputs, SignalSample);
}

ProcessTryLock::~ProcessTryLock()
{
    if (locked_)
        mutex_.unlock();
}

bool ProcessTryLock::acquirePolitely(MutexOLD& mutex)
{
    // Tested before the loop, whose only way out is a successful tryLock.
    if (!mutex.isValid())
        return false;
    while (!mutex.tryLock())
        PmilliSleep(10);
    return true;
}

} // namespace tarvik
