/*
 * Turns each block into a span of quarter notes and plays or records that span through the base
 * class. process gets the block's start from enterBlock, which also takes the buffer lock, works
 * out the span from the sync source's tempo and hands it to runBlock, whose result is the next
 * block's position. A return after a successful enterBlock has to release the lock first.
 */
#include "modules/midi/buffers/MIDISyncedBuffer.h"

#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"

#include <algorithm>

namespace tarvik {

MIDISyncedBuffer::MIDISyncedBuffer() : MIDILoopBuffer("NMSB", File)
{
    declare(kTypeId, "MIDI Synced Buffer").addFlags(FlagSyncable);
    pins(SignalMIDI, 1, 1);
    declareLoopParams(8, "quarternotes", 100);
    onChange({BufferLength, LoopIn, LoopOut}, [this] { recomputeLoop(); });
    declareFileParams();
}

void MIDISyncedBuffer::start()
{
    MIDILoopBuffer::start();
    playPosition_ = loopStart();
}

void MIDISyncedBuffer::recomputeLoop()
{
    // Both loop points are percentages of the length and may come in either order: length 8 with
    // points 75 and 25 gives a loop from 2 to 6.
    const double length = param(BufferLength).value();
    const double in = param(LoopIn).value(), out = param(LoopOut).value();
    loopStart_.store(0.01 * length * std::min(in, out), std::memory_order_relaxed);
    loopEnd_.store(0.01 * length * std::max(in, out), std::memory_order_relaxed);
}

void MIDISyncedBuffer::process()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    LoopSpan<double> loop;
    if (!enterBlock<double>(out, loopStart(), loopEnd(), playPosition_, loop))
        return;
    const double start = loop.start, end = loop.end;
    double a = loop.from;
    const double seconds = dsp().bufferDuration;
    double q = seconds * 2.0;
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
    if (info) {
        if (info->playing == 0) {
            if (wasRunning_)
                closeHeldNotes(out, 0);
            bufferLock_.unlock();
            wasRunning_ = false;
            return;
        }
        q = seconds / 60.0 * info->tempo;
    }
    q = std::max(q, 0.0);
    const double g = q / static_cast<double>(std::max<uint32_t>(blockSize(), 1));
    // After a stop, the position that enterBlock chose is dropped in favour of the loop start.
    if (!wasRunning_)
        a = playPosition_ = start;
    playPosition_ = runBlock<double>(store_, a, a + q, start, end, g);
    bufferLock_.unlock();
    wasRunning_ = true;
}

void MIDISyncedBuffer::copyForExport(SMFWriter::EventList& out) const
{
    store_.forEach([&](double position, const MIDIEvent& event) { out.emplace(position, event); });
}

} // namespace tarvik
