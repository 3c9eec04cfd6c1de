#pragma once
#include <cstdint>

namespace tarvik {

struct SyncInfo;

// The transport of one block as every plug-in format hands it to its
// plug-in: from the sync source the module follows, or the standing
// default (stopped at 0, 120 bpm, 4/4) without one. Each format maps it to
// its own record; the other way, a transport-sending plug-in's report
// becomes the module's own SyncInfo through fromPlugin.
//
// Threads: plain values; the processing thread fills them per block.
struct HostTransport {
    double samplePosition = 0.0;
    double sampleRate = 44100.0;
    double hostTimeNanos = 0.0;
    double ppqPosition = 0.0;
    double tempo = 120.0;
    double barStart = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    int32_t samplesToNextClock = 0;
    bool hasSource = false;  // the loop positions are meaningful only then
    bool playing = false;
    bool looping = false;
    bool changed = false;  // the source said so, or the tempo moved since lastTempo

    // From the followed source's record, or the default when it is null;
    // standingPosition is the default's sample position (a format whose
    // plug-ins expect the running block count there passes it).
    static HostTransport forBlock(const SyncInfo* source, double sampleRate, double hostTimeNanos,
                                  double lastTempo, double standingPosition = 0.0);

    // A position or time as a whole number for a plug-in's record: 0 for
    // what is not finite, held within the 64-bit range.
    static int64_t whole(double value);

    // Samples at rate from the position to the next whole quarter note, not
    // beyond the bar's end; 0 when the tempo says nothing.
    double samplesToNextBeat(double rate) const;

    // What a plug-in reported, field by field valid or not.
    struct PluginReport {
        double samplePosition = 0.0, sampleRate = 0.0, hostTimeNanos = 0.0, ppqPosition = 0.0, tempo = 0.0;
        double barStart = 0.0, loopStart = 0.0, loopEnd = 0.0;
        int32_t numerator = 4, denominator = 4, samplesToNextClock = 0;
        bool hostTimeValid = false, ppqValid = false, tempoValid = false, barsValid = false, loopValid = false;
        bool signatureValid = false, clockValid = false;
        bool playing = false, looping = false, changed = false;
    };
    // Rewrites out (reset to its defaults first) from the report; a bar
    // start the plug-in gives is taken only while the position lies within
    // the first bar, otherwise it is the start of the bar holding the
    // position.
    static void fromPlugin(const PluginReport& report, SyncInfo& out);
};

} // namespace tarvik
