/*
 * Looks up values of a text list by an index signal, in the written order or a shuffled one.
 * parameterChanged parses the text and replaces the lists under lock_; the processing methods only
 * try that lock, so they do not wait for an edit. lookupList picks the order for both forms. In
 * step-by-step running the lock is held from beginSampleRun to endSampleRun, with processSample in
 * between.
 */
#include "modules/param/lists/IndexedValueList.h"

#include "model/parameters/Parameter.h"
#include "modules/param/lists/ListShuffler.h"
#include "modules/param/SignalIndex.h"
#include "modules/param/lists/ValueListText.h"
#include "util/threads/MutexLocker.h"

namespace tarvik {

namespace {
constexpr size_t kIndexedListReserved = 32;
} // namespace

IndexedValueList::IndexedValueList(int discrete) : ValueListNodlet(Values), discrete_(discrete ? 1 : 0)
{
#ifndef NODLET_DISCRETE
    discrete_ = 0;
#endif
    values_.reserve(kIndexedListReserved);
    declare(typeIdFor(kTypeIds, discrete_), "Indexed Value List")
        .removeFlags(FlagRandomize)
        .addFlags(discrete_ ? 0 : FlagStepByStep);
    const std::vector<std::string> inputs{"Index [0, Number of values -1 ]"};
    const std::vector<std::string> outputs{"Value Output", "Number of Values"};
    listPins(discrete_, inputs, outputs);
    textParam(Values, "Values").control(Control::TextArea).visible(true).remote(true);
    boolParam(UseShuffled, "Use shuffled version").remote(false);
    boolParam(Shuffle, "Shuffle").control(Control::Button).remote(false).trigger(true).state(false);
    textParam(ShuffledVersion, "Shuffled version").control(Control::TextArea).visible(false).remote(true);
}

void IndexedValueList::parameterChanged(int id, Parameter* p)
{
    ValueListNodlet::parameterChanged(id, p);
    std::string text;
    bool publish = false;
    if (id == Values || id == AllParameters) {
        // Parsed before the lock is taken, to keep the time short in which processing finds it
        // busy.
        std::vector<double> parsed = readValueListText(getParameter(Values)->getStringValue());
        const std::string storedOrder = getParameter(ShuffledVersion)->getStringValue();
        if (id == AllParameters)
            useShuffled_.store(param(UseShuffled).flag(), std::memory_order_relaxed);
        const bool shuffledOn = useShuffled_.load(std::memory_order_relaxed);
        MutexLocker locker(lock_);
        values_ = std::move(parsed);
        // Index -1 and value 0.0 belong together, as an index outside the list gives 0.0. The next
        // valid index therefore reads the new list.
        lastIndex_ = -1;
        lastValue_ = 0.0;
        count_ = 0.0;
        countChanged_.store(true, std::memory_order_relaxed);
        // A stored order is considered only when all parameters change at once. An edit of
        // "Values" alone skips it and shuffles afresh.
        const bool kept = id == AllParameters && readShuffledText(storedOrder, values_, shuffled_);
        if (!shuffledOn) {
            shuffled_.clear();
        } else if (!kept) {
            shuffled_ = values_;
            ListShuffler::shuffle(shuffled_);
            text = writeShuffledText(shuffled_);
            publish = true;
        }
    } else if (id == UseShuffled) {
        const bool on = param(UseShuffled).flag();
        useShuffled_.store(on, std::memory_order_relaxed);
        MutexLocker locker(lock_);
        if (!on) {
            shuffled_.clear();
            publish = true;
        } else if (shuffled_.empty()) {
            shuffled_ = values_;
            ListShuffler::shuffle(shuffled_);
            text = writeShuffledText(shuffled_);
            publish = true;
        }
    } else if (id == Shuffle && useShuffled_.load(std::memory_order_relaxed)) {
        MutexLocker locker(lock_);
        shuffled_ = values_;
        ListShuffler::shuffle(shuffled_);
        text = writeShuffledText(shuffled_);
        publish = true;
    }
    // Published after the branches have let go of the lock, so nothing called from here runs while
    // holding it.
    if (publish)
        publishText(ShuffledVersion, text);
}

const std::vector<double>& IndexedValueList::lookupList() const
{
    // The caller must hold lock_, as the result refers to a member. The size test falls back to
    // the written order when the shuffled list does not match it in length.
    return useShuffled_.load(std::memory_order_relaxed) && shuffled_.size() == values_.size() ? shuffled_ : values_;
}

// For the list 5, 7, 9, index 1 gives 7 and index 3 gives 0.0. An index equal to the one before is
// answered from the stored value without touching the list.
double IndexedValueList::lookup(double index)
{
    const int64_t i = indexFromSignal(index);
    if (i == lastIndex_)
        return lastValue_;
    const std::vector<double>& list = lookupList();
    lastIndex_ = i;
    lastValue_ = i >= 0 && i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)] : 0.0;
    return lastValue_;
}

void IndexedValueList::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        processDiscrete();
        return;
    }
#endif
    if (!lock_.tryLock())
        return;
    count_ = static_cast<double>(values_.size());
    const Sample c = static_cast<Sample>(count_);
    const Sample* index = in(Index);
    Sample* value = out(ValueOut);
    Sample* count = out(CountOut);
    const uint32_t n = blockSize();
    for (uint32_t k = 0; k < n; ++k) {
        value[k] = static_cast<Sample>(lookup(index[k]));
        count[k] = c;
    }
    lock_.unlock();
}

void IndexedValueList::beginSampleRun()
{
    // One attempt decides for the whole run, so the list cannot change between its samples. The
    // discrete form does not take the lock at all.
    runLocked_ = !discrete_ && lock_.tryLock();
}

void IndexedValueList::processSample()
{
    if (discrete_)
        return;
    // Without the lock the list may be changing, so the last value found is repeated and the count
    // stays as it was.
    if (runLocked_) {
        count_ = static_cast<double>(values_.size());
        stepOut(ValueOut) = static_cast<Sample>(lookup(stepIn(Index)));
    } else {
        stepOut(ValueOut) = static_cast<Sample>(lastValue_);
    }
    stepOut(CountOut) = static_cast<Sample>(count_);
}

void IndexedValueList::endSampleRun()
{
    if (runLocked_)
        lock_.unlock();
    // Cleared so that a further call does not unlock a lock that is no longer held.
    runLocked_ = false;
}

#ifdef NODLET_DISCRETE
void IndexedValueList::processDiscrete()
{
    if (!lock_.tryLock())
        return;
    const std::vector<double>& list = lookupList();
    // The flag is taken only once the lock is held, so a block that finds it busy leaves the new
    // count to be sent later.
    if (countChanged_.exchange(false, std::memory_order_relaxed)) {
        DiscreteEvent e;
        e.value = static_cast<double>(values_.size());
        discreteOutput(CountOut).push_back(e);
    }
    for (const DiscreteEvent& in : discreteInput(Index)) {
        if (in.kind != 0)
            continue;
        const int64_t i = indexFromSignal(in.value);
        // An index outside the list sends nothing here, where the sample form puts out 0.0: with
        // three values, index 5 leaves the receiver at its last value.
        if (i < 0 || i >= static_cast<int64_t>(list.size()))
            continue;
        DiscreteEvent e;
        // The answer keeps the offset of its index event, so it falls on the same sample.
        e.offset = in.offset;
        e.value = list[static_cast<size_t>(i)];
        discreteOutput(ValueOut).push_back(e);
    }
    lock_.unlock();
}
#endif

} // namespace tarvik
