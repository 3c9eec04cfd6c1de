#pragma once
#include "model/events/MIDIEvent.h"
#include "modules/param/stacks/BoundedDeque.h"
#include "modules/param/stacks/StackNodlet.h"

#include <cstddef>

namespace tarvik {

// "MIDI Stack": a push trigger stores every input event of its own sample,
// whole; a pop trigger hands out the front event at the sample of the pop
// (at most one per sample); input events at samples without a push are
// dropped, nothing passes through. Holds kCapacity events; pushes beyond
// are dropped and counted.
//
// Threads: the queue only on the processing thread.
class MIDIStack : public StackNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIStack";
    static constexpr size_t kCapacity = 16384;
    enum Pin { PopIn, PushIn };  // sample pins; the MIDI input is port 0
    enum OutPin { EmptyOut };    // sample pin; the MIDI output is port 0

    MIDIStack();

    void process() override;

    size_t held() const { return queue_.size(); }
    uint64_t droppedPushes() const { return queue_.dropped(); }

private:
    BoundedDeque<MIDIEvent> queue_{kCapacity};
};

} // namespace tarvik
