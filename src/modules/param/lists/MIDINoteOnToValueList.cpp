/*
 * Turns note-ons into parameter values: step() reads the block's MIDI events and trigger samples,
 * moves position_ through values_ and hands the chosen entry to output(), which sets "Modulation".
 * Both process() and, in the plain form, runFromClock() lead to step(). parameterChanged()
 * replaces values_ under lock_, which step() only tries. position_ is atomic, so stop() and a
 * trigger can reset it without that lock.
 */
#include "modules/param/lists/MIDINoteOnToValueList.h"

#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "modules/param/lists/ValueListText.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>
#include <utility>

namespace tarvik {

namespace {

constexpr size_t kNoteOnListReserved = 32;
constexpr double kNoteOnListLargest = 3.4028234663852886e38;

bool isNoteOnStart(const MIDIEvent& e)
{
    // The mask drops the channel: status 0x93 with velocity 64 counts, while 0x93 with velocity 0,
    // which MIDI treats as a note-off, does not.
    return (e.status & 0xF0) == 0x90 && (e.data2 & 0x7F) > 0;
}

} // namespace

MIDINoteOnToValueList::MIDINoteOnToValueList(bool passthrough)
    : ValueListNodlet(Values), driver_(*this, *this, passthrough, 0)
{
    values_.reserve(kNoteOnListReserved);
    declare(typeIdFor(kTypeIds, passthrough), "Note On To Value List").removeFlags(FlagDefault4 | FlagRandomize);
    setChannels(SignalMIDI, 1, passthrough ? 1 : 0);
    setChannels(SignalSample, 1, 0);
    param(Modulation, "Modulation")
        .range(-kNoteOnListLargest, kNoteOnListLargest)
        .userRange(0, 1)
        .defaultUserRange(0, 1)
        .step(0.01)
        .decimals(3)
        .control(Control::None);
    textParam(Values, "Values").control(Control::TextArea).visible(true).remote(true);
}

MIDINoteOnToValueList::~MIDINoteOnToValueList()
{
    // Undoes the attach() of initialize while the members of this object still exist.
    driver_.detach();
}

void MIDINoteOnToValueList::initialize()
{
    driver_.attach();
    moveMIDIInputFirst();
}

void MIDINoteOnToValueList::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDINoteOnToValueList::dspInfoChanged()
{
    driver_.afterSettingsChange();
    moveMIDIInputFirst();
}

void MIDINoteOnToValueList::nameConnectors()
{
    ValueListNodlet::nameConnectors();
    std::vector<PinInfo>& inputs = getConnectors(Inputs);
    // Index 0 is the trigger only in the sample-first order; the name then travels with its record
    // when moveMIDIInputFirst swaps the two.
    if (!inputs.empty())
        inputs[0].name = "Input Trigger for reset";
}

// The builder puts sample pins first; the cables and the body show the MIDI
// input as input 0. The records trade places, each keeping its own cable
// count where it stood (a settings change copies counts by position).
void MIDINoteOnToValueList::moveMIDIInputFirst()
{
    std::vector<PinInfo>& inputs = getConnectors(Inputs);
    // Once the MIDI record stands at 0 this test ends the call, so repeated calls do not swap the
    // pins back.
    if (inputs.size() < 2 || inputs[0].type != SignalSample)
        return;
    std::swap(inputs[0].type, inputs[1].type);
    std::swap(inputs[0].indexInType, inputs[1].indexInType);
    std::swap(inputs[0].name, inputs[1].name);
}

void MIDINoteOnToValueList::parameterChanged(int id, Parameter* p)
{
    ValueListNodlet::parameterChanged(id, p);
    if (id != Values && id != AllParameters)
        return;
    // Parsed before the lock is taken, so a block running meanwhile finds it busy only for the
    // short exchange below.
    std::vector<double> parsed = readValueListText(getParameter(Values)->getStringValue());
    MutexLocker locker(lock_);
    values_ = std::move(parsed);
    if (position_.load(std::memory_order_relaxed) >= values_.size())
        position_.store(0, std::memory_order_relaxed);
}

void MIDINoteOnToValueList::output(double x)
{
    Parameter* p = getParameter(Modulation);
    const double low = p->getUserMin();
    const double high = p->getUserMax();
    // NaN compares false with both bounds, so std::clamp would let it through to the parameter; it
    // becomes the lower bound instead.
    if (x != x)
        x = low;
    setParameterDouble(p, std::clamp(x, low, high));
    fireParameterUpdate(p, true);
}

bool MIDINoteOnToValueList::triggerUpTo(const Sample* trigger, int32_t offset) const
{
    // An offset beyond the block is cut to its last sample: 300 in a block of 256 searches 0..255.
    // A negative one searches nothing and gives false.
    const int32_t last = std::min<int32_t>(offset, static_cast<int32_t>(blockSize()) - 1);
    for (int32_t i = 0; i <= last; ++i)
        if (trigger[i] == 1.0)
            return true;
    return false;
}

void MIDINoteOnToValueList::step()
{
    const Sample* trigger = in(0);  // the only sample pin
    const std::vector<MIDIEvent>& events = getMIDIInputEvents(0);
    // The lock is tried only when there are events. If it is busy, control falls through to the
    // plain trigger check below, so a reset still moves the position although the notes are
    // unused.
    if (!events.empty() && lock_.tryLock()) {
        const size_t c = values_.size();
        for (const MIDIEvent& e : events) {
            if (e.offset >= 0 && triggerUpTo(trigger, e.offset)) {
                position_.store(0, std::memory_order_relaxed);
                if (c > 0)
                    output(values_[0]);
            }
            if (!isNoteOnStart(e))
                continue;
            if (c == 0) {
                position_.store(0, std::memory_order_relaxed);
                output(getParameter(Modulation)->getUserMin());
                continue;
            }
            // Wraps at the end; a position left beyond a shorter list starts over.
            size_t pos = position_.load(std::memory_order_relaxed) + 1;
            if (pos >= c)
                pos = 0;
            // The position moves before the entry is put out: with three entries and position 0,
            // successive note-ons give entries 1, 2, 0.
            position_.store(pos, std::memory_order_relaxed);
            output(values_[pos]);
        }
        lock_.unlock();
        return;
    }
    if (!triggerUpTo(trigger, static_cast<int32_t>(blockSize()) - 1))
        return;
    // The reset needs no lock and holds even if the list is busy; only putting out the first entry
    // depends on the lock.
    position_.store(0, std::memory_order_relaxed);
    if (lock_.tryLock()) {
        if (!values_.empty())
            output(values_[0]);
        lock_.unlock();
    }
}

void MIDINoteOnToValueList::process()
{
    step();
    driver_.processBlock([](const std::vector<MIDIEvent>&) {});
}

void MIDINoteOnToValueList::runFromClock(uint64_t stamp)
{
    // Fenced while a step of an edit changes it beside the blocks (a cable
    // into it): the list keeps its place and "Modulation" its value until
    // the step ends.
    if (driver_.passthrough() || NodletRunState::fencedNow(*this) || getProcessingMode() != ModeProcess)
        return;
    bool cabled = false;
    for (const PinInfo& pin : getConnectors(Inputs))
        cabled = cabled || pin.connections > 0;
    // With nothing connected to either input there is nothing to step on, so the tick ends before
    // gathering.
    if (!cabled)
        return;
    // Must come before step(), which reads the trigger samples and MIDI events of this block.
    gatherInputs(stamp, true);
    step();
}

void MIDINoteOnToValueList::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void MIDINoteOnToValueList::stop()
{
    ValueListNodlet::stop();
    position_.store(0, std::memory_order_relaxed);
}

} // namespace tarvik
