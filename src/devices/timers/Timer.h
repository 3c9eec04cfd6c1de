#pragma once
#include "model/module/Contextual.h"

namespace tarvik {

class NodletInstance;

// What drives an instance's blocks when no device does: the system timer in
// real time, the offline timer while the instance renders offline. Each
// play/stop record of the device manager owns exactly one. The context is
// the instance the timer drives.
//
// Threads: startTimer, stop, isRunning and destroy on the GUI thread under
// the instance's "psr" lock; the blocks run on the timer's own thread.
class Timer : public virtual Contextual {
public:
    ~Timer() override = default;

    // Starts driving the instance; false when the timer already runs.
    virtual bool startTimer(NodletInstance* instance) = 0;
    // Stops driving; true when the timer ran and no block of it runs any
    // more once this returns.
    virtual bool stop() = 0;
    virtual bool isRunning() = 0;
    // Ends the timer for good; it deletes itself (at once or when its
    // thread has ended). Nothing may use the timer afterwards.
    virtual void destroy() = 0;
};

} // namespace tarvik
