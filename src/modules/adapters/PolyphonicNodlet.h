#pragma once
#include "model/module/WrapperNodlet.h"
#include "modules/adapters/VoiceState.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class NodletGroup;

// The polyphony adapter: takes a group's place in the patch and runs N + 1
// copies of it as voices (N the polyphony, 1 to 128; the extra voice lets a
// stolen voice release while the new note starts). Voice 0 is the group
// handed in, voices 1..N are clones made through a selection document
// written to memory. Notes of the first MIDI input are spread over the
// voices with note protection and voice stealing; audio and discrete inputs
// reach every voice; the voices' sample outputs are summed, their MIDI and
// discrete outputs merged in offset order. The group's last sample output is
// each voice's activity output: a released voice whose activity output ends
// a block at 0.0 falls idle and costs nothing until it takes a note.
//
// Towards the rest of the patch the adapter shows its first voice: name,
// window, geometry, presets, properties and parameters, except the built-in
// parameters "Mode", "Randomize", "Mutate", "Use fades" and "Open UI", which
// are its own. Clones follow the first voice's parameters through link-table
// entries that the parameter pool never sees.
//
// Threads: construction, init, setVoiceCount, releaseVoices, takeFirstVoice, the settings
// setters and every forwarded operation on the GUI thread; process on the
// thread that evaluates the adapter (audio thread or a DSP worker). The voice
// lock "POLY" guards the voice list and the voice states: setVoiceCount holds
// it only to swap voices in and out (cloning and deleting run outside it),
// processing only tries it and is silent for a block in which it is held, so
// a voice is never deleted while a block uses it. The three settings are
// atomics read at each note.
class PolyphonicNodlet : public WrapperNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.PolyphonicNodlet";
    static constexpr uint64_t kMaxPolyphony = 128;

    enum NoteProtection : int32_t { ProtectNone = 0, ProtectAll = 1, ProtectLowest = 2, ProtectHighest = 3 };
    enum StealingPriority : int32_t {
        StealArbitrary = 0,
        StealQuietest = 1,
        StealClosest = 2,
        StealOldest = 3,
        StealNewest = 4,
    };

    // Told (done, total) after each clone is made; the GUI shows it in its
    // progress dialog ("Polyphonize", "Creating voice %zu of %zu").
    using CloneProgress = std::function<void(size_t done, size_t total)>;

    // Whether the adapter can run the group as voices: at least two sample
    // outputs (the last is the activity output), exactly one MIDI input and
    // no spectral input. why receives the reason when not.
    static bool canServe(NodletGroup* group, std::string& why);

    // Takes ownership of group (out of its parent already) as voice 0 and
    // clones polyphony voices from it. Throws InstantiationException, leaving
    // the group to the caller, when canServe refuses the group. The group's
    // parameter links, and the links inside it, survive.
    PolyphonicNodlet(NodletContext* context, NodletGroup* group, uint64_t polyphony,
                     const CloneProgress& progress = {});
    ~PolyphonicNodlet() override;

    // Settings, voice states and connectors (named after the first voice's).
    bool init(NodletContext* context, DSPInfo* dsp) override;
    void process() override;

    // Removes the last voices or clones new ones until there are polyphony + 1;
    // every sounding voice is cut off. Clones are made before the voice lock
    // is taken and removed voices are deleted after it is released. False,
    // with nothing changed, when a needed clone could not be made or the
    // voice lock could not be taken.
    bool setVoiceCount(uint64_t polyphony);
    // Takes every voice out of the adapter's blocks (under the voice lock):
    // from then on a block runs nothing and leaves the outputs as they are.
    void releaseVoices();
    // Hands back the first voice (marks cleared) and deletes every other
    // voice, releasing them first where releaseVoices has not; the adapter
    // is left empty and is deleted by the caller next.
    NodletGroup* takeFirstVoice();

    uint64_t getPolyphony() const { return polyphony_; }
    size_t getVoiceCount() const { return voices_.size(); }
    NodletGroup* getVoice(size_t index) const { return index < voices_.size() ? voices_[index] : nullptr; }

    int32_t getNoteProtection() const { return noteProtection_.load(std::memory_order_relaxed); }
    void setNoteProtection(int32_t protection) { noteProtection_.store(protection, std::memory_order_relaxed); }
    int32_t getStealingPriority() const { return stealingPriority_.load(std::memory_order_relaxed); }
    void setStealingPriority(int32_t priority) { stealingPriority_.store(priority, std::memory_order_relaxed); }
    bool getRetrigger() const { return retrigger_.load(std::memory_order_relaxed); }
    void setRetrigger(bool on) { retrigger_.store(on, std::memory_order_relaxed); }

    // The voice states as the last block left them (empty before init).
    // Tests and views; not while a block runs.
    const std::vector<VoiceState>& getVoiceStates() const { return states_; }

    // Frequency of a note and cents in single precision.
    static float noteFrequency(int32_t note, float cents);

    // Lifecycle forwarded to the voices
    void setParentGroup(NodletGroup* group) override;
    void prepareSave() override;
    // The first voice's steps; then the clones take over parameter links
    // that were made inside the first voice after they were cloned (a patch
    // builds its links after its modules).
    void finishLoad() override;
    void start() override;
    void stop() override;
    void setProcessingMode(int32_t mode, bool notify) override;
    void offlineChanged() override;
    bool resetDSPInfo(DSPInfo* dsp) override;

    // The first voice's side (WrapperNodlet forwards the rest)
    Nodlet* wrapped() const override;
    // Every voice: each runs through a walk of its own.
    void getRunGroups(std::vector<Nodlet*>& out) const override;
    void setUID(const std::string& uid) override;
    // Kept-no-fades ids on the adapter's own link table, the rest on the
    // first voice's.
    void addLink(int id, Parameter* listener) override;
    void removeLink(int id, Parameter* listener) override;
    // The first voice's pairs without those of its kept built-ins, then the
    // adapter's own; the entries that make the clones follow stay hidden.
    void getAllLinks(std::vector<LinkPair>& out) const override;

protected:
    // No step-by-step path, whatever the voices could do.
    int32_t neverOffered() const override { return FlagStepByStep; }
    // "Set As Current" updates are fired on the adapter too.
    bool firesOwnUpdate(int id) const override;

private:
    // A recorded parameter link, by owner UID and parameter id.
    struct SavedLink {
        std::string producerUID;
        int producerId = 0;
        std::string listenerUID;
        int listenerId = 0;
    };
    // A clone and, for each module UID of the first voice, its counterpart.
    struct Clone {
        NodletGroup* voice = nullptr;
        std::map<std::string, std::string> uids;
    };

    NodletGroup* first() const { return voices_.empty() ? nullptr : voices_.front(); }

    // The selection document of the first voice (group and the parameter
    // links inside it); empty when it could not be written.
    std::string writeVoiceTemplate();
    // count clones of the template, each finished and with bypassed sinks;
    // fewer when one could not be built.
    std::vector<Clone> makeClones(const std::string& text, size_t count, const CloneProgress& progress);
    // The first voice's parameters that clones follow.
    void collectFollowed(NodletGroup* reference, std::vector<Parameter*>& out) const;
    void followFirstVoice(NodletGroup* voice);
    void unfollow(NodletGroup* reference, NodletGroup* voice);
    // The first voice's inner parameter links made again inside each clone.
    void copyInnerLinks();
    // Every parameter of a module inside the first voice is followed by the
    // same parameter in each clone (a modulator linked to it from outside
    // moves every voice), except those a link inside the voice moves or is
    // moved by: each voice's own modulation stays its own. Idempotent; run
    // once the links are in place.
    void followInnerParameters();
    void unfollowInner(NodletGroup* reference, NodletGroup* voice);
    Parameter* resolve(const std::string& uid, int id) const;

    // Voice states for voices_.size() voices, every voice idle and free.
    // Callers hold the voice lock or run before processing can.
    void allocateVoiceStates();
    void freeVoiceStates();

    // Processing (PolyphonicNodletProcessing.cpp)
    void routeEvent(const MIDIEvent& event, uint64_t stamp);
    void noteOn(const MIDIEvent& event, uint64_t stamp);
    void noteOff(const MIDIEvent& event);
    void retriggerNote(const MIDIEvent& event);
    // The first voice with the note and cents, in any state; -1 when none.
    int32_t findNote(int32_t note, float cents) const;
    void startVoice(size_t index, const MIDIEvent& event, uint64_t stamp, float frequency);
    // The stored pitch bend and program change at the event's offset, then
    // the event.
    void sendStoredThenNote(size_t index, const MIDIEvent& event);
    void sendToVoice(size_t index, const MIDIEvent& event);
    // To every voice that is not idle (note >= 0: only those with that note).
    void sendToSounding(const MIDIEvent& event, int32_t note);
    int32_t chooseSteal(float frequency);
    // The free stack holds each idle voice exactly once.
    void pushFree(int32_t index);
    void takeFromFree(size_t index);
    void runVoice(size_t index, uint64_t stamp);

    std::vector<int32_t> freeVoices_;
    std::vector<VoiceState> states_;
    std::vector<VoiceState*> candidates_;
    std::atomic<int32_t> noteProtection_{ProtectLowest};
    std::atomic<int32_t> stealingPriority_{StealQuietest};
    std::atomic<bool> retrigger_{false};
    uint64_t polyphony_ = 0;
    MIDIEvent lastPitchBend_;
    bool hasPitchBend_ = false;
    MIDIEvent lastProgramChange_;
    bool hasProgramChange_ = false;
    std::vector<NodletGroup*> voices_;  // owned
    std::vector<NodletGroup*> released_;  // owned, out of the blocks (releaseVoices)
    // For each clone (voices_[1..]), its UID map from the first voice.
    std::vector<std::map<std::string, std::string>> cloneUIDs_;
    MutexOLD voiceLock_{"POLY"};
};

} // namespace tarvik
