#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarvik {
// The device library's own build of the transport record; the inline
// namespace keeps its symbols apart from the application's.
inline namespace rwdev {

// The 128-byte transport record that travels with every block, byte for byte
// inside the link's shared block (little-endian). Positions in quarter notes.
// Plain data: the thread that fills a record owns it.
struct SyncInfo {
    double samplePosition;
    double sampleRate;
    double hostTime;  // not used here; 0
    double ppqPosition;
    double tempo;
    double barStartPpq;
    double loopStartPpq;
    double loopEndPpq;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t reserved72;  // not supplied by the mixer; 0
    uint8_t reserved76[8];
    uint8_t isPlaying;
    uint8_t reserved85;
    uint8_t isLooping;
    uint8_t transportChanged;
    uint8_t barInBlock;
    uint8_t loopInBlock;
    uint16_t blockFrames;
    int32_t samplesToNextBar;
    double ppqPerBar;
    double blockPpq;
    double lastLoggedPpq;
    uint8_t reserved120[8];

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
    // Stopped, 120 bpm, 4/4, no next bar known.
    void init();
    // Readies the record for a block; a playing record that fails a check is
    // logged with the owner's name and reset to the defaults, and the check's
    // code is returned (0 when it passed). Never throws. Real-time callers
    // pass no owner: nothing is logged and they report the code later.
    int32_t prepare(int32_t frames, double rate, const char* ownerName);
    // The first failed check of a playing record, 0 when usable or stopped;
    // may switch looping off. Logs nothing.
    int32_t valid();
    void log(int32_t code, const char* ownerName);

private:
    int32_t check();
};

static_assert(sizeof(SyncInfo) == 128);
static_assert(std::is_standard_layout_v<SyncInfo>);
static_assert(offsetof(SyncInfo, ppqPosition) == 24);
static_assert(offsetof(SyncInfo, tempo) == 32);
static_assert(offsetof(SyncInfo, barStartPpq) == 40);
static_assert(offsetof(SyncInfo, loopEndPpq) == 56);
static_assert(offsetof(SyncInfo, timeSigNumerator) == 64);
static_assert(offsetof(SyncInfo, timeSigDenominator) == 68);
static_assert(offsetof(SyncInfo, isPlaying) == 84);
static_assert(offsetof(SyncInfo, isLooping) == 86);
static_assert(offsetof(SyncInfo, transportChanged) == 87);
static_assert(offsetof(SyncInfo, barInBlock) == 88);
static_assert(offsetof(SyncInfo, loopInBlock) == 89);
static_assert(offsetof(SyncInfo, blockFrames) == 90);
static_assert(offsetof(SyncInfo, samplesToNextBar) == 92);
static_assert(offsetof(SyncInfo, ppqPerBar) == 96);
static_assert(offsetof(SyncInfo, blockPpq) == 104);
static_assert(offsetof(SyncInfo, lastLoggedPpq) == 112);

// Frames from position to the next bar line, at least 0; 0 at a bar start.
// Tempo or rate that give no finite distance give 0.
int32_t samplesToNextBar(double tempo, double position, double barStart, double numerator, double denominator,
                         double sampleRate);
// Frames from position to the next whole quarter note, not beyond the bar.
int32_t samplesToNextBeat(double tempo, double position, double barStart, double numerator, double denominator,
                          double sampleRate);

} // namespace rwdev
} // namespace tarvik
