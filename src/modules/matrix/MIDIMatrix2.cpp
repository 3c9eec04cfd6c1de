/*
 * Copies MIDI events from input ports to the outputs they are routed to and, when a crosspoint is
 * switched off, can end the notes and pedals left held behind it. process() compares each routing
 * entry with previous_, tracks notes and pedal presses while a crosspoint is on, and calls
 * closeCrosspoint() in the first block that finds it off. The switches reach it through atomics
 * set by parameterChanged(). initialize() must run before process(), as it sizes previous_ and
 * monitors_.
 */
#include "modules/matrix/MIDIMatrix2.h"

#include "model/events/EventOverflow.h"
#include "model/module/TypeIdForSize.h"

namespace tarvik {

namespace {

constexpr uint64_t kChannelBits = 0xFFFF;

bool isPedal(const MIDIEvent& e)
{
    // Control change 64 is the sustain pedal. The number is taken modulo 128, so a data byte of
    // 192 matches too.
    return e.kind() == 0xB0 && e.data1 % 128 == 64;
}

} // namespace

MIDIMatrix2::MIDIMatrix2(int32_t n) : Matrix2(n, false)
{
    const std::string id = typeIdForSize(kTypeIds, getSize(), 16, static_cast<unsigned>(getSize()));
    build(id.c_str());
}

MIDIMatrix2::MIDIMatrix2(const char* typeId, int32_t n) : Matrix2(n, false), pedalWithNotes_(false)
{
    build(typeId);
}

void MIDIMatrix2::build(const char* typeId)
{
    declare(typeId, "MIDI Matrix");
    const uint32_t ports = static_cast<uint32_t>(getSize());
    pins(SignalMIDI, ports, ports);
    boolParam(closeNotesId(), "Close MIDI Notes").control(Control::Checkbox).visible(true);
    boolParam(closeSustainId(), "Close Sustain Pedal").control(Control::Checkbox).visible(true);
    pedals_ = std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(crosspointCount()));
    for (int32_t k = 0; k < crosspointCount(); ++k)
        pedals_[static_cast<size_t>(k)].store(0, std::memory_order_relaxed);
}

void MIDIMatrix2::reserveOutputs()
{
    // Every input may reach one output, each with a full list: an output
    // holds what a list downstream can take, and merging drops and counts
    // the rest rather than grow while processing.
    for (int32_t o = 0; o < getSize(); ++o)
        midiOutput(o).reserve(kEventListCapacity);
}

void MIDIMatrix2::initialize()
{
    Matrix2::initialize();
    const size_t count = static_cast<size_t>(crosspointCount());
    previous_.assign(count, 0);
    for (size_t k = 0; k < count; ++k)
        pedals_[k].store(0, std::memory_order_relaxed);
    // Each made in place: a copy would not keep the lists' reserved room.
    monitors_.clear();
    monitors_.reserve(count);
    for (size_t k = 0; k < count; ++k)
        monitors_.emplace_back(16);
    forgetNotes_.store(false, std::memory_order_relaxed);
    reserveOutputs();
}

void MIDIMatrix2::dspInfoChanged()
{
    Matrix2::dspInfoChanged();
    reserveOutputs();
}

void MIDIMatrix2::parameterChanged(int id, Parameter* p)
{
    Matrix2::parameterChanged(id, p);
    if (id == AllParameters) {
        // A change of everything at once (initialisation) closes nothing.
        resyncPrevious_.store(true, std::memory_order_release);
        closeNotes_.store(param(closeNotesId()).flag(), std::memory_order_relaxed);
        closeSustain_.store(param(closeSustainId()).flag(), std::memory_order_relaxed);
    } else if (id == closeNotesId()) {
        const bool on = param(id).flag();
        closeNotes_.store(on, std::memory_order_relaxed);
        // With the switch off no notes are tracked, so the held ones would go stale. The monitors
        // belong to the processing thread, which is therefore asked to forget them.
        if (!on)
            forgetNotes_.store(true, std::memory_order_release);
    } else if (id == closeSustainId()) {
        const bool on = param(id).flag();
        closeSustain_.store(on, std::memory_order_relaxed);
        if (!on)
            for (int32_t k = 0; k < crosspointCount(); ++k)
                pedals_[static_cast<size_t>(k)].fetch_and(~kChannelBits, std::memory_order_relaxed);
    }
}

void MIDIMatrix2::closeCrosspoint(size_t index, std::vector<MIDIEvent>& out, bool notes, bool sustain)
{
    if (notes)
        for (uint8_t c = 0; c < 16; ++c)
            monitors_[index].closeNotesBounded(out, 0, c);
    // Reads and clears the channel bits in one step, even when no release will be sent, so a press
    // is answered at most once and does not linger until the crosspoint is next switched off.
    const uint64_t pedals = pedals_[index].fetch_and(~kChannelBits, std::memory_order_relaxed);
    if (!sustain)
        return;
    for (uint8_t c = 0; c < 16; ++c) {
        if (!(pedals & (uint64_t(1) << c)))
            continue;
        // Bit 2 in the mask, for example, gives a release with status 0xB2.
        MIDIEvent release;
        release.status = static_cast<uint8_t>(0xB0 + c);
        release.data1 = 64;
        pushBounded(out, release);
    }
}

void MIDIMatrix2::process()
{
    const int32_t n = getSize();
    if (forgetNotes_.exchange(false, std::memory_order_acquire))
        for (MIDINoteMonitor& monitor : monitors_)
            monitor.forgetNotes();
    // Once previous_ equals the current routing, a crosspoint that a full load switched off no
    // longer looks newly off, so nothing is closed for it.
    if (resyncPrevious_.exchange(false, std::memory_order_acquire))
        for (int32_t k = 0; k < n * n; ++k)
            previous_[static_cast<size_t>(k)] = routing(k / n, k % n);
    const bool notes = closeNotes_.load(std::memory_order_relaxed);
    const bool sustain = closeSustain_.load(std::memory_order_relaxed);
    // With only "Close MIDI Notes" on, MIDIMatrix2 still records presses, so one made before
    // "Close Sustain Pedal" is switched on can be released later.
    const bool pedals = sustain || (pedalWithNotes_ && notes);
    for (int32_t i = 0; i < n; ++i) {
        const std::vector<MIDIEvent>& events = midiInput(i);
        for (int32_t o = 0; o < n; ++o) {
            const size_t index = static_cast<size_t>(i * n + o);
            const int32_t on = routing(i, o);
            std::vector<MIDIEvent>& out = midiOutput(o);
            if (on) {
                std::atomic<uint64_t>& pedal = pedals_[index];
                for (const MIDIEvent& e : events) {
                    pushBounded(out, e);
                    if (!pedals || !isPedal(e))
                        continue;
                    const uint64_t bit = uint64_t(1) << e.channel();
                    // Bit 6 splits the 7-bit controller value at 64: 63 counts as up, 64 to 127 as
                    // down.
                    if (e.data2 & 0x40)
                        pedal.fetch_or(bit, std::memory_order_relaxed);
                    else
                        pedal.fetch_and(~bit, std::memory_order_relaxed);
                }
                if (notes)
                    for (const MIDIEvent& e : events)
                        monitors_[index].trackEvent(e);
            } else if (previous_[index]) {
                closeCrosspoint(index, out, notes, sustain);
            }
            // Stored in every block, so one switch-off closes once. Switching off and on again
            // between two blocks goes unnoticed here and leaves held notes sounding.
            previous_[index] = on;
        }
    }
}

} // namespace tarvik
