/*
 * Steps through a list of numbers, in typed or shuffled order, under next, reset and previous
 * triggers. The sample form goes through step(), called per sample by process() or by
 * processSample() between beginSampleRun() and endSampleRun(); the discrete form has its own loop
 * in processDiscrete(). Parameter changes rebuild values_ and shuffled_ under lock_, while the
 * processing side only tries that lock and otherwise falls back on lastValue_ and lastCount_ or
 * puts out nothing. position_ is shared by both sides and may lie beyond a list, so each use of it
 * as an index is checked first.
 */
#include "modules/param/lists/NodletValueList.h"

#include "model/parameters/Parameter.h"
#include "modules/param/lists/ListShuffler.h"
#include "modules/param/lists/ValueListText.h"
#include "util/threads/MutexLocker.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tarvik {

namespace {

constexpr size_t kValueListReserved = 32;
// No list can have this size, so the first discrete block of the extended form sees a changed
// count and announces it, even when the list is empty and the count is 0.
constexpr size_t kValueListNoCount = std::numeric_limits<size_t>::max();

#ifdef NODLET_DISCRETE
// A discrete trigger: a value of magnitude 1 or more (truncation to an
// integer is not 0); NaN never triggers.
bool discreteListTrigger(double v)
{
    return std::fabs(v) >= 1.0;
}
#endif

} // namespace

NodletValueList::NodletValueList(bool extended, int discrete)
    : ValueListNodlet(Values), extended_(extended), discrete_(discrete)
{
    values_.reserve(kValueListReserved);
#ifndef NODLET_DISCRETE
    discrete_ = 0;
#endif
    // Any nonzero argument becomes 1, because kTypeIds has entries for 0 and 1 only.
    if (discrete_)
        discrete_ = 1;
    lastCount_ = discrete_ ? kValueListNoCount : 0;
    declare(typeIdFor(kTypeIds, std::pair<bool, int>(extended_, discrete_)), "Value List")
        .removeFlags(FlagRandomize)
        .addFlags(discrete_ ? 0 : FlagStepByStep);
    std::vector<std::string> outputs{"Value Output"};
    if (extended_) {
        outputs.push_back("Current Index Output");
        outputs.push_back("Total Elements Output");
        outputs.push_back("Wraparound Trigger Output");
    }
    const std::vector<std::string> inputs{"Input Trigger for next entry", "Input Trigger for reset",
                                          "Input Trigger for previous entry"};
    listPins(discrete_, inputs, outputs);
    textParam(Values, "Values").control(Control::TextArea).visible(true).remote(true);
    boolParam(SavePosition, "Save position").remote(false);
    boolParam(UseShuffled, "Use shuffled version").remote(false);
    boolParam(Shuffle, "Shuffle").control(Control::Button).remote(false).trigger(true).state(false);
    textParam(ShuffledVersion, "Shuffled version").control(Control::TextArea).visible(false).remote(true);
}

// Lists (parameter threads)

std::vector<double> NodletValueList::entriesInOrder()
{
    MutexLocker locker(lock_);
    // The copy is made before locker is destroyed, so the caller gets a consistent list it can
    // read without the lock.
    return current();
}

void NodletValueList::clampPosition()
{
    // Called with lock_ held, after the list has changed. Position 4 in a list cut to three
    // entries goes back to 0, not to the last entry; an empty list gives 0 too.
    if (position_.load(std::memory_order_relaxed) >= values_.size())
        position_.store(0, std::memory_order_relaxed);
}

void NodletValueList::drawShuffle()
{
    // Starts from the typed order each time, not from the previous shuffle. Callers hold lock_,
    // and the shuffler takes its own mutex inside it, so the two must not be taken in the opposite
    // order elsewhere.
    shuffled_ = values_;
    ListShuffler::shuffle(shuffled_);
}

void NodletValueList::parameterChanged(int id, Parameter* p)
{
    ValueListNodlet::parameterChanged(id, p);
    if (id == Values || id == AllParameters) {
        // Parsing and reading the stored text happen before the lock, which keeps the time short
        // in which a block finds it busy.
        std::vector<double> parsed = readValueListText(getParameter(Values)->getStringValue());
        const std::string storedOrder = getParameter(ShuffledVersion)->getStringValue();
        if (id == AllParameters)
            useShuffled_.store(param(UseShuffled).flag(), std::memory_order_relaxed);
        const bool shuffledOn = useShuffled_.load(std::memory_order_relaxed);
        bool publish = false;
        {
            MutexLocker locker(lock_);
            values_ = std::move(parsed);
            if (id == AllParameters) {
                // The stored order comes back with the exact entries; an order
                // that does not fit the list is drawn again.
                if (!readShuffledText(storedOrder, values_, shuffled_) && shuffledOn) {
                    drawShuffle();
                    publish = true;
                }
                if (!shuffledOn)
                    shuffled_.clear();
            } else if (shuffledOn) {
                // An edited list no longer matches the old order, so a new one is drawn at once
                // and its text published after the lock.
                drawShuffle();
                publish = true;
            }
            clampPosition();
        }
        if (publish)
            publishText(ShuffledVersion, writeShuffledText(shuffled_));
        if (id == AllParameters)
            savePosition_.store(param(SavePosition).flag(), std::memory_order_relaxed);
        return;
    }
    if (id == SavePosition) {
        savePosition_.store(param(SavePosition).flag(), std::memory_order_relaxed);
        return;
    }
    if (id == UseShuffled) {
        const bool on = param(UseShuffled).flag();
        std::string text;
        bool publish = false;
        {
            MutexLocker locker(lock_);
            // An order that already exists is kept when the switch goes on. Switching off clears
            // it and leaves text empty, which also empties the stored parameter. The switch itself
            // is stored last, still under the lock, so a block holding the lock sees list and
            // switch in agreement.
            if (on && shuffled_.empty()) {
                drawShuffle();
                text = writeShuffledText(shuffled_);
                publish = true;
            } else if (!on) {
                shuffled_.clear();
                publish = true;
            }
            useShuffled_.store(on, std::memory_order_relaxed);
        }
        // Announced with the lock released. Should the change come back through parameterChanged,
        // "Shuffled version" matches none of its branches, so no further shuffle follows.
        if (publish)
            publishText(ShuffledVersion, text);
        return;
    }
    if (id == Shuffle && useShuffled_.load(std::memory_order_relaxed)) {
        std::string text;
        {
            MutexLocker locker(lock_);
            drawShuffle();
            text = writeShuffledText(shuffled_);
        }
        publishText(ShuffledVersion, text);
    }
}

// Saving

void NodletValueList::preSave()
{
    if (!savePosition_.load(std::memory_order_relaxed))
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%zu", position_.load(std::memory_order_relaxed));
    setProperty("position", text);
}

void NodletValueList::postLoad()
{
    ValueListNodlet::postLoad();
    if (!savePosition_.load(std::memory_order_relaxed) || !hasProperty("position"))
        return;
    const std::string text = getProperty("position");
    // strtoull reports overflow only through errno and does not clear it on success, so an older
    // error would otherwise count against this number.
    errno = 0;
    const unsigned long long read = std::strtoull(text.c_str(), nullptr, 10);
    MutexLocker locker(lock_);
    // The list must already be loaded, as the number is checked against its size: "7" with five
    // entries gives 0. The minus sign is looked for separately because strtoull accepts "-1" and
    // wraps it to a huge value.
    const bool inside = errno == 0 && text.find('-') == std::string::npos && read < values_.size();
    position_.store(inside ? static_cast<size_t>(read) : 0, std::memory_order_relaxed);
}

void NodletValueList::storeCurrentPreset()
{
    // The property is refreshed before the base class stores the preset; recallPreset mirrors this
    // by reading it only after the base class has recalled.
    preSave();
    ValueListNodlet::storeCurrentPreset();
}

void NodletValueList::recallPreset(int32_t index)
{
    ValueListNodlet::recallPreset(index);
    postLoad();
}

void NodletValueList::stop()
{
    ValueListNodlet::stop();
    if (!savePosition_.load(std::memory_order_relaxed))
        position_.store(0, std::memory_order_relaxed);
}

// Processing

NodletValueList::StepOut NodletValueList::step(bool next, bool reset, bool previous)
{
    // Needs lock_ held by the caller. The size test keeps a shuffled order that does not match the
    // typed list from being used; the typed order then plays.
    const std::vector<double>& list =
        useShuffled_.load(std::memory_order_relaxed) && shuffled_.size() == values_.size() ? shuffled_ : values_;
    const size_t c = list.size();
    size_t pos = position_.load(std::memory_order_relaxed);
    StepOut s{pos < c ? list[pos] : 0.0, 0.0};
    // Reset wins over next, and next over previous, so simultaneous triggers make one move. Reset
    // reports a wrap of 1 even from position 0 or with an empty list; next and previous on an
    // empty list give 0 for both.
    if (reset) {
        pos = 0;
        s = {c ? list[0] : 0.0, 1.0};
    } else if (next || previous) {
        if (c == 0) {
            pos = 0;
            s = {0.0, 0.0};
        } else if (next) {
            pos = pos + 1 >= c ? 0 : pos + 1;
            s = {list[pos], pos == 0 ? 1.0 : 0.0};
        } else {
            // With four entries, previous from 2 goes to 1 without a wrap, while from 0, or from a
            // stale 6, it goes to 3 with one.
            const bool wraps = pos == 0 || pos >= c;
            pos = wraps ? c - 1 : pos - 1;
            s = {list[pos], wraps ? 1.0 : 0.0};
        }
    }
    position_.store(pos, std::memory_order_relaxed);
    lastCount_ = c;
    lastValue_ = s.value;
    return s;
}

void NodletValueList::holdOutputs(uint32_t from, uint32_t to)
{
    // Runs without the lock, so it must not touch the lists: it uses only the last value and count
    // kept by step() and the atomic position. The wrap output is 0, as no step takes place.
    const Sample value = static_cast<Sample>(lastValue_);
    const Sample pos = static_cast<Sample>(position_.load(std::memory_order_relaxed));
    const Sample count = static_cast<Sample>(lastCount_ == kValueListNoCount ? 0 : lastCount_);
    for (uint32_t i = from; i < to; ++i) {
        out(ValueOut)[i] = value;
        if (extended_) {
            out(IndexOut)[i] = pos;
            out(CountOut)[i] = count;
            out(WrapOut)[i] = 0;
        }
    }
}

void NodletValueList::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        processDiscrete();
        return;
    }
#endif
    const uint32_t n = blockSize();
    // One try covers the whole block, so the list cannot change between two samples; triggers in a
    // block that finds it busy are not made up for later.
    if (!lock_.tryLock()) {
        holdOutputs(0, n);
        return;
    }
    const Sample* next = in(Next);
    const Sample* reset = in(Reset);
    const Sample* previous = in(Previous);
    for (uint32_t i = 0; i < n; ++i) {
        // There is no edge detection: a trigger input held at 1.0 for three samples moves three
        // entries.
        const StepOut s = step(next[i] == 1.0, reset[i] == 1.0, previous[i] == 1.0);
        out(ValueOut)[i] = static_cast<Sample>(s.value);
        if (extended_) {
            out(IndexOut)[i] = static_cast<Sample>(position_.load(std::memory_order_relaxed));
            out(CountOut)[i] = static_cast<Sample>(lastCount_);
            out(WrapOut)[i] = static_cast<Sample>(s.wrap);
        }
    }
    lock_.unlock();
}

void NodletValueList::beginSampleRun()
{
    // The lock is held from here to endSampleRun, and processSample relies on runLocked_ instead
    // of trying again for each sample. The discrete form never takes it, since the && stops at the
    // first test.
    runLocked_ = !discrete_ && lock_.tryLock();
}

void NodletValueList::processSample()
{
    if (discrete_)
        return;
    if (!runLocked_) {
        stepOut(ValueOut) = static_cast<Sample>(lastValue_);
        if (extended_) {
            stepOut(IndexOut) = static_cast<Sample>(position_.load(std::memory_order_relaxed));
            stepOut(CountOut) = static_cast<Sample>(lastCount_);
            stepOut(WrapOut) = 0;
        }
        return;
    }
    const StepOut s = step(stepIn(Next) == 1.0, stepIn(Reset) == 1.0, stepIn(Previous) == 1.0);
    stepOut(ValueOut) = static_cast<Sample>(s.value);
    if (extended_) {
        stepOut(IndexOut) = static_cast<Sample>(position_.load(std::memory_order_relaxed));
        stepOut(CountOut) = static_cast<Sample>(lastCount_);
        stepOut(WrapOut) = static_cast<Sample>(s.wrap);
    }
}

void NodletValueList::endSampleRun()
{
    // Only a run that got the lock may release it; clearing the flag keeps a second call from
    // unlocking again.
    if (runLocked_)
        lock_.unlock();
    runLocked_ = false;
}

#ifdef NODLET_DISCRETE
void NodletValueList::processDiscrete()
{
    collectDiscreteInputs();
    // A busy lock drops this block's triggers. lastCount_ stays as it was, so a changed count is
    // still announced by a later block.
    if (!lock_.tryLock())
        return;
    const std::vector<double>& list =
        useShuffled_.load(std::memory_order_relaxed) && shuffled_.size() == values_.size() ? shuffled_ : values_;
    const size_t c = list.size();
    auto emit = [this](int pin, uint32_t offset, double value) {
        DiscreteEvent e;
        e.offset = offset;
        e.value = value;
        discreteOutput(pin).push_back(e);
    };
    if (extended_ && c != lastCount_) {
        emit(CountOut, 0, static_cast<double>(c));
        lastCount_ = c;
    }
    auto triggered = [this](const DiscreteEventGroup& g, int pin) {
        // A negative slot means the group has no event for that pin, so it must be ruled out
        // before the slot is used as an index.
        return g.slots[pin] >= 0 && discreteListTrigger(discreteInput(pin)[size_t(g.slots[pin])].value);
    };
    for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
        size_t pos = position_.load(std::memory_order_relaxed);
        // One group makes at most one move, with the same priority as in step(). On an empty list
        // a reset still sends index 0 and the wrap trigger, but no value, while next and previous
        // send nothing.
        if (triggered(g, Reset)) {
            pos = 0;
            if (extended_)
                emit(IndexOut, g.offset, 0.0);
            if (c > 0)
                emit(ValueOut, g.offset, list[0]);
            if (extended_)
                emit(WrapOut, g.offset, 1.0);
        } else if (c > 0 && (triggered(g, Next) || triggered(g, Previous))) {
            bool wrapped;
            if (triggered(g, Next)) {
                wrapped = pos + 1 >= c;
                pos = wrapped ? 0 : pos + 1;
            } else {
                wrapped = pos == 0 || pos >= c;
                pos = wrapped ? c - 1 : pos - 1;
            }
            if (extended_) {
                // Unlike the sample output, which carries 0 between wraps, an event is sent only
                // when one happens: with four entries, next from 3 sends wrap 1, index 0 and then
                // the first entry.
                if (wrapped)
                    emit(WrapOut, g.offset, 1.0);
                emit(IndexOut, g.offset, static_cast<double>(pos));
            }
            emit(ValueOut, g.offset, list[pos]);
        }
        position_.store(pos, std::memory_order_relaxed);
    }
    lock_.unlock();
}
#endif

// OSC

} // namespace tarvik
