#pragma once

namespace tarvik {

// A device module that can drive an instance's blocks in place of its
// timer: the audio device, and the slave device that serves the link to an
// outside mixer. The device manager starts and stops it under the
// instance's "psr" lock.
//
// Threads: GUI thread, under "psr" (or from the module's own acquire and
// release on the GUI thread).
class DrivingDevice {
public:
    virtual ~DrivingDevice() = default;
    // Starts driving the instance; true when the device runs.
    virtual bool onPlay() = 0;
    // Stops driving; true when the device was running and has stopped.
    virtual bool onStop() = 0;
    // Whether the device drives the instance now (its stream runs).
    virtual bool isDriving() const = 0;
};

} // namespace tarvik
