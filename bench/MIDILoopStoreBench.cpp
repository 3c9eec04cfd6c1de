// The MIDI loop buffers' event store on the processing thread: storing one
// event into the middle of a store that already holds N events (the
// overdub case: the index behind it moves), and reading a block's span of
// 256 samples out of it, for N up to a full store.
#include "modules/midi/buffers/MIDIEventStore.h"
#include "modules/midi/buffers/MIDILoopBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace midi_loop_store_bench {

using namespace tarvik;

// N events spread evenly over a timeline of 10 s at 48 kHz.
constexpr uint64_t kTimeline = 480000;

void fill(MIDIEventStore<uint64_t>& store, int64_t n)
{
    MIDIEvent event;
    event.status = 0x90;
    for (int64_t i = 0; i < n; ++i)
        store.store(static_cast<uint64_t>(i) * kTimeline / static_cast<uint64_t>(n), event);
}

void StoreIntoTheMiddle(benchmark::State& state)
{
    // Room for 4096 more than N: the store is filled again (untimed) when
    // they are used up, so it always holds N to N + 4096 events.
    constexpr int64_t kRoom = 4096;
    MIDIEventStore<uint64_t> store(static_cast<size_t>(state.range(0) + kRoom));
    fill(store, state.range(0));
    MIDIEvent event;
    event.status = 0xB0;
    for (auto _ : state) {
        if (store.full()) {
            state.PauseTiming();
            store.clear();
            fill(store, state.range(0));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(store.store(kTimeline / 2 + 1, event));
    }
}
BENCHMARK(StoreIntoTheMiddle)->Arg(1024)->Arg(16384)->Arg(61440);

void ReadABlockSpan(benchmark::State& state)
{
    MIDIEventStore<uint64_t> store(MIDILoopBuffer::kStoreCapacity);
    fill(store, state.range(0));
    uint64_t from = 0;
    for (auto _ : state) {
        int found = 0;
        store.forRange(from, from + 256, [&](uint64_t, const MIDIEvent&) { ++found; });
        benchmark::DoNotOptimize(found);
        from = (from + 256) % kTimeline;
    }
}
BENCHMARK(ReadABlockSpan)->Arg(1024)->Arg(16384)->Arg(65536);

} // namespace midi_loop_store_bench
