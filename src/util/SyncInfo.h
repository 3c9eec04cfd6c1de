#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace tarvik {

// The transport record a sync source fills once per block and its listeners
// read. Its layout is fixed to the byte (128 bytes, little-endian): it is also
// the transport format of the device-library link's shared memory, and the
// device library builds this same record.
//
// Positions are in quarter notes (ppq). A producer writes the fields up to
// `changed`, then calls prepare(), which fills the computed fields or, for a
// playing transport that does not make sense, logs it and resets the record.
// Only the producer writes a record; no lock.
struct SyncInfo {
    double samplePosition;   // running sample count of the producer at block start
    double sampleRate;       // Hz
    double hostTime;         // ns, 0 when the producer has none
    double ppqPos;           // position at block start
    double tempo;            // quarter notes per minute
    double barStartPos;      // start of the current bar
    double loopStart;
    double loopEnd;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t reserved72;      // written 0 by every producer
    uint8_t reserved76[8];
    uint8_t playing;
    uint8_t reserved85;
    uint8_t looping;
    uint8_t changed;         // play state changed or position jumped in this block
    uint8_t crossesBar;      // computed: a bar starts within this block
    uint8_t crossesLoopEnd;  // computed: the loop wraps within this block
    uint16_t blockFrames;    // block length in samples (low 16 bits)
    int32_t samplesToNextBar;   // computed
    double quarterNotesPerBar;  // computed
    double blockQuarterNotes;   // computed: quarter notes per block
    double lastLoggedPPQ;       // ppqPos at the last log line of this record
    uint8_t reserved120[8];

    // Reason codes of valid() and of a refused record in prepare().
    enum Reason : int32_t {
        Ok = 0,
        BadSampleRate = 1,
        BadTempo = 3,
        BadNumerator = 5,
        BadDenominator = 6,
        BarStartAfterPosition = 7,
        PositionBeyondBar = 8,
        BadLoopEnd = 9,
        BadLoopStart = 10,
    };

    SyncInfo() { init(); }

    // Stopped, 120 bpm, 4/4 at position 0; see the field defaults.
    void init();

    // Completes the record for a block of frameCount samples at sampleRate.
    // A playing record that fails a check is logged as an error line with
    // the owner's name and reset to its defaults; the check's code is
    // returned (0 when it passed). Without an owner (nullptr) nothing is
    // logged: real-time callers report the code later. Producer's thread.
    int32_t prepare(int32_t frameCount, double sampleRate, const char* ownerName);
    int32_t prepare(int32_t frameCount, double sampleRate, const std::string& ownerName)
    {
        return prepare(frameCount, sampleRate, ownerName.c_str());
    }

    // The code of the first failed check of a playing record (0 when it may
    // be used or is stopped). Never logs or resets, but switches looping off
    // when the loop range is inconsistent.
    int32_t valid();

    // Writes the record as one log line: an error line when code is not 0.
    void log(int32_t code, const std::string& ownerName);

    // The line log() writes, without updating lastLoggedPPQ.
    std::string logText(int32_t code, const std::string& ownerName) const;

private:
    int32_t check(double rate);
};

static_assert(sizeof(SyncInfo) == 128, "SyncInfo layout is fixed");
static_assert(std::is_standard_layout_v<SyncInfo>);
static_assert(offsetof(SyncInfo, samplePosition) == 0);
static_assert(offsetof(SyncInfo, sampleRate) == 8);
static_assert(offsetof(SyncInfo, hostTime) == 16);
static_assert(offsetof(SyncInfo, ppqPos) == 24);
static_assert(offsetof(SyncInfo, tempo) == 32);
static_assert(offsetof(SyncInfo, barStartPos) == 40);
static_assert(offsetof(SyncInfo, loopStart) == 48);
static_assert(offsetof(SyncInfo, loopEnd) == 56);
static_assert(offsetof(SyncInfo, timeSigNumerator) == 64);
static_assert(offsetof(SyncInfo, timeSigDenominator) == 68);
static_assert(offsetof(SyncInfo, reserved72) == 72);
static_assert(offsetof(SyncInfo, playing) == 84);
static_assert(offsetof(SyncInfo, looping) == 86);
static_assert(offsetof(SyncInfo, changed) == 87);
static_assert(offsetof(SyncInfo, crossesBar) == 88);
static_assert(offsetof(SyncInfo, crossesLoopEnd) == 89);
static_assert(offsetof(SyncInfo, blockFrames) == 90);
static_assert(offsetof(SyncInfo, samplesToNextBar) == 92);
static_assert(offsetof(SyncInfo, quarterNotesPerBar) == 96);
static_assert(offsetof(SyncInfo, blockQuarterNotes) == 104);
static_assert(offsetof(SyncInfo, lastLoggedPPQ) == 112);

// Samples from ppq to the next bar line (at least 0); 0 when ppq is the bar
// start. Values that are not finite (tempo or sample rate 0) give 0.
int32_t samplesToNextBar(double tempo, double ppq, double barStart, int32_t numerator,
                         int32_t denominator, double sampleRate);

// Samples from ppq to the next whole quarter note, not beyond the next bar.
int32_t samplesToNextBeat(double tempo, double ppq, double barStart, int32_t numerator,
                          int32_t denominator, double sampleRate);

} // namespace tarvik
