/*
 * Carries log messages from the audio thread to the main thread through one slot per kind. Raising
 * stores two numbers and then bumps a counter; flushing takes each counter and writes a single
 * line for a slot that was raised.
 */
#include "rewire-device/RealtimeNotes.h"

#include "util/Log.h"

namespace tarvik {
inline namespace rwdev {

void RealtimeNotes::note(Kind kind, int64_t a, int64_t b)
{
    // The kind indexes the slots directly, so Count itself must not be passed.
    Slot& s = slots_[kind];
    s.a.store(a, std::memory_order_relaxed);
    s.b.store(b, std::memory_order_relaxed);
    // Release: the numbers are seen with the raise.
    s.raised.fetch_add(1, std::memory_order_release);
}

void RealtimeNotes::flush()
{
    for (int32_t k = 0; k < Count; ++k) {
        Slot& s = slots_[k];
        // Reading and zeroing in one step loses no raise: one that arrives later counts for the
        // next flush. Acquire pairs with the release in note(), making the stored numbers visible.
        const uint32_t times = s.raised.exchange(0, std::memory_order_acquire);
        if (times == 0)
            continue;
        const long long a = s.a.load(std::memory_order_relaxed);
        const long long b = s.b.load(std::memory_order_relaxed);
        switch (Kind(k)) {
        case BailOut:
            Log::info("NodletDevice bailing out and switching to adapter : %lld vs. %lld", a, b);
            break;
        case SwitchBuffSize:
            Log::info("NodletDevice switching buffSizeClient to : %lld", a);
            break;
        case NoSharedBlock:
            Log::error("what the heck am i doing here?!?!?");
            break;
        case TooManyMidiIn:
            Log::error("NodletDevice::slaveCallback() midiIn.size() > SLAVE_MAX_MIDI_EVENTS WHAAAAT?");
            break;
        case ExchangeFailed:
            Log::error("OUCH bad return from host call detaching!!!!");
            break;
        case HostSyncFailed:
            // Three raises since the last flush give one line ending in "(3 times)", with the
            // latest code.
            Log::error("Nodlet ReWire Device SyncInfo invalid, code:%lld (%u times)", a, times);
            break;
        case AdapterSyncFailed:
            Log::error("SlaveAdapter SyncInfo invalid, code:%lld (%u times)", a, times);
            break;
        case FirstAudio:
            Log::info("first audio call, notify host of available targets");
            break;
        case NoMoreTargets:
            Log::info("first audio call2, notify host of no more targets");
            break;
        case LastAudio:
            Log::info("last audio call, notify host of no more targets");
            break;
        case Count:
            break;
        }
    }
}

} // namespace rwdev
} // namespace tarvik
