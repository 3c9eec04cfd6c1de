// Streams of MIDI, parameter changes, signal values and transport changes
// through the timed MIDI modules (delays, quantizer, arpeggiators, echo,
// key switch, matrix sequencers, particle arpeggiator).
// Input: a byte picking the module and one for its settings, then blocks
// as the tests' driver reads them (tests/modules/midi/timed/
// TimedModuleDriver.h). Every block must end and place its messages within
// the block.
#include "FuzzSupport.h"
#include "modules/midi/timed/TimedModuleDriver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik;
    if (size < 2)
        return 0;
    const auto& types = test::timedModuleTypes();
    const test::TimedModuleType& type = types[data[0] % types.size()];
    const int32_t rate = data[1] & 1 ? 48000 : 44100;
    const int32_t block = data[1] & 2 ? 64 : 256;
    test::ByteStream stream(data + 2, size - 2);
    test::DrivenModule driven(type.make(), rate, block);
    // Blocks past the input let pending messages and echoes play out.
    for (int tail = 0; !stream.done() || tail < 64; tail += stream.done() ? 1 : 0) {
        const std::vector<MIDIEvent>& out = driven.block(stream);
        for (const MIDIEvent& e : out)
            NODLET_FUZZ_CHECK(e.offset >= 0 && e.offset < int32_t(driven.blockSize()));
        NODLET_FUZZ_CHECK(out.size() <= 8192);
    }
    return 0;
}
