/*
 * Gives a worker-owned module its outputsReady condition, keeping an existing one, and deletes it
 * when ownership ends.
 */
#include "model/module/Nodlet.h"

#include "util/Condition.h"

namespace tarvik {

void Nodlet::setThreaded(bool threaded)
{
    workerOwned = threaded;
    if (threaded) {
        if (!outputsReady)
            outputsReady = new Condition("QxnMP");
    } else {
        delete outputsReady;
        outputsReady = nullptr;
    }
}

} // namespace tarvik
