/*
 * Turns the notes of a chord into a timed series of single note-ons and note-offs. noteOn stores
 * each note and its octave copies in a fixed pool and inserts them into list_, sorted for the
 * current mode; advance (timed) or triggerStep (one step per call) then lets pickNext choose an
 * entry and queues its events, which pop hands out. Play mode 0 repeats while keys are held; modes
 * 1 and 2 first collect notes and then play one turn that uses the list up. List positions shift,
 * so the sounding note is remembered by its arrival number.
 */
#include "modules/midi/timed/ArpEngine.h"

#include "modules/common/RealtimeRandom.h"

#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

// Octave copy k of a note has the note's arrival number plus k times this unit, so a copy can be
// found from its original. Numbers of played notes must stay below the unit.
constexpr uint32_t kCopyUnit = 1u << 24;
constexpr double kSampleSlack = 1e-6;

// Orders by octave copy first and by pitch only within a copy. Notes 60 and 74 with one added
// octave play as 60, 74, 72, 86. Equal notes give false, which puts the newer one behind.
bool ascendingBefore(const ArpNote& r, const ArpNote& e)
{
    return (e.copy() == r.copy() && r.note < e.note) || r.copy() < e.copy();
}

bool descendingBefore(const ArpNote& r, const ArpNote& e)
{
    return (e.copy() == r.copy() && e.note < r.note) || e.copy() < r.copy();
}

// A note above 127 is brought back down by whole octaves: 110 raised by two octaves is 134 and
// becomes 122.
int raisedNote(int note, int octaves)
{
    int n = note + 12 * octaves;
    while (n > 127)
        n -= 12;
    return n;
}

// A draw of 2147483647 yields n itself, one past the last index, so callers clamp the result to n
// - 1.
int randomIndex(int n)
{
    return static_cast<int>(RealtimeRandom::next() / 2147483647.0 * n);
}

} // namespace

ArpEngine::ArpEngine() = default;

// Pool, list and queue

int ArpEngine::takeRecord()
{
    // Searches once around the ring from the place after the last record taken; -1 means the pool
    // is full. The record still counts as free until the caller writes to it, so a caller that
    // gives up has nothing to return.
    for (size_t i = 0; i < kPoolSize; ++i) {
        const size_t at = (poolCursor_ + i) % kPoolSize;
        if (pool_[at].isFree()) {
            poolCursor_ = (at + 1) % kPoolSize;
            return int(at);
        }
    }
    return -1;
}

void ArpEngine::freeRecord(int index)
{
    pool_[size_t(index)] = ArpNote{};
}

void ArpEngine::insertAt(size_t pos, int index)
{
    // The tail moves one place right onto itself, so it has to be copied from its end. The caller
    // makes sure there is room.
    std::copy_backward(list_.begin() + std::ptrdiff_t(pos), list_.begin() + std::ptrdiff_t(listSize_),
                       list_.begin() + std::ptrdiff_t(listSize_ + 1));
    list_[pos] = int16_t(index);
    ++listSize_;
}

void ArpEngine::eraseAt(size_t pos)
{
    std::copy(list_.begin() + std::ptrdiff_t(pos + 1), list_.begin() + std::ptrdiff_t(listSize_),
              list_.begin() + std::ptrdiff_t(pos));
    --listSize_;
}

// Takes over the record: it is either listed or, with an unknown mode or a full list, freed. Modes
// 0, 2 and 3 sort upwards, 1, 4 and 5 downwards, and 6 to 8 by arrival.
void ArpEngine::insert(int index)
{
    if (mode_ < 0 || mode_ > 8 || listSize_ >= kPoolSize) {
        freeRecord(index);
        return;
    }
    const ArpNote& r = pool_[size_t(index)];
    size_t pos = 0;
    for (; pos < listSize_; ++pos) {
        const ArpNote& e = entry(pos);
        const bool before = mode_ == 0 || mode_ == 2 || mode_ == 3 ? ascendingBefore(r, e)
                            : mode_ <= 5                           ? descendingBefore(r, e)
                                                                   : e.arrival > r.arrival;
        if (before)
            break;
    }
    if (pos < listSize_) {
        insertAt(pos, index);
        // Keeps the next note to play the same: with currentIndex_ at 2, an insertion at 1 moves
        // it to 3. An insertion exactly at currentIndex_ makes the new note the next one.
        if (int(pos) < currentIndex_)
            ++currentIndex_;
        return;
    }
    insertAt(listSize_, index);
    // After a lone note has played, currentIndex_ has wrapped to 0 and would play it again. When a
    // second note is appended behind it, this lets the new one come next.
    if (listSize_ == 2 && singlePlayed_) {
        if (!byPitch())
            currentIndex_ = 1;
        else if (playMode_ == 0 && (oneNoteRepeat_ || currentIndex_ > 0))
            currentIndex_ = 1;
    }
}

int ArpEngine::findArrival(uint32_t arrival) const
{
    for (size_t i = 0; i < listSize_; ++i)
        if (entry(i).arrival == arrival && !entry(i).isFree())
            return int(i);
    return -1;
}

bool ArpEngine::push(const ArpNote& record)
{
    // Note-offs may fill the whole queue, while other events stop kNoteOffRoom places earlier, so
    // that a crowd of note-ons cannot keep out the releases.
    const size_t limit = record.kind == 0x80 ? kQueueSize : kQueueSize - kNoteOffRoom;
    if (queueCount_ >= limit)
        return false;
    queue_[queueWrite_] = record;
    queueWrite_ = (queueWrite_ + 1) % kQueueSize;
    ++queueCount_;
    return true;
}

ArpNote ArpEngine::pop()
{
    // An empty queue gives a free record, by which the caller knows when to stop.
    if (queueCount_ == 0)
        return ArpNote{};
    const ArpNote r = queue_[queueRead_];
    queueRead_ = (queueRead_ + 1) % kQueueSize;
    --queueCount_;
    return r;
}

void ArpEngine::queue(ArpNote record, int kind)
{
    record.kind = kind;
    // A hair below a whole sample counts as that sample: step and rest sum
    // to the step length only up to rounding.
    record.offset = static_cast<int32_t>(stepAt_ + kSampleSlack);
    if (fixedVelocity_ > 0.0f)
        record.velocity = fixedVelocity_;
    // A note-off is queued only if the note-on before it found room, so no release goes out for a
    // note that never sounded.
    if (kind == 0x90)
        soundingQueued_ = push(record);
    else if (soundingQueued_)
        push(record);
}

// Notes

void ArpEngine::collectAgain()
{
    // Opens a window of 1/32 second, 1500 samples at 48000 Hz, in which the keys of a chord may
    // arrive. Each note accepted while it is open starts it anew.
    collecting_ = true;
    turnRunning_ = false;
    collectCountdown_ = sampleRate_ / 32.0;
}

void ArpEngine::noteOn(int note, int channel, float velocity)
{
    if (disabled_)
        return;
    // A key pressed during a running turn, or while the last note of a mode 2 turn is still held,
    // ends what sounds and begins a new chord.
    if (turnRunning_ || (playMode_ == 2 && listSize_ == 0 && sustainArmed_)) {
        reset();
        collectAgain();
    }
    if (playMode_ == 2 && listSize_ == 0)
        sustainArmed_ = true;
    for (size_t i = 0; i < listSize_; ++i) {
        const ArpNote& e = entry(i);
        // A key already in the list is ignored. An entry marked released does not count, so a key
        // struck again while its old note is ending gets a new entry.
        if (e.copy() == 0 && !e.released && e.note == note && e.channel == channel)
            return;
    }
    const int index = takeRecord();
    // Larger arrival numbers would run into those of the octave copies. The counter starts over
    // whenever the list empties.
    if (index < 0 || arrivalCounter_ >= kCopyUnit)
        return;
    uint32_t arrival = arrivalCounter_ == kNone ? kNone + 1 : arrivalCounter_;
    arrivalCounter_ = arrival + 1;
    ArpNote& r = pool_[size_t(index)];
    r = ArpNote{};
    r.note = ((note % 128) + 128) % 128;
    r.velocity = velocity;
    r.channel = channel;
    r.kind = 0x80;
    r.arrival = arrival;
    // Copied before insert, which clears the record if it cannot list it; the octave copies below
    // need its values.
    const ArpNote played = r;
    if (listSize_ == 0) {
        currentIndex_ = 0;
        playingState_ = 1;
        swingLong_ = true;
        if (velocityMode_ == 1)
            fixedVelocity_ = velocity;
    }
    insert(index);
    for (int k = 1; k <= octaveRange_; ++k) {
        const int copyIndex = takeRecord();
        if (copyIndex < 0)
            break;
        ArpNote& c = pool_[size_t(copyIndex)];
        c = played;
        c.note = raisedNote(played.note, k);
        c.arrival = played.arrival + uint32_t(k) * kCopyUnit;
        insert(copyIndex);
    }
    if (collecting_)
        collectCountdown_ = sampleRate_ / 32.0;
}

void ArpEngine::noteOff(int note, int offset, int channel)
{
    if (disabled_ || playMode_ == 1)
        return;
    if (playMode_ == 2) {
        if (!sustainArmed_)
            return;
        // In mode 2 the key to watch is the last entry left. Subtracting its octaves gives the key
        // that was pressed: copy 1 at note 72 belongs to key 60. Once sustained_ is set it stays
        // known after the turn has emptied the list.
        if (listSize_ > 0)
            sustained_ = entry(listSize_ - 1);
        if (!sustained_.isFree() && sustained_.note - 12 * int(sustained_.copy()) == note) {
            sustainArmed_ = false;
            // When collecting, the turn is over and nothing else would end the held note, so its
            // release is queued at once. During a turn, clearing sustainArmed_ is enough: turnStep
            // then sends the release itself.
            if (collecting_) {
                ArpNote off = sustained_;
                off.kind = 0x80;
                off.offset = offset;
                push(off);
                sustained_ = ArpNote{};
            }
        }
        return;
    }
    if (playMode_ != 0)
        return;
    for (size_t i = 0; i < listSize_; ++i) {
        const ArpNote& e = entry(i);
        if (e.note == note && e.channel == channel && e.copy() == 0 && !e.released) {
            // Taken by value, because removeEntry may clear the record that e refers to.
            const uint32_t arrival = e.arrival;
            removeEntry(arrival);
            if (octaveRange_ >= 1)
                removeEntry(arrival + kCopyUnit);
            if (octaveRange_ >= 2)
                removeEntry(arrival + 2 * kCopyUnit);
            return;
        }
    }
}

void ArpEngine::removeEntry(uint32_t arrival)
{
    const int found = findArrival(arrival);
    if (found >= 0) {
        const size_t i = size_t(found);
        ArpNote& e = pool_[size_t(list_[i])];
        // A sounding entry cannot go yet, since its note-off is still to be sent. It is marked
        // released, and step drops it after queueing the note-off. If it is alone, clearing
        // remaining_ makes that happen in the next run.
        if (playingState_ == 2 && arrival == sounding_) {
            playingState_ = 1;
            e.released = true;
            if (listSize_ == 1)
                remaining_ = 0.0;
        } else {
            // The entry behind slides into the gap, so currentIndex_ can stay and now names the
            // following note. It wraps to 0 if the last entry goes, and becomes -1 if the list
            // empties.
            if (found == currentIndex_)
                currentIndex_ = listSize_ == 1 ? -1 : (i == listSize_ - 1 ? 0 : currentIndex_);
            else if (currentIndex_ > found)
                --currentIndex_;
            freeRecord(list_[i]);
            eraseAt(i);
            if (listSize_ == 0)
                singlePlayed_ = false;
        }
    }
    if (listSize_ == 1 && entry(0).released) {
        remaining_ = 0.0;
        nextRest_ = 0.0;
    }
    if (listSize_ == 0) {
        arrivalCounter_ = 0;
        playingState_ = 0;
        sounding_ = kNone;
        remaining_ = 0.0;
        singlePlayed_ = false;
    }
}

void ArpEngine::reset()
{
    stepAt_ = runPosition_;
    // Every listed note gets a note-off at the current position, sounding or not, and its record
    // is freed. Whether to collect or run a turn afterwards is left to the caller.
    for (size_t i = listSize_; i-- > 0;) {
        ArpNote off = entry(i);
        off.kind = 0x80;
        off.offset = static_cast<int32_t>(runPosition_);
        push(off);
        freeRecord(list_[i]);
    }
    listSize_ = 0;
    if (playMode_ == 2 && sustainArmed_ && !sustained_.isFree()) {
        ArpNote off = sustained_;
        off.kind = 0x80;
        off.offset = static_cast<int32_t>(runPosition_);
        push(off);
        sustained_ = ArpNote{};
    }
    sounding_ = kNone;
    currentIndex_ = -1;
    arrivalCounter_ = 0;
    stepsPlayed_ = 0;
    playingState_ = 0;
    swingLong_ = true;
    if (mode_ == 2 || mode_ == 3)
        bounceUp_ = true;
    else if (mode_ == 4 || mode_ == 5)
        bounceUp_ = false;
}

// Stepping

ArpNote ArpEngine::pickNext()
{
    // currentIndex_ names the note to play now; it is read first and then moved on to the one
    // after. The clamp covers a list that has shrunk since the last call, and an index below 0
    // yields a free record.
    const int n = int(listSize_);
    if (currentIndex_ >= n)
        currentIndex_ = n - 1;
    if (currentIndex_ < 0)
        return ArpNote{};
    const ArpNote r = entry(size_t(currentIndex_));
    sounding_ = r.arrival;
    const int k = currentIndex_;
    switch (mode_) {
    case 2:
    case 4:
        // The walk turns without repeating its end: three entries play 0, 1, 2, 1, 0, 1. bounceUp_
        // means rising list index, which in the downward-sorted mode 4 is falling pitch.
        if (!bounceUp_) {
            currentIndex_ = k - 1;
            if (k < 1) {
                currentIndex_ = std::min(k + 1, n - 1);
                bounceUp_ = true;
            }
        } else {
            currentIndex_ = k + 1;
            if (currentIndex_ == n) {
                currentIndex_ = n <= 1 ? 0 : k - 1;
                bounceUp_ = false;
            }
        }
        break;
    case 3:
    case 5:
        // Here the end entries sound twice: three entries play 0, 1, 2, 2, 1, 0, 0, 1.
        if (!bounceUp_) {
            currentIndex_ = k - 1;
            if (k < 1) {
                currentIndex_ = k;
                bounceUp_ = true;
            }
        } else {
            currentIndex_ = k + 1;
            if (currentIndex_ == n) {
                currentIndex_ = k;
                bounceUp_ = false;
            }
        }
        break;
    case 7: {
        int j = randomIndex(n);
        // Drawing the current entry again is replaced by a neighbour, so with two or more entries
        // no note follows itself. With one entry the neighbour would be 1, and the clamp brings it
        // back to 0.
        if (j == k)
            j = k == 0 ? 1 : k - 1;
        currentIndex_ = std::min(j, n - 1);
        break;
    }
    case 8:
        currentIndex_ = std::min(randomIndex(n), n - 1);
        break;
    default:
        currentIndex_ = k + 1 == n ? 0 : k + 1;
        break;
    }
    if (n == 1)
        singlePlayed_ = true;
    return r;
}

void ArpEngine::dropSoundingEntry(size_t pos)
{
    // The entries behind pos move up by one, and the next note to play has to move with them.
    if (currentIndex_ > int(pos))
        --currentIndex_;
    freeRecord(list_[pos]);
    eraseAt(pos);
    if (listSize_ == 0) {
        currentIndex_ = -1;
        arrivalCounter_ = 0;
        singlePlayed_ = false;
    }
}

// Play mode 0 alternates between two calls: with nothing sounding it starts the next note,
// otherwise it ends the sounding one. playingState_ tells nextInterval which half follows: 2 after
// a note-on, 1 after a note-off.
void ArpEngine::step()
{
    if (playingState_ == 0)
        return;
    if (sounding_ == kNone) {
        playingState_ = 2;
        const ArpNote r = pickNext();
        if (!r.isFree())
            queue(r, 0x90);
        return;
    }
    const int found = findArrival(sounding_);
    // The entry is gone, so there is nothing to end; the next call starts a new note.
    if (found < 0) {
        sounding_ = kNone;
        return;
    }
    const ArpNote e = entry(size_t(found));
    queue(e, 0x80);
    if (e.released)
        dropSoundingEntry(size_t(found));
    sounding_ = kNone;
    playingState_ = 1;
}

// Like step, but for a turn that ends by itself: an entry is dropped after its note-off, so in the
// plain modes each note plays once and the turn is over when the list is empty.
void ArpEngine::turnStep()
{
    if (sounding_ == kNone) {
        playingState_ = 2;
        const ArpNote r = pickNext();
        if (!r.isFree()) {
            queue(r, 0x90);
            ++stepsPlayed_;
        }
    } else {
        const int found = findArrival(sounding_);
        sounding_ = kNone;
        if (found >= 0) {
            const ArpNote e = entry(size_t(found));
            playingState_ = 1;
            const int n = int(listSize_);
            // Bouncing modes need the entries for the way back, so they stay until the far end is
            // reached. With three entries, mode 2 drops from the third note on and plays 0, 1, 2,
            // 1, 0; mode 3 starts one note later and plays 0, 1, 2, 2, 1, 0.
            const bool stays = ((mode_ == 2 || mode_ == 4) && stepsPlayed_ < n) ||
                               ((mode_ == 3 || mode_ == 5) && stepsPlayed_ <= n);
            if (!stays) {
                if (playMode_ == 2 && n == 1)
                    sustained_ = e;
                dropSoundingEntry(size_t(found));
                if (listSize_ == 0)
                    playingState_ = 0;
            }
            // In mode 2 the last note rings on while its key is still down; noteOff or reset sends
            // its release later.
            if (!(playMode_ == 2 && listSize_ == 0 && sustainArmed_))
                queue(e, 0x80);
        }
    }
    if (listSize_ == 0) {
        collecting_ = true;
        turnRunning_ = false;
        stepsPlayed_ = 0;
    }
}

double ArpEngine::nextInterval()
{
    const double d = stepLength_;
    const double n = listSize_ > 0 ? double(listSize_) : 1.0;
    const double g = gateInUse_;
    // In proportional mode the whole list shares one step length: a length of 100 with four
    // entries gives 25 each.
    const double b = proportional_ && listSize_ > 0 ? d / n : d;
    double on, rest;
    if (swing_ == 0.0) {
        on = b * (1.0 - g);
        rest = (proportional_ ? d / n : d) - on;
    } else {
        // Long and short steps alternate and together last two plain steps. With length 100 and
        // swing 0.2 they are 110 and 90. A larger g makes the sounding part shorter: at 0.25, the
        // 110 splits into 82.5 on and 27.5 off.
        const double s = swingLong_ ? b + swing_ * d / 2.0 : b - swing_ * d / 2.0;
        on = s * (1.0 - g);
        rest = s * g;
    }
    if (playingState_ == 2) {
        // The rest is fixed together with the sounding part, so the two add up to one step even if
        // the list or a setting changes in between.
        nextRest_ = toSamples(rest);
        return toSamples(on);
    }
    if (playingState_ == 1) {
        // A new gate setting takes effect and the swing side changes only after a note-off, so a
        // step is not altered halfway.
        gateInUse_ = gateSet_;
        swingLong_ = !swingLong_;
        return nextRest_;
    }
    return toSamples(on);
}

// Plays frames samples that begin at offset start of the block. remaining_ counts the samples from
// the start of the run to the next step and is carried from run to run.
void ArpEngine::advance(int frames, int start)
{
    if (disabled_)
        return;
    const double f = frames;
    runPosition_ = start;
    bool stepping = false, turn = false;
    if (collecting_) {
        if (f <= collectCountdown_) {
            collectCountdown_ -= f;
        } else if (listSize_ == 0) {
            singlePlayed_ = false;
            collectCountdown_ = sampleRate_ / 32.0;
        } else {
            collecting_ = false;
            turnRunning_ = true;
        }
        // Waiting leaves no time on the clock, so the turn plays its first note at the start of
        // the run in which the window closes.
        remaining_ = 0.0;
        stepping = turn = turnRunning_;
    } else if (!turnRunning_) {
        if (listSize_ == 0) {
            remaining_ = 0.0;
            singlePlayed_ = false;
            sustainArmed_ = true;
        } else if (!(!oneNoteRepeat_ && listSize_ == 1 && playingState_ == 2)) {
            stepping = true;
        }
    } else {
        stepping = turn = true;
    }
    if (stepping) {
        if (remaining_ <= 0.0 || remaining_ < f) {
            double t = std::max(remaining_, 0.0);
            bool held = false;
            for (int count = 0; t < f; ++count) {
                // An interval of 0 does not move t forward, so without this limit the loop might
                // not end. The rest of the run is skipped and stepping goes on in the next.
                if (count == kMaxStepsPerRun) {
                    t = f;
                    break;
                }
                stepAt_ = start + t;
                if (turn)
                    turnStep();
                else
                    step();
                if (!turn && count == 0 && !oneNoteRepeat_ && listSize_ == 1 && playingState_ == 2) {
                    remaining_ = nextInterval();
                    swingLong_ = false;
                    held = true;
                    break;
                }
                const double d = nextInterval();
                // A negative or non-finite interval counts as 0, which keeps t and remaining_
                // usable.
                t += std::isfinite(d) && d > 0.0 ? d : 0.0;
            }
            if (!held)
                remaining_ = t - f;
        } else {
            remaining_ -= f;
        }
    }
    runPosition_ = start + f;
    // Reaching the block's end wraps the position to the start of the next block, where a reset
    // between runs places its note-offs.
    if (runPosition_ >= blockSize_)
        runPosition_ -= blockSize_;
}

void ArpEngine::triggerStep(int offset)
{
    if (disabled_)
        return;
    // Does one half step, a note-on or a note-off, at the given offset; the caller sets the timing
    // and no interval is computed.
    runPosition_ = offset;
    stepAt_ = offset;
    if (collecting_) {
        if (listSize_ == 0) {
            singlePlayed_ = false;
            collectCountdown_ = sampleRate_ / 32.0;
            remaining_ = 0.0;
            return;
        }
        // A trigger starts the turn at once with the notes collected so far and does not wait for
        // the window to close.
        collecting_ = false;
        turnRunning_ = true;
        remaining_ = 0.0;
        turnStep();
        return;
    }
    if (turnRunning_) {
        turnStep();
        return;
    }
    if (listSize_ == 0) {
        remaining_ = 0.0;
        singlePlayed_ = false;
        sustainArmed_ = true;
        return;
    }
    if (listSize_ == 1 && playingState_ == 2 && !oneNoteRepeat_)
        return;
    step();
    if (!oneNoteRepeat_ && listSize_ == 1 && playingState_ == 2)
        swingLong_ = false;
}

// Settings

void ArpEngine::setMode(int mode)
{
    // insert finds its place by assuming the list is already in the order of the mode, so the
    // entries are sorted anew before mode_ changes. Modes 7 and 8 pick at random and leave the
    // order alone. The sounding note is found by arrival number and is not lost by the move.
    auto first = list_.begin(), last = list_.begin() + std::ptrdiff_t(listSize_);
    const auto& pool = pool_;
    auto at = [&pool](int16_t i) -> const ArpNote& { return pool[size_t(i)]; };
    if (mode == 0 || mode == 2 || mode == 3)
        std::sort(first, last, [&](int16_t a, int16_t b) {
            return at(a).copy() != at(b).copy() ? at(a).copy() < at(b).copy() : at(a).note < at(b).note;
        });
    else if (mode == 1 || mode == 4 || mode == 5)
        std::sort(first, last, [&](int16_t a, int16_t b) {
            return at(a).copy() != at(b).copy() ? at(a).copy() > at(b).copy() : at(a).note > at(b).note;
        });
    else if (mode == 6)
        std::sort(first, last, [&](int16_t a, int16_t b) { return at(a).arrival < at(b).arrival; });
    mode_ = mode;
}

void ArpEngine::setPlayMode(int playMode)
{
    playMode_ = playMode;
    collecting_ = playMode == 1 || playMode == 2;
    turnRunning_ = false;
    reset();
    collectCountdown_ = sampleRate_ / 32.0;
}

void ArpEngine::addOctaveCopies(int k)
{
    // The played notes are gathered first, because insert shifts list_ while the loop runs. Pool
    // indexes stay valid through that, so they are what is kept.
    size_t count = 0;
    for (size_t i = 0; i < listSize_; ++i)
        if (entry(i).copy() == 0)
            scratch_[count++] = uint32_t(list_[i]);
    for (size_t i = 0; i < count; ++i) {
        const int index = takeRecord();
        if (index < 0)
            return;
        const ArpNote& played = pool_[scratch_[i]];
        ArpNote& c = pool_[size_t(index)];
        c = played;
        c.released = false;
        c.kind = 0x80;
        c.note = raisedNote(played.note, k);
        c.arrival = played.arrival + uint32_t(k) * kCopyUnit;
        insert(index);
    }
}

void ArpEngine::removeOctaveCopies(int k)
{
    // Arrival numbers are gathered first because each removal shifts the list. A copy that is
    // sounding stays until its note-off.
    size_t count = 0;
    for (size_t i = 0; i < listSize_; ++i)
        if (entry(i).copy() == uint32_t(k))
            scratch_[count++] = entry(i).arrival;
    for (size_t i = 0; i < count; ++i)
        removeEntry(scratch_[i]);
    currentIndex_ = std::min(currentIndex_, int(listSize_) - 1);
}

void ArpEngine::setOctaveRange(int range)
{
    range = std::clamp(range, 0, 2);
    // Octaves are added from the lowest missing one up and removed from the highest down; an
    // unchanged range does nothing.
    const int from = octaveRange_;
    if (range > from)
        for (int k = from + 1; k <= range; ++k)
            addOctaveCopies(k);
    else
        for (int k = from; k > range; --k)
            removeOctaveCopies(k);
    octaveRange_ = range;
}

void ArpEngine::setVelocityMode(int mode)
{
    // A fixed velocity of 0 means that each note keeps its own. Mode 1 uses that of the first list
    // entry, or with an empty list leaves 0 until noteOn fills it in.
    if (mode == 2)
        fixedVelocity_ = 0.8f;
    else if (mode == 1)
        fixedVelocity_ = listSize_ > 0 ? entry(0).velocity : 0.0f;
    else
        fixedVelocity_ = 0.0f;
    velocityMode_ = mode;
}

void ArpEngine::setGateRatio(double value)
{
    gateSet_ = value;
    // While notes play, the new ratio waits for nextInterval to take it over at the end of a step.
    if (listSize_ == 0)
        gateInUse_ = value;
}

void ArpEngine::setSwing(double value)
{
    // Swing that is switched on from 0 begins with a long step.
    if (swing_ == 0.0 && value > 0.0)
        swingLong_ = true;
    swing_ = value;
}

} // namespace tarvik
