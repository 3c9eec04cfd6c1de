/*
 * Turns played notes into voices and plays each voice's echo steps against a sample clock. noteOn
 * and noteOff write to the scheduled queue and the held list; run then counts the voices down,
 * queues the steps that fall due, sorts the queue by time and moves it to the output queue,
 * through moveMono in mono mode. Voices, patterns and records come from fixed pools and refer to
 * each other by index. The held list names the live voices, sorted by note and cents.
 */
#include "modules/midi/timed/EchoScheduler.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

EchoScheduler::EchoScheduler() = default;

void EchoScheduler::setDuration(double quarterNotes)
{
    duration_ = std::isfinite(quarterNotes) ? std::max(quarterNotes, kMinDuration) : 1.0;
}

// Pools and the held map

bool EchoScheduler::keyBefore(const Key& a, const Key& b)
{
    return a.note != b.note ? a.note < b.note : a.cents < b.cents;
}

int EchoScheduler::findHeld(Key key) const
{
    for (size_t i = 0; i < heldCount_; ++i) {
        const Voice& v = voices_[size_t(held_[i])];
        if (v.note == key.note && v.cents == key.cents)
            return int(i);
    }
    return -1;
}

void EchoScheduler::eraseHeld(size_t pos)
{
    std::copy(held_.begin() + std::ptrdiff_t(pos + 1), held_.begin() + std::ptrdiff_t(heldCount_),
              held_.begin() + std::ptrdiff_t(pos));
    --heldCount_;
}

// Shifts the later entries up to keep the order. There is room, since each entry owns a taken
// voice and takeVoice has just found a free one.
void EchoScheduler::insertHeld(int voice)
{
    const Key key{voices_[size_t(voice)].note, voices_[size_t(voice)].cents};
    size_t pos = 0;
    while (pos < heldCount_) {
        const Voice& v = voices_[size_t(held_[pos])];
        if (keyBefore(key, Key{v.note, v.cents}))
            break;
        ++pos;
    }
    std::copy_backward(held_.begin() + std::ptrdiff_t(pos), held_.begin() + std::ptrdiff_t(heldCount_),
                       held_.begin() + std::ptrdiff_t(heldCount_ + 1));
    held_[pos] = int16_t(voice);
    ++heldCount_;
}

int EchoScheduler::takeVoice()
{
    for (size_t i = 0; i < kVoices; ++i) {
        const size_t at = (voiceCursor_ + i) % kVoices;
        if (voices_[at].free) {
            voiceCursor_ = (at + 1) % kVoices;
            return int(at);
        }
    }
    return -1;
}

int EchoScheduler::takePattern()
{
    for (size_t i = 0; i < kPatterns; ++i) {
        const size_t at = (patternCursor_ + i) % kPatterns;
        if (patterns_[at].free) {
            patternCursor_ = (at + 1) % kPatterns;
            patterns_[at].free = false;
            return int(at);
        }
    }
    return -1;
}

// Does not mark the record as taken, it only moves the cursor past it. noteOff still gets four
// different ones, because records are taken and given back in fours.
int EchoScheduler::takeRecord()
{
    for (size_t i = 0; i < kRecords; ++i) {
        const size_t at = (recordCursor_ + i) % kRecords;
        if (records_[at].isFree()) {
            recordCursor_ = (at + 1) % kRecords;
            return int(at);
        }
    }
    return -1;
}

void EchoScheduler::freeVoice(int voice)
{
    Voice& v = voices_[size_t(voice)];
    if (v.pattern >= 0) {
        Pattern& p = patterns_[size_t(v.pattern)];
        for (int32_t i = 0; i < p.count; ++i)
            records_[size_t(p.steps[size_t(i)])] = EchoNote{};
        p = Pattern{};
    }
    v = Voice{};
}

// Note-ons stop at 768 queued records while note-offs may fill all 1024, so a burst of notes
// leaves room to end them.
bool EchoScheduler::pushScheduled(const EchoNote& n)
{
    return scheduled_.push(n, n.kind == 0x80 ? kQueueSize : kQueueSize - kNoteOffRoom);
}

bool EchoScheduler::pushOutput(const EchoNote& n)
{
    return output_.push(n, n.kind == 0x80 ? kQueueSize : kQueueSize - kNoteOffRoom);
}

// Notes

void EchoScheduler::noteOn(int note, uint32_t offset, int channel, float velocity, float cents)
{
    // NaN equals nothing, itself included, so a voice keyed with it could never be found again.
    const Key key{note, std::isnan(cents) ? 0.0f : cents};
    if (findHeld(key) >= 0)
        removeVoice(key, true, offset);
    const int voice = takeVoice();
    if (voice < 0)
        return;
    Voice& v = voices_[size_t(voice)];
    v = Voice{};
    v.free = false;
    v.note = note;
    v.cents = key.cents;
    v.velocity = velocity;
    v.countdown = 0.0; // samples since the note-on, counted down while held
    EchoNote played;
    played.note = note;
    played.kind = 0x90;
    played.velocity = velocity;
    played.offset = offset;
    played.channel = channel;
    played.cents = key.cents;
    pushScheduled(played);
    insertHeld(voice);
}

bool EchoScheduler::noteOff(int note, uint32_t offset, int channel, float cents)
{
    const Key key{note, std::isnan(cents) ? 0.0f : cents};
    const int pos = findHeld(key);
    if (mono_ && (current_.isFree() || current_.note != note)) {
        if (pos >= 0) {
            const int voice = held_[size_t(pos)];
            eraseHeld(size_t(pos));
            freeVoice(voice);
        }
        return false;
    }
    EchoNote off;
    off.note = note;
    off.kind = 0x80;
    off.offset = offset;
    off.channel = channel;
    off.cents = key.cents;
    pushScheduled(off);
    if (pos < 0)
        return false;
    const int voice = held_[size_t(pos)];
    Voice& v = voices_[size_t(voice)];
    if (v.step != -1)
        return false;
    // The runs since the note-on counted the held samples down from 0.
    const double heldSamples = std::max(-v.countdown, 0.0);
    const double h = toQuarterNotes(heldSamples);
    const int pattern = takePattern();
    int steps[4];
    for (int& s : steps)
        s = pattern >= 0 ? takeRecord() : -1;
    if (pattern < 0 || steps[3] < 0) {
        // No room to echo: the voice ends with its key.
        eraseHeld(size_t(pos));
        // The pattern has no steps yet, so freeVoice gives back the pattern alone; the records
        // were never marked.
        if (pattern >= 0)
            v.pattern = pattern;
        freeVoice(voice);
        return true;
    }
    const double d = duration_, s = swing_ * 0.5 * d;
    double waits[4];
    // With duration 0.5, a hold of 0.2 and swing 0.4, s is 0.1 and g is 0.3. The waits become 0.2,
    // 0.2, 0.2 and 0.4, and the first echo comes 0.4 after the release. Counted from the note-on,
    // echoes start at 0.6, 1.0 and 1.6: every other one is 0.1 late, and one pattern lasts two
    // durations.
    if (h <= d) {
        const double g = d - h;
        const bool fits = s <= g;
        // A swing wider than the gap shortens the first echo instead, as far as its length allows,
        // to keep the second one on time.
        waits[0] = fits ? h : h - s;
        waits[1] = fits ? g - s : g;
        waits[2] = h;
        waits[3] = g + s;
        v.countdown = toSamples(g) + (s > 0.0 ? toSamples(s) : 0.0);
    } else {
        // Nothing waits after an off here, so each echo starts where the last one ends; the first
        // is due when the next run starts.
        waits[0] = d - s;
        waits[1] = 0.0;
        waits[2] = d + s;
        waits[3] = 0.0;
        v.countdown = 0.0;
    }
    Pattern& p = patterns_[size_t(pattern)];
    p.count = 4;
    for (size_t i = 0; i < 4; ++i) {
        EchoNote& r = records_[size_t(steps[i])];
        r = EchoNote{};
        r.note = 60;
        r.echo = true;
        r.kind = i % 2 == 0 ? 0x90 : 0x80;
        r.velocity = i % 2 == 0 ? v.velocity : 0.0f;
        r.wait = std::max(waits[i], 0.0);
        p.steps[i] = int16_t(steps[i]);
    }
    v.pattern = pattern;
    v.step = 0;
    return true;
}

// Running

bool EchoScheduler::playStep(int voice)
{
    Voice& v = voices_[size_t(voice)];
    const Pattern* p = v.pattern >= 0 ? &patterns_[size_t(v.pattern)] : nullptr;
    const bool inPattern = p && v.step >= 0 && v.step < p->count;
    EchoNote* step = inPattern ? &records_[size_t(p->steps[size_t(v.step)])] : nullptr;
    const float gain = step && step->kind == 0x90 ? v.velocity - float(decay_) : v.velocity;
    if (!step || gain < 0.0f) {
        v.step = 0;
        closeVoiceNotes(voice, uint32_t(std::max(runPosition_, 0.0)));
        // run is still walking the held list, so the voice is only noted here and removed after
        // the walk.
        finished_.push(Key{v.note, v.cents});
        return false;
    }
    v.velocity = gain;
    step->velocity = gain;
    v.step = (v.step + 1) % p->count;
    v.echoSounding = step->kind == 0x90 && int(gain * 127.0f + 0.5f) > 0;
    EchoNote out = *step;
    out.note = step->note - 60 + v.note;
    // A hair below a whole sample counts as that sample.
    out.offset = uint32_t(std::max(v.countdown + runPosition_, 0.0) + 1e-6);
    pushScheduled(out);
    return output_.count < kQueueSize;
}

void EchoScheduler::closeVoiceNotes(int voice, uint32_t time)
{
    Voice& v = voices_[size_t(voice)];
    if (!v.echoSounding)
        return;
    v.echoSounding = false;
    EchoNote off;
    off.note = v.note;
    off.velocity = 0.0f;
    off.kind = 0x80;
    off.offset = time;
    pushScheduled(off);
}

void EchoScheduler::removeVoice(Key key, bool close, uint32_t time)
{
    const int pos = findHeld(key);
    if (pos < 0)
        return;
    const int voice = held_[size_t(pos)];
    if (close)
        closeVoiceNotes(voice, time);
    eraseHeld(size_t(pos));
    freeVoice(voice);
}

void EchoScheduler::run(uint32_t frames, uint32_t start, uint32_t blockSize)
{
    const double f = frames;
    runPosition_ = start;
    for (size_t i = 0; i < heldCount_; ++i) {
        const int voice = held_[i];
        Voice& v = voices_[size_t(voice)];
        // While the key is down, step is -1 and the countdown runs below 0 to measure the hold. An
        // echoing voice whose countdown equals the run length is left at 0, which means due at the
        // start of the next run.
        if (v.step == -1 || (f <= v.countdown && v.countdown != 0.0)) {
            v.countdown -= f;
            continue;
        }
        // Steps at t (from the run start) as long as they fall in the run.
        double t = std::max(v.countdown, 0.0);
        const Pattern& p = patterns_[size_t(std::max(v.pattern, 0))];
        bool ok = true;
        int played = 0;
        double len = 0.0;
        // With 512 frames, a countdown of 100 and waits of 300 samples, steps fall at 100 and 400;
        // the next would be at 700, so 188 remain. The wait is read before playStep, which moves
        // the voice on.
        while (true) {
            len = v.pattern >= 0 && v.step >= 0 && v.step < p.count
                      ? toSamples(records_[size_t(p.steps[size_t(v.step)])].wait)
                      : 0.0;
            runPosition_ = start + t;
            v.countdown = 0.0;
            ok = playStep(voice);
            if (!ok || t + len >= f || ++played >= kMaxStepsPerRun)
                break;
            t += len;
        }
        runPosition_ = start;
        // After the step limit the next step may still lie inside this run; the clamp to 0 makes
        // it due when the next one starts.
        v.countdown = ok ? std::max(t + len - f, 0.0) : t;
    }
    sortScheduled();
    moveScheduled();
    // No voice is left to end the sounding note, so it is closed here. Voices finishing in this
    // run still count, as they are removed below.
    if (heldCount_ == 0 && !current_.isFree()) {
        pushOutput(monoOff(start));
        current_ = EchoNote{};
    }
    while (finished_.count > 0) {
        const Key key = finished_.pop();
        removeVoice(key, true, start);
    }
    runPosition_ = start + f;
    if (runPosition_ >= blockSize)
        runPosition_ -= blockSize;
}

void EchoScheduler::sortScheduled()
{
    const size_t n = scheduled_.count;
    if (n < 2)
        return;
    for (size_t i = 0; i < n; ++i)
        sortScratch_[i] = scheduled_.pop();
    // At one sample, played notes come before echoes and louder ones before quieter, which settles
    // who wins in mono mode. On and off records at the same sample keep their queued order. That
    // makes this no strict weak order, so std::sort could not use it.
    auto before = [](const EchoNote& a, const EchoNote& b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        if (a.kind != b.kind)
            return false;
        if (a.echo == b.echo)
            return a.velocity > b.velocity;
        return !a.echo && b.echo;
    };
    // Insertion sort: stable, and it takes no memory.
    for (size_t i = 1; i < n; ++i) {
        const EchoNote item = sortScratch_[i];
        size_t j = i;
        while (j > 0 && before(item, sortScratch_[j - 1])) {
            sortScratch_[j] = sortScratch_[j - 1];
            --j;
        }
        sortScratch_[j] = item;
    }
    for (size_t i = 0; i < n; ++i)
        scheduled_.push(sortScratch_[i]);
}

EchoNote EchoScheduler::monoOff(uint32_t offset) const
{
    EchoNote off = current_;
    off.kind = 0x80;
    off.offset = offset;
    return off;
}

void EchoScheduler::moveMono(const EchoNote& r)
{
    const bool on = r.kind == 0x90;
    // In the first move after mono is switched on, note-offs pass for any note, since several may
    // still sound from before. A note-on passes too, after the current note is closed.
    if (monoJustEnabled_) {
        if (!current_.isFree()) {
            pushOutput(monoOff(r.offset));
            current_ = EchoNote{};
        }
        if (on && pushOutput(r))
            current_ = r;
        else if (!on)
            pushOutput(r);
        return;
    }
    if (current_.isFree()) {
        if (on && pushOutput(r))
            current_ = r;
        return;
    }
    // A played record wins over whatever sounds: a different note is closed first, and an off
    // leaves nothing current.
    if (!r.echo) {
        if (r.note != current_.note) {
            pushOutput(monoOff(r.offset));
            current_ = EchoNote{};
        }
        pushOutput(r);
        current_ = on ? r : EchoNote{};
        return;
    }
    if (!current_.echo)
        return;
    if (!on) {
        if (r.note == current_.note) {
            pushOutput(r);
            current_ = EchoNote{};
        }
        return;
    }
    // Strictly louder: at equal levels the echo already sounding stays.
    if (r.velocity > current_.velocity) {
        if (r.note != current_.note)
            pushOutput(monoOff(r.offset));
        pushOutput(r);
        current_ = r;
    }
}

void EchoScheduler::moveScheduled()
{
    while (scheduled_.count > 0) {
        const EchoNote r = scheduled_.pop();
        if (r.kind != 0x90 && r.kind != 0x80)
            continue;
        if (mono_)
            moveMono(r);
        else
            pushOutput(r);
    }
    monoJustEnabled_ = false;
}

// A switch either way drops all voices and ends their sounding echoes at the current position.
// current_ is kept, because a later run needs it to send that note's off.
void EchoScheduler::setMono(bool on)
{
    if (on == mono_)
        return;
    const uint32_t at = uint32_t(std::max(runPosition_, 0.0));
    for (size_t i = 0; i < heldCount_; ++i) {
        const int voice = held_[i];
        closeVoiceNotes(voice, at);
        freeVoice(voice);
    }
    heldCount_ = 0;
    if (on)
        monoJustEnabled_ = true;
    mono_ = on;
}

} // namespace tarvik
