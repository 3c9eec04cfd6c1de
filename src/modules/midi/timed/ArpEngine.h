#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// One note of the arpeggio engine: a pool record, a list entry, the
// sustained note or a queued note-on/note-off.
struct ArpNote {
    static constexpr int32_t kFree = 128;
    int32_t note = kFree;
    float velocity = 1.0f;
    int32_t kind = 0x90; // 0x90 or 0x80, without the channel
    int32_t channel = 0;
    // Bits 24..31: the octave copy (0 played, 1 and 2 the copies up);
    // bits 0..23: the arrival count of the played note.
    uint32_t arrival = 0;
    int32_t offset = 0;
    bool released = false;

    bool isFree() const { return note == kFree; }
    uint32_t copy() const { return arrival >> 24; }
};

// The note list and stepping of an arpeggiator. It keeps the held notes
// (with copies one and two octaves up) in the order its mode walks, steps
// through them by time (advance: note and rest lengths from a step length in
// quarter notes, a tempo, a gate ratio, swing and proportional division) or
// by trigger (triggerStep), and queues note-on and note-off records with
// their sample offsets for the module to send.
//
// Modes: 0 up, 1 down, 2 up and down exclusive, 3 up and down inclusive,
// 4 down and up exclusive, 5 down and up inclusive, 6 as played, 7 random
// exclusive, 8 random inclusive. Play modes: 0 looped (the list follows the
// keys), 1 one shot (a chord collected within 1/32 s plays once), 2 one shot
// that leaves its last note sounding while held.
//
// Everything is fixed-size: a pool of 512 notes and a queue of 1024
// records. A full pool ignores new notes; the queue keeps its last 520
// places for note-offs, so a busy queue drops new note-ons, never the
// note-off of a note it sent. Random modes draw from RealtimeRandom.
//
// Threads: one thread (the module's processing thread) calls everything;
// the module applies parameter changes at the start of its block.
class ArpEngine {
public:
    static constexpr size_t kPoolSize = 512;
    static constexpr size_t kQueueSize = 1024;
    static constexpr size_t kNoteOffRoom = kPoolSize + 8;
    static constexpr uint32_t kNone = 1024;
    // A run takes at most this many steps; the rest wait for the next run.
    static constexpr int kMaxStepsPerRun = 1024;

    ArpEngine();

    void noteOn(int note, int channel, float velocity);
    void noteOff(int note, int offset, int channel);
    void reset();
    void advance(int frames, int start);
    void triggerStep(int offset);

    void setMode(int mode);
    void setPlayMode(int playMode);
    void setOctaveRange(int range);
    void setVelocityMode(int mode);
    void setGateRatio(double value);
    void setSwing(double value);
    void setStepLength(double quarterNotes) { stepLength_ = quarterNotes; }
    void setTempo(double bpm) { tempo_ = bpm; }
    void setSampleRate(double rate) { sampleRate_ = rate; }
    void setBlockSize(int frames) { blockSize_ = frames; }
    void setOneNoteRepeat(bool on) { oneNoteRepeat_ = on; }
    void setProportionalDivision(bool on) { proportional_ = on; }
    void setDisabled(bool on) { disabled_ = on; }

    double tempo() const { return tempo_; }
    bool disabled() const { return disabled_; }
    bool listEmpty() const { return listSize_ == 0; }
    size_t listSize() const { return listSize_; }
    const ArpNote& entry(size_t i) const { return pool_[size_t(list_[i])]; }
    int octaveRange() const { return octaveRange_; }
    int playingState() const { return playingState_; }
    // The wait to the next step and the rest after the sounding note, in
    // samples; the module rescales them when the tempo changes.
    double remaining() const { return remaining_; }
    double nextRest() const { return nextRest_; }
    void scaleWaits(double factor)
    {
        remaining_ *= factor;
        nextRest_ *= factor;
    }

    size_t queued() const { return queueCount_; }
    // The oldest queued record; a free record when none is queued.
    ArpNote pop();

private:
    int takeRecord();
    void freeRecord(int index);
    void insert(int index);
    void insertAt(size_t pos, int index);
    void eraseAt(size_t pos);
    int findArrival(uint32_t arrival) const;
    void removeEntry(uint32_t arrival);
    void dropSoundingEntry(size_t pos);
    ArpNote pickNext();
    void step();
    void turnStep();
    double nextInterval();
    void addOctaveCopies(int k);
    void removeOctaveCopies(int k);
    void queue(ArpNote record, int kind);
    bool push(const ArpNote& record);
    double toSamples(double quarterNotes) const { return quarterNotes * sampleRate_ * 60.0 / tempo_; }
    void collectAgain();
    bool byPitch() const { return mode_ <= 5; }

    std::array<ArpNote, kPoolSize> pool_{};
    size_t poolCursor_ = 0;
    std::array<int16_t, kPoolSize> list_{};
    size_t listSize_ = 0;
    std::array<uint32_t, kPoolSize> scratch_{};
    std::array<ArpNote, kQueueSize> queue_{};
    size_t queueCount_ = 0, queueRead_ = 0, queueWrite_ = 0;

    int currentIndex_ = -1;
    uint32_t sounding_ = kNone;
    // The sounding entry's note-on went out (a full queue may have refused
    // it; then its note-off is not queued either).
    bool soundingQueued_ = false;
    ArpNote sustained_{};
    int mode_ = 0, playMode_ = 0, octaveRange_ = 0;
    bool oneNoteRepeat_ = false, proportional_ = false;
    bool disabled_ = true;
    uint32_t arrivalCounter_ = 0;
    bool bounceUp_ = true, singlePlayed_ = false, sustainArmed_ = true;
    double tempo_ = 120.0, sampleRate_ = 44100.0;
    int blockSize_ = 512;
    double stepLength_ = 0.25;
    double gateInUse_ = 0.1, gateSet_ = 0.1;
    bool collecting_ = false, turnRunning_ = false;
    int stepsPlayed_ = 0;
    double remaining_ = 0.0, runPosition_ = 0.0, collectCountdown_ = 0.0, nextRest_ = 0.0;
    double stepAt_ = 0.0; // sample offset of the records a step queues
    double swing_ = 0.0;
    bool swingLong_ = true;
    int velocityMode_ = 0;
    float fixedVelocity_ = 0.0f;
    int playingState_ = 0;
};

} // namespace tarvik
