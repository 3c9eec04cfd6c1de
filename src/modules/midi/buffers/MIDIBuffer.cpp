/*
 * Turns the buffer length and loop percentages into sample positions, then runs each block over
 * that stretch of the timeline. Parameter handlers and rate changes store the positions in relaxed
 * atomics, which process() reads as a block begins. The play position carries over from one block
 * to the next, and start() puts it back on the loop start.
 */
#include "modules/midi/buffers/MIDIBuffer.h"

#include "model/context/DSPInfo.h"
#include "util/ConvertClamped.h"

#include <algorithm>

namespace tarvik {

MIDIBuffer::MIDIBuffer() : MIDILoopBuffer("NMB", File)
{
    declare(kTypeId, "MIDI Buffer");
    pins(SignalMIDI, 1, 1);
    declareLoopParams(2000, "ms", 10000);
    onChange({BufferLength, LoopIn, LoopOut}, [this] { recomputeLoop(); });
    param(Speed, "Speed").range(0.001, 32).value(1).step(0.001).unit("x").decimals(3)
        .onChange([this] {
            speed_.store(std::max(param(Speed).value(), 0.001), std::memory_order_relaxed);
        });
    declareFileParams();
}

void MIDIBuffer::dspInfoChanged()
{
    MIDILoopBuffer::dspInfoChanged();
    recomputeLoop();
}

void MIDIBuffer::start()
{
    MIDILoopBuffer::start();
    playPosition_ = loopStart();
}

// Without DSP info the rate counts as 0, so all three positions become 0. At 48000 Hz, 2000 ms
// gives 96000 samples; Loop In 75 and Loop Out 25 give 72000 and 24000, stored as start 24000 and
// end 72000.
void MIDIBuffer::recomputeLoop()
{
    const uint64_t rate = getDSPInfo() ? dsp().intSampleRate : 0;
    const auto ms = static_cast<uint64_t>(std::max(param(BufferLength).integer(), 0));
    const uint64_t samples = ms * rate / 1000;
    const auto in = saturated<int32_t>(0.01 * param(LoopIn).value() * static_cast<double>(samples));
    const auto out = saturated<int32_t>(0.01 * param(LoopOut).value() * static_cast<double>(samples));
    const auto a = static_cast<uint64_t>(std::max(in, 0));
    const auto b = static_cast<uint64_t>(std::max(out, 0));
    capacity_.store(samples, std::memory_order_relaxed);
    loopStart_.store(std::min(a, b), std::memory_order_relaxed);
    loopEnd_.store(std::max(a, b), std::memory_order_relaxed);
}

void MIDIBuffer::process()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    LoopSpan<uint64_t> loop;
    if (!enterBlock<uint64_t>(out, loopStart(), loopEnd(), playPosition_, loop))
        return;
    const double speed = speed_.load(std::memory_order_relaxed);
    // At Speed 0.5 a block of 512 samples covers 256 samples of the timeline.
    const auto n = saturated<int32_t>(static_cast<double>(blockSize()) * speed);
    const uint64_t a = loop.from;
    playPosition_ = runBlock<uint64_t>(store_, a, a + static_cast<uint64_t>(std::max(n, 0)), loop.start, loop.end,
                                       speed);
    // Reached only after enterBlock returned true; the early return above leaves without
    // unlocking.
    bufferLock_.unlock();
}

void MIDIBuffer::copyForExport(SMFWriter::EventList& out) const
{
    // The fallback rate keeps the division below from dividing by zero.
    const double rate = getDSPInfo() && dsp().intSampleRate ? dsp().intSampleRate : 44100.0;
    store_.forEach([&](uint64_t position, const MIDIEvent& event) {
        out.emplace(static_cast<double>(position) * 2.0 / rate, event);
    });
}

} // namespace tarvik
