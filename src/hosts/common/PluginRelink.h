#pragma once
#include <cstdint>
#include <functional>

namespace tarvik {

class Nodlet;

// Re-makes a plug-in module's links around a rebuild of its pins, after the
// plug-in changed its channels or its latency. The module is switched off
// first: under an edit's hold the walks compiled before it run on, its
// cables included, and a disabled module runs in none of them and hands out
// silence. Its links are unlinked, rebuild runs under the graph lock (a
// block begun before is waited out; NodletContext::lockPinRebuild lets the
// blocks play the rest of the patch meanwhile where the walk can leave the
// module as it stands), and every link is made again to its pin's
// counterpart, of the same signal type and index within the type. The sample outputs are the plug-in's channels
// (channelOutputs: how many, read before and after the rebuild) and, past
// them, its latency pin: the latency pin's links follow it, and a channel
// the plug-in no longer has never lands on it. A link whose channel
// vanished is dropped; the latency pin's, when the pin went, is kept by the
// module (PendingLinks) with the cables the patch named on pins it lacked,
// and each of those is made once its pin is there. The module is switched
// on again as it was. GUI thread.
void relinkAroundRebuild(Nodlet& module, const std::function<void()>& rebuild,
                         const std::function<uint32_t()>& channelOutputs);

} // namespace tarvik
