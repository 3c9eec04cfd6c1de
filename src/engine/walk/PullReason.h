#pragma once
#include <cstdint>

namespace tarvik {

// Why the compiled walk leaves a module's reads to the pull evaluation
// (NodletRunState::readCable's pull half, which gathers under claims and
// stamp checks). Every fallback of the walk is one of these; nothing else
// pulls but the callers that pull by design (an end's tick, a group's pins,
// the adapters where no walk is compiled for them).
enum class PullReason : uint8_t {
    None,             // the walk gathers the module's inputs itself
    ProducerOffList,  // reads an enabled producer the walk has no entry for (a list built by hand)
    PulledUpstream,   // upstream of worker items, reads a module the pull runs (Plan::pullsUpstream)
    ItemReadsPulled,  // a worker item that reads a module the pull runs: its whole gathering (kPulledItem)
    WorkerPasses,     // a worker-owned module no walk hands out: the pool's passes run it
    DeviceNotGathered,  // a module its driver runs that the walk did not gather for: the driver pulls
};

} // namespace tarvik
