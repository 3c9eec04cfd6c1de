#pragma once
#include "model/events/BlockSlice.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Small building blocks that watch a MIDI stream and hand it on unchanged:
// the voice counter, the time delta and the activity trigger report what
// they see on a value output; the note closer ends every held note when its
// trigger fires. Each has an ordinary form (sample value pin) and a twin
// (discrete value pin), chosen by the discrete flag at construction. No
// parameters of their own and no window.
//
// Threads: process, start and stop on the processing thread (start and stop
// while no block runs); the rest on the GUI thread.
class MIDIReporter : public MIDIDiscreteTwin {
public:
    // Hands the input on, then walks the block cut at its events (sample
    // exact): event() for each event, run() for each run between them, whose
    // samples the ordinary form fills with value().
    void process() override;

protected:
    // valueOut: the reporter's value output name (MIDI input 1, MIDI output
    // "MIDI Passthrough").
    MIDIReporter(int discrete, const TypeIdFor<int> (&ids)[2], const char* name, const char* valueOut);
    // Appends every input event to the MIDI output, unchanged and in order.
    void passThrough();
    // The twin's value event at offset (nothing in the ordinary form).
    void report(int32_t offset, double value);

    virtual void event(const MIDIEvent&) {}
    virtual void run(int32_t) {}
    virtual double value() const { return 0.0; }

    std::vector<BlockSlice> slices_;
};

// "Voice Counter": the number of notes held over all 16 channels, each
// known by (note, cents); all-sound-off and all-notes-off empty a channel.
class MIDIVoiceCounter : public MIDIReporter {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIVoiceCounter"},
                                                  {1, "com.tarvik.discrete.MIDIVoiceCounter"}};
    explicit MIDIVoiceCounter(int discrete = 0);

    int32_t voiceCount() const { return count_; }

protected:
    void event(const MIDIEvent& e) override;
    double value() const override { return double(count_); }

private:

    MIDINoteMonitor voices_{16};
    int32_t count_ = 0;
};

// "Time Delta": samples between the last two channel messages, counted over
// block boundaries; system messages are ignored. Start and stop begin a new
// measurement.
class MIDITimeDelta : public MIDIReporter {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDITimeDelta"},
                                                  {1, "com.tarvik.discrete.MIDITimeDelta"}};
    explicit MIDITimeDelta(int discrete = 0);
    void start() override;
    void stop() override;

protected:
    void event(const MIDIEvent& e) override;
    void run(int32_t length) override;
    double value() const override { return double(delta_); }

private:
    void reset();

    int64_t total_ = 0;
    int64_t delta_ = 0;
    bool waiting_ = true;
};

// "MIDI Activity": a one-sample 1.0 at each message (several at one sample
// give one), or one discrete event per message in the twin.
class MIDIActivity : public MIDIReporter {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIActivity"},
                                                  {1, "com.tarvik.discrete.MIDIActivity"}};
    explicit MIDIActivity(int discrete = 0);
    void process() override;
};

// "MIDI Note Closer": hands its input on and, when the trigger fires (a
// sample truncating to 1; in the twin an event of value exactly 1.0), ends
// every note held at that moment with a note-on of velocity 0 at the
// trigger's offset. Events and triggers are taken in time order, so a note
// that starts after a trigger in the same block stays held for the next.
class MIDINoteCloser : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDINoteCloser"},
                                                  {1, "com.tarvik.discrete.MIDINoteCloser"}};
    explicit MIDINoteCloser(int discrete = 0);
    void process() override;

    size_t heldNotes() const;

private:
    // Passes and tracks the input events before offset `until` (exclusive),
    // from index `next` on; returns the new index.
    size_t passUntil(size_t next, int64_t until);
    void closeAll(int32_t offset);

    MIDINoteMonitor held_{16};
};

} // namespace tarvik
