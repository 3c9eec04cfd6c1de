#pragma once
#include "model/module/PinMeter.h"
#include "model/module/Sample.h"

#include <cstdint>

namespace tarvik {

// The device modules' meter rule for one channel of one block: peak and
// the signed sample that first reached it; the level halves every 0.1 s
// (decay 0.5^(10 B / rate)); clipped above 1.0001 (the reader clears it);
// the held peak drops to 0 once it is 1 s old. Values past the float range
// are held at the largest float.
//
// Threads: the driving thread while the module is monitored; the monitor
// window reads the record (a display: torn values only show for one tick).
void updateDeviceMeter(PinMeter& meter, const Sample* block, uint32_t frames, double sampleRate);

} // namespace tarvik
