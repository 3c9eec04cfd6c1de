/*
 * Collects key transitions from the GUI thread in one slot per key and writes them out as samples
 * in the next block that gets the lock. held_ filters repeats, while pending_ keeps only the
 * latest transition.
 */
#include "modules/param/keys/KeyStroke.h"

#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

KeyStroke::KeyStroke()
{
    declare(kTypeId, "Key Stroke").removeFlags(FlagRandomize | FlagPresets);
    pins(SignalSample, std::vector<std::string>{},
         std::vector<std::string>{"Key Number", "Key Down Trigger", "Key Up Trigger"});
}

void KeyStroke::onKey(int keyCode, bool pressed)
{
    const int k = keyNumberOf(keyCode);
    MutexLocker locker(lock_);
    if (pressed) {
        if (held_[k])
            return;
        pending_[k] = Pressed;
        held_[k] = true;
        return;
    }
    held_[k] = false;
    // Overwrites a press not yet put out: a key tapped between two blocks yields only its release.
    pending_[k] = Released;
}

void KeyStroke::process()
{
    const uint32_t n = blockSize();
    Sample* number = out(KeyNumber);
    Sample* down = out(KeyDown);
    Sample* up = out(KeyUp);
    std::fill(number, number + n, Sample(0));
    std::fill(down, down + n, Sample(0));
    std::fill(up, up + n, Sample(0));
    if (!lock_.tryLock())
        return;
    uint32_t i = 0;
    // With key 10 pressed and key 40 released, sample 0 carries 10 with down at 1.0 and sample 1
    // carries 40 with up at 1.0. A slot is cleared only once written, so the rest waits.
    for (int k = 0; k < kKeyCount && i < n; ++k) {
        if (pending_[k] == NoTransition)
            continue;
        number[i] = static_cast<Sample>(k);
        down[i] = pending_[k] == Pressed ? 1.0 : 0.0;
        up[i] = pending_[k] == Released ? 1.0 : 0.0;
        pending_[k] = NoTransition;
        ++i;
    }
    lock_.unlock();
}

} // namespace tarvik
