#include "engine/workers/BlockBarrier.h"

#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

namespace {

// Run times are measured in one block of this many (two clock reads per
// item), enough to follow a patch whose load moves.
constexpr uint64_t kMeasureEvery = 4;
// A move must shorten the longest thread's share by this fraction (in
// 1/64) to be worth moving an item's data to another core.
constexpr uint64_t kMoveGain = 8;
// A helper that spins starts its list within a microsecond of the block's
// start: a list not started after this is late, and so is an item not
// claimed this long (and an eighth more) after its list's earlier items
// should have ended.
constexpr uint64_t kTakeOverNanos = 2000;
// What handing a list to a helper costs the block, at the least: the wake,
// the claim and the completion each move a cache line between cores.
constexpr uint64_t kHandOffNanos = 1500;
constexpr uint64_t kNever = ~uint64_t(0);

// The first count items (a mask).
uint64_t itemsMask(uint32_t count)
{
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

} // namespace

BlockBarrier::BlockBarrier() = default;

void BlockBarrier::relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

uint64_t BlockBarrier::now()
{
    return PHostTimeNanos();
}

void BlockBarrier::setHelperCount(uint32_t n)
{
    threads_.store(std::min(n + 1, kMaxThreads), std::memory_order_relaxed);
}

void BlockBarrier::begin(uint32_t count, Work work, void* const* items, uint64_t stamp)
{
    if (count > kMaxItems)
        count = kMaxItems;
    // Odd while the block is written: a worker that claimed a list of an
    // earlier block and reads this block's data sees the change when it
    // re-checks, and drops the item.
    const uint64_t epoch = published_.load(std::memory_order_relaxed) + 2;
    published_.store(epoch - 1, std::memory_order_relaxed);
    const uint64_t time = now();
    const uint64_t last = lastBegin_.load(std::memory_order_relaxed);
    interval_.store(last && time > last ? time - last : 0, std::memory_order_relaxed);
    lastBegin_.store(time, std::memory_order_relaxed);
    // Everything a worker reads of the block is stored with release from
    // here on and loaded with acquire (runItem): a worker that reads any of
    // it sees the odd mark too.
    bool changed = count != count_.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        if (items_[i].item.load(std::memory_order_relaxed) != items[i]) {
            items_[i].item.store(items[i], std::memory_order_release);
            changed = true;
        }
    }
    if (changed)
        count_.store(count, std::memory_order_relaxed);
    if (work_.load(std::memory_order_relaxed) != work)
        work_.store(work, std::memory_order_release);
    stamp_.store(stamp, std::memory_order_release);
    view_.store(HandoverMutex::blockView(), std::memory_order_release);
    driverItems_ = items;
    if (changed) {
        // Other items: spread evenly until their run times are known, then
        // balanced soon after.
        for (uint32_t i = 0; i < count; ++i)
            items_[i].cost.store(0, std::memory_order_relaxed);
        balance(count, true);
        sinceBalance_ = kBalanceEvery - 2 * kMeasureEvery;
    } else if (++sinceBalance_ >= kBalanceEvery) {
        sinceBalance_ = 0;
        followTakers(count);
        balance(count, false);
    } else if (taken_.load(std::memory_order_relaxed) && followTakers(count)) {
        balance(count, false, true);
    }
    published_.store(epoch, std::memory_order_release);
    wokeSleepers_ = false;
    if (!helpersHaveWork_)
        return;
    wake_.fetch_add(1, std::memory_order_seq_cst);
    wokeSleepers_ = sleepers_.load(std::memory_order_seq_cst) > 0;
    if (wokeSleepers_)
        wake_.notify_all();
}

uint32_t BlockBarrier::spinFor(uint32_t seen, uint64_t nanos) const
{
    const uint64_t until = now() + nanos;
    for (uint32_t spins = 1;; ++spins) {
        const uint32_t value = wake_.load(std::memory_order_acquire);
        if (value != seen || ((spins & 255) == 0 && now() >= until))
            return value;
        relax();
    }
}

void BlockBarrier::poke()
{
    wake_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0)
        wake_.notify_all();
}

bool BlockBarrier::followTakers(uint32_t count)
{
    if (!taken_.exchange(false, std::memory_order_relaxed))
        return false;
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    uint64_t load[kMaxThreads] = {};
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t owner = items_[i].owner.load(std::memory_order_relaxed); owner < threads)
            load[owner] += items_[i].cost.load(std::memory_order_relaxed);
    // An item moves only where the taker's list stays no longer than its
    // owner's was: with every thread busy to the end, two threads would
    // otherwise hand it back and forth each block.
    bool moved = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t taker = items_[i].taker.exchange(kMaxThreads, std::memory_order_relaxed);
        const uint32_t owner = items_[i].owner.load(std::memory_order_relaxed);
        const uint64_t cost = items_[i].cost.load(std::memory_order_relaxed);
        if (taker < threads && owner < threads && taker != owner && load[taker] + cost <= load[owner]) {
            items_[i].owner.store(taker, std::memory_order_relaxed);
            load[taker] += cost;
            load[owner] -= cost;
            moved = true;
        }
    }
    return moved;
}

void BlockBarrier::balance(uint32_t count, bool force, bool keep)
{
    // Once every item's cost is known, a helper starts with the hand-off's
    // cost: items too short to be worth it stay with the driver (and
    // helpers with nothing to do are not woken). Until then one nanosecond
    // per item spreads them evenly.
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    uint8_t order[kMaxItems];
    uint64_t cost[kMaxItems];
    bool measured = true;
    for (uint32_t i = 0; i < count; ++i) {
        order[i] = static_cast<uint8_t>(i);
        const uint64_t c = items_[i].cost.load(std::memory_order_relaxed);
        measured = measured && c > 0;
        cost[i] = c + 1;
        force = force || items_[i].owner.load(std::memory_order_relaxed) >= threads;
    }
    const uint64_t handOff = measured ? kHandOffNanos : 0;
    // Insertion sort: stable, in place, no allocation.
    for (uint32_t k = 1; k < count; ++k) {
        const uint8_t i = order[k];
        uint32_t j = k;
        for (; j > 0 && cost[order[j - 1]] < cost[i]; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    if (force || (measured && !assignedByCost_)) {
        assignLongestFirst(count, order, cost, handOff);
        assignedByCost_ = measured;
    } else if (!keep) {
        moveFromLongest(count, cost, handOff);
    }
    writeLists(count, order, cost, measured);
}

void BlockBarrier::assignLongestFirst(uint32_t count, const uint8_t* order, const uint64_t* cost, uint64_t handOff)
{
    // Longest first, each to the thread that would finish it first.
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    uint64_t load[kMaxThreads] = {};
    for (uint32_t t = 1; t < threads; ++t)
        load[t] = handOff;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t i = order[k];
        const uint32_t least = static_cast<uint32_t>(std::min_element(load, load + threads) - load);
        items_[i].owner.store(least, std::memory_order_relaxed);
        load[least] += cost[i];
    }
}

void BlockBarrier::moveFromLongest(uint32_t count, const uint64_t* cost, uint64_t handOff)
{
    // One item at a time off the longest list, to the list that ends it
    // first, while a move shortens the longest list by kMoveGain: an item
    // moved runs its next block on a core without its data, and what it
    // measures differs from core to core, so lists of near-equal items
    // (and a measure's noise) never move anything.
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    uint64_t load[kMaxThreads] = {};
    uint32_t owner[kMaxItems];
    for (uint32_t t = 1; t < threads; ++t)
        load[t] = handOff;
    for (uint32_t i = 0; i < count; ++i) {
        owner[i] = items_[i].owner.load(std::memory_order_relaxed);
        load[owner[i]] += cost[i];
    }
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t longest = static_cast<uint32_t>(std::max_element(load, load + threads) - load);
        uint64_t others = 0;
        for (uint32_t t = 0; t < threads; ++t)
            if (t != longest)
                others = std::max(others, load[t]);
        uint32_t item = kMaxItems;
        uint32_t to = 0;
        uint64_t best = load[longest];
        for (uint32_t i = 0; i < count; ++i) {
            if (owner[i] != longest)
                continue;
            for (uint32_t t = 0; t < threads; ++t) {
                const uint64_t span = std::max({others, load[longest] - cost[i], load[t] + cost[i]});
                if (t != longest && span < best) {
                    best = span;
                    item = i;
                    to = t;
                }
            }
        }
        if (item == kMaxItems || best * 64 > load[longest] * (64 - kMoveGain))
            break;
        owner[item] = to;
        load[longest] -= cost[item];
        load[to] += cost[item];
        items_[item].owner.store(to, std::memory_order_relaxed);
    }
}

void BlockBarrier::writeLists(uint32_t count, const uint8_t* order, const uint64_t* cost, bool measured)
{
    // The lists, each in the order of the costs, with when each item is due.
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    uint32_t next = 0;
    for (uint32_t t = 0; t < kMaxThreads; ++t) {
        const uint32_t first = next;
        uint64_t due = 0;
        if (t < threads)
            for (uint32_t k = 0; k < count; ++k) {
                ItemSlot& item = items_[order[k]];
                if (item.owner.load(std::memory_order_relaxed) != t)
                    continue;
                item.due.store(measured ? due : 0, std::memory_order_relaxed);
                due += cost[order[k]] - 1;
                order_[next++].store(order[k], std::memory_order_release);
            }
        threadSlots_[t].first.store(first, std::memory_order_release);
        threadSlots_[t].length.store(next - first, std::memory_order_release);
    }
    helpersHaveWork_ = next > threadSlots_[0].length.load(std::memory_order_relaxed);
}

bool BlockBarrier::runItem(uint32_t i, uint64_t epoch, uint32_t thread)
{
    ItemSlot& slot = items_[i];
    uint64_t claimed = slot.claimed.load(std::memory_order_relaxed);
    // Epochs only grow: an item claimed in this block or a later one is not
    // this thread's to take.
    if (claimed >= epoch ||
        !slot.claimed.compare_exchange_strong(claimed, epoch, std::memory_order_acq_rel, std::memory_order_relaxed))
        return false;
    // The block's data is loaded with acquire: a value of a later block
    // makes the epoch check below see that block's odd mark (or later).
    const Work work = work_.load(std::memory_order_acquire);
    const uint64_t stamp = stamp_.load(std::memory_order_acquire);
    const HandoverMutex::ViewScope view(view_.load(std::memory_order_acquire));
    void* data = slot.item.load(std::memory_order_acquire);
    if (published_.load(std::memory_order_relaxed) != epoch)
        return false;  // the driver has moved on: what was read may be the next block's
    // Counted before the driver's close is read: either a step's wait
    // (waitOutRuns, after the block has left) sees the run begun, or the
    // run sees its block closed and does not begin. All seq_cst.
    Runs& runs = runs_[thread % kMaxThreads];
    runs.epoch.store(epoch, std::memory_order_seq_cst);
    runs.begun.fetch_add(1, std::memory_order_seq_cst);
    if (closed_.load(std::memory_order_seq_cst) >= epoch) {
        runs.ended.fetch_add(1, std::memory_order_release);
        return false;
    }
    const bool measure = (epoch / 2) % kMeasureEvery == 0;
    const Clock clock = measure ? measureClock_.load(std::memory_order_relaxed) : nullptr;
    const uint64_t start = measure ? clock() : 0;
    work(data, stamp);
    runs.ended.fetch_add(1, std::memory_order_release);
    if (measure) {
        const uint64_t took = clock() - start;
        const uint64_t cost = slot.cost.load(std::memory_order_relaxed);
        slot.cost.store(cost == 0 ? took : cost - cost / 8 + took / 8, std::memory_order_relaxed);
    }
    // A run late from an earlier block must not lower the mark of a later one.
    uint64_t done = slot.done.load(std::memory_order_relaxed);
    while (done < epoch &&
           !slot.done.compare_exchange_weak(done, epoch, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return true;
}

uint64_t BlockBarrier::runOwn(uint32_t thread, uint64_t epoch)
{
    const ThreadSlot& slot = threadSlots_[thread];
    const uint32_t first = slot.first.load(std::memory_order_acquire);
    const uint32_t length = slot.length.load(std::memory_order_acquire);
    uint64_t ran = 0;
    for (uint32_t k = first; k < first + length && k < kMaxItems; ++k) {
        const uint32_t i = order_[k].load(std::memory_order_acquire) % kMaxItems;
        if (runItem(i, epoch, thread))
            ran |= uint64_t(1) << i;
        else if (published_.load(std::memory_order_relaxed) != epoch)
            break;
    }
    return ran;
}

void BlockBarrier::waitOutRuns() const
{
    // Only runs of blocks the driver has closed: every block begun before
    // the caller's wait has (it closes before it leaves), and one begun
    // after sees what the caller's step raised.
    const uint64_t closed = closed_.load(std::memory_order_seq_cst);
    uint64_t begun[kMaxThreads];
    for (uint32_t t = 0; t < kMaxThreads; ++t) {
        begun[t] = runs_[t].begun.load(std::memory_order_seq_cst);
        if (runs_[t].epoch.load(std::memory_order_seq_cst) > closed)
            begun[t] = 0;
    }
    const uint64_t until = now() + kRunsWaitNanos;
    for (uint32_t t = 0; t < kMaxThreads; ++t) {
        while (runs_[t].ended.load(std::memory_order_acquire) < begun[t]) {
            if (now() >= until) {
                static std::atomic<bool> warned{false};
                if (!warned.exchange(true))
                    Log::error("A worker item still runs %.1f s after its block: a step goes on beside it",
                               double(kRunsWaitNanos) / 1e9);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
}

uint64_t BlockBarrier::takeLate(uint32_t thread, uint64_t epoch, bool lateAtOnce, uint64_t& nextLate, bool absentOnly)
{
    nextLate = kNever;
    const uint32_t threads = threads_.load(std::memory_order_relaxed);
    const uint64_t begun = lastBegin_.load(std::memory_order_relaxed);
    uint64_t time = now();
    uint64_t ran = 0;
    // The other threads' lists in turn.
    for (uint32_t n = 1; n < threads; ++n) {
        const uint32_t t = (thread + n) % threads;
        if (absentOnly && t == 0)
            continue;  // the driver is always there
        const ThreadSlot& slot = threadSlots_[t];
        const uint32_t first = slot.first.load(std::memory_order_acquire);
        const uint32_t length = slot.length.load(std::memory_order_acquire);
        if (length == 0 || first + length > kMaxItems)
            continue;
        // The owner starts at the front: a list whose front is unclaimed has
        // not been started, and is late as a whole.
        const uint32_t front = order_[first].load(std::memory_order_acquire) % kMaxItems;
        const bool started = items_[front].claimed.load(std::memory_order_relaxed) >= epoch;
        const bool absent = !started && (lateAtOnce || time >= begun + kTakeOverNanos);
        if (absentOnly && !absent) {
            if (!started)
                nextLate = std::min(nextLate, begun + kTakeOverNanos);
            continue;
        }
        // From the back, where the owner comes last.
        for (uint32_t k = first + length; k-- > first;) {
            const uint32_t i = order_[k].load(std::memory_order_acquire) % kMaxItems;
            const ItemSlot& item = items_[i];
            if (item.claimed.load(std::memory_order_relaxed) >= epoch)
                continue;
            const uint64_t due = item.due.load(std::memory_order_relaxed);
            const uint64_t lateAt = std::min(begun + kTakeOverNanos + due + due / 8,
                                             started ? kNever : begun + kTakeOverNanos);
            // The driver out of work before a started owner is due at an
            // item takes it: it ends it sooner than the owner would.
            const bool ahead = started && !absentOnly && time < begun + due;
            if (!absent && !ahead && time < lateAt) {
                nextLate = std::min(nextLate, lateAt);
                continue;
            }
            if (runItem(i, epoch, thread)) {
                ran |= uint64_t(1) << i;
                time = now();
                if (started) {
                    // Its owner is slower than this thread: the item stays here.
                    items_[i].taker.store(thread, std::memory_order_relaxed);
                    taken_.store(true, std::memory_order_relaxed);
                }
            } else if (published_.load(std::memory_order_relaxed) != epoch) {
                return ran;
            }
        }
    }
    return ran;
}

void BlockBarrier::help()
{
    const uint64_t epoch = published_.load(std::memory_order_relaxed);
    driverRan_ = runOwn(0, epoch);
    nextLate_ = kNever;
    if (!helpersHaveWork_)
        return;
    // A helper woken from its sleep starts long after the driver.
    driverRan_ |= takeLate(0, epoch, wokeSleepers_, nextLate_);
}

bool BlockBarrier::work(uint32_t helper)
{
    const uint64_t epoch = published_.load(std::memory_order_acquire);
    if (epoch & 1)
        return false;  // a block being written: its wake follows
    const uint32_t thread = helper + 1;
    if (thread >= threads_.load(std::memory_order_relaxed))
        return false;
    bool ran = runOwn(thread, epoch) != 0;
    // Out of work, it takes the lists of helpers absent from the block (not
    // started a short while after it began: asleep, descheduled, or woken
    // onto a busy core), waiting for that short while where one has not
    // started yet. Items late inside a started list are the driver's to
    // take: a helper spinning for them would pull their claims off their
    // owners' cores every block.
    for (;;) {
        uint64_t nextLate = kNever;
        ran = takeLate(thread, epoch, false, nextLate, true) != 0 || ran;
        if (nextLate == kNever)
            return ran;
        for (uint32_t spins = 1; published_.load(std::memory_order_relaxed) == epoch; ++spins) {
            if ((spins & 15) == 0 && now() >= nextLate)
                break;
            relax();
        }
        if (published_.load(std::memory_order_relaxed) != epoch)
            return ran;
    }
}

uint32_t BlockBarrier::waitUntil(uint64_t deadlineNanos, Arrived arrived)
{
    const uint64_t epoch = published_.load(std::memory_order_relaxed);
    uint64_t pending = itemsMask(count_.load(std::memory_order_relaxed)) & ~driverRan_;
    for (uint32_t spins = 1;; ++spins) {
        // One pass over every item still running: the loads overlap.
        for (uint64_t rest = pending; rest;) {
            const uint32_t i = static_cast<uint32_t>(__builtin_ctzll(rest));
            rest &= rest - 1;
            const ItemSlot& slot = items_[i];
            if (slot.done.load(std::memory_order_acquire) < epoch)
                continue;
            pending &= ~(uint64_t(1) << i);
            if (arrived)
                arrived(driverItems_[i]);
        }
        if (!pending) {
            closed_.store(epoch, std::memory_order_seq_cst);
            return 0;
        }
        if ((spins & 15) == 0) {
            const uint64_t time = now();
            if (time >= deadlineNanos)
                break;
            if (time >= nextLate_) {
                const uint64_t ran = takeLate(0, epoch, wokeSleepers_, nextLate_);
                driverRan_ |= ran;
                pending &= ~ran;
                continue;
            }
        }
        relax();
    }
    // The items not begun by now are not begun: one begun goes on past the
    // block, and a step waits for it (waitOutRuns).
    closed_.store(epoch, std::memory_order_seq_cst);
    return static_cast<uint32_t>(__builtin_popcountll(pending));
}

} // namespace tarvik
