/*
 * Gives polyphony tests a synthesizer voice whose output can be predicted sample by sample, and a
 * fixture that plays it through a PolyphonicNodlet. MIDI events given to block() reach the
 * adapter's input, and NoteVoice turns them into audio, an activity signal and an echo of the
 * notes it got. Voices are created by type string through the registry, so VoiceFactory::offer()
 * has to run before a voice group is built; SetUp() does this for fixture tests. The fixture's
 * sample stamp moves on with each block, so successive calls form one continuous timeline.
 */
#pragma once
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/VirtualParameter.h"
#include "model/registry/Factory.h"
#include "model/registry/NodletFactory.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "support/GroupTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tarvik::test {

// A sample-exact synthesizer voice: a sine at the note's pitch and
// velocity, cut at the event's sample, with a linear release of
// kRelease samples after its note-off. Inputs: audio (added at half level)
// and MIDI; outputs: audio, activity (1 while sounding, else 0) and MIDI
// (every note message it received). "Level" (id 0) scales the sine.
class NoteVoice : public Nodlet {
public:
    static constexpr const char* kType = "com.tarvik.test.NoteVoice";
    static constexpr uint32_t kRelease = 100;

    NoteVoice()
    {
        declare(kType, "Note Voice");
        setInstanceName(getInstanceName());
        setChannels(SignalSample, 1, 2);
        setChannels(SignalMIDI, 1, 1);
        addParameter(new Parameter(this, 0, "Level", 1.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0));
    }
    void process() override
    {
        processed().fetch_add(1, std::memory_order_relaxed);
        double level = 1.0;
        // Read once per block, so a new level takes effect at a block's start, not within it.
        getParameter(0)->getValue(level);
        const std::vector<MIDIEvent>& events = midiPorts().in(0);
        size_t next = 0;
        for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
            // Events due at sample k are taken before k is computed, so a note-on at offset 10
            // sets the activity output from sample 10. The scan stops at the first later offset,
            // so events must be sorted: with offsets 40 then 10, both act at 40.
            for (; next < events.size() && events[next].offset <= static_cast<int32_t>(k); ++next)
                take(events[next]);
            double gain = amplitude_;
            if (releaseLeft_ > 0)
                gain = amplitude_ * releaseLeft_-- / kRelease;
            else if (released_)
                gain = 0.0;
            samplePorts().out(0)[k] = Sample(level * gain * std::sin(phase_)) + samplePorts().in(0)[k] * Sample(0.5);
            // Activity follows the envelope, not the audio: it stays 1 where the sine crosses zero
            // or the level is 0, and input passing through doesn't raise it.
            samplePorts().out(1)[k] = gain != 0.0 ? Sample(1) : Sample(0);
            phase_ += increment_;
        }
        // Events at or past the block's end are still taken now: in a block of 64, a note-on at
        // offset 64 is echoed in this block and sounds from the next one's first sample.
        for (; next < events.size(); ++next)
            take(events[next]);
    }

    // process() calls of every NoteVoice. Any thread.
    static std::atomic<uint64_t>& processed()
    {
        static std::atomic<uint64_t> count{0};
        return count;
    }

private:
    // Holds one note at a time: a new note-on replaces the current note at once, even during its
    // release. The message is echoed before it is matched, so a note-off that changes nothing
    // still shows up at the MIDI output.
    void take(const MIDIEvent& e)
    {
        // Drops the channel bits, so notes on all sixteen channels are treated alike.
        const uint8_t kind = e.status & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            return;
        midiPorts().out(0).push_back(e);
        // A note-on with velocity 0 falls through to the branch below and acts as a note-off, as
        // MIDI defines it.
        if (kind == 0x90 && e.data2 != 0) {
            note_ = e.data1;
            amplitude_ = e.data2 / 127.0;
            // Radians per sample, from the note number alone; the event's cents play no part. Note
            // 69 gives 440 Hz, about 0.0627 at 44100 Hz, and note 81 gives twice that.
            increment_ = 2.0 * std::numbers::pi * 440.0 * std::pow(2.0, (e.data1 - 69) / 12.0) / dsp().sampleRate;
            phase_ = 0.0;
            released_ = false;
            releaseLeft_ = 0;
        } else if (e.data1 == note_ && !released_) {
            released_ = true;
            releaseLeft_ = kRelease;
        }
    }

    int note_ = -1;
    double amplitude_ = 0.0;
    double phase_ = 0.0;
    double increment_ = 0.0;
    // Starts as released with nothing left to fade, so a new voice is silent until its first
    // note-on.
    bool released_ = true;
    uint32_t releaseLeft_ = 0;
};

// Offers NoteVoice to the registry so that voices can be cloned and
// patches reloaded.
class VoiceFactory : public NodletFactory {
public:
    void list(std::vector<FactoryEntry>& out) override { out.push_back(entry()); }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        if (typeId != NoteVoice::kType)
            return nullptr;
        auto* voice = new NoteVoice;
        voice->setContext(context);
        return voice;
    }
    void clear() override {}
    static FactoryEntry entry() { return FactoryEntry(NoteVoice::kType, "Note Voice", "Test\tNote Voice"); }

    static void offer()
    {
        // The registry is given this object's address, so it is static to outlive every test, and
        // repeated calls offer the same factory.
        static VoiceFactory factory;
        Factory::instance()->addEntry(&factory, entry());
    }
};

// A group that plays notes: audio and MIDI in, audio, activity and MIDI out,
// one NoteVoice inside; its "Level" is exported as the group's parameter 0.
class VoiceFixture : public ::testing::Test {
protected:
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    // Takes the address of dsp, which must therefore stay declared before it.
    GroupContext context{&dsp};
    // Silent unless a test fills it. makeAdapter() hands out its raw data pointer, so change
    // samples in place and don't resize it while an adapter is in use.
    std::vector<Sample> input = std::vector<Sample>(64, Sample(0));
    uint64_t stamp = 0;

    void SetUp() override { VoiceFactory::offer(); }

    NodletGroup* makeVoiceGroup()
    {
        auto* group = new NodletGroup(nullptr);
        group->init(&context, &dsp);
        group->setInstanceName("Synth");
        group->setChannels(1, 2, 1, 1, 0, 0, 0, 0, 0, 0);
        Nodlet* voice = Factory::instance()->newInstance(&context, NoteVoice::kType, "");
        voice->init(&context, &dsp);
        group->addNodlet(voice);
        const std::string g = group->uidRef();
        const std::string v = voice->uidRef();
        // Channel numbers run through the sample ports first, then MIDI: input 1 is MIDI after one
        // audio input, and output 2 is MIDI after audio and activity. The group's own uid as
        // source means its inputs, as destination its outputs.
        for (const Link& link : {Link{g, 0, v, 0}, Link{g, 1, v, 1}, Link{v, 0, g, 0}, Link{v, 1, g, 1},
                                 Link{v, 2, g, 2}})
            EXPECT_TRUE(group->linkNodlets(link, true));
        group->addExportedParameter(new VirtualParameter(group, 0, voice->getParameter(0), "Level", 1));
        return group;
    }
    std::unique_ptr<PolyphonicNodlet> makeAdapter(uint64_t polyphony)
    {
        auto adapter = std::make_unique<PolyphonicNodlet>(&context, makeVoiceGroup(), polyphony);
        adapter->init(&context, &dsp);
        adapter->setSampleInputPointer(0, input.data());
        return adapter;
    }
    static MIDIEvent event(uint8_t status, int note, int velocity, int32_t offset, float cents = 0.0f)
    {
        MIDIEvent e;
        e.status = status;
        e.data1 = static_cast<uint8_t>(note);
        e.data2 = static_cast<uint8_t>(velocity);
        e.offset = offset;
        e.cents = cents;
        return e;
    }
    static MIDIEvent on(int note, int velocity = 100, int32_t offset = 0, float cents = 0.0f)
    {
        return event(0x90, note, velocity, offset, cents);
    }
    static MIDIEvent off(int note, int32_t offset = 0, float cents = 0.0f)
    {
        return event(0x80, note, 0, offset, cents);
    }
    // One block with these events; answers the first sample output.
    std::vector<Sample> block(PolyphonicNodlet& adapter, const std::vector<MIDIEvent>& events = {})
    {
        adapter.setCurrentStamp(stamp);
        adapter.getMIDIInputEvents(0) = events;
        adapter.process();
        // Emptied so that these events can't play again if the adapter is processed without
        // block().
        adapter.getMIDIInputEvents(0).clear();
        stamp += dsp.bufferSize;
        const Sample* out = adapter.getSampleOutputBuffer(0);
        // Returns a copy, so a test can keep one block's samples while it plays the next.
        return std::vector<Sample>(out, out + dsp.bufferSize);
    }
    static std::vector<int32_t> statesOf(const PolyphonicNodlet& adapter)
    {
        std::vector<int32_t> states;
        for (const VoiceState& s : adapter.getVoiceStates())
            states.push_back(s.state);
        return states;
    }
    static std::vector<int32_t> notesOf(const PolyphonicNodlet& adapter)
    {
        std::vector<int32_t> notes;
        for (const VoiceState& s : adapter.getVoiceStates())
            notes.push_back(s.note);
        return notes;
    }
};

} // namespace tarvik::test
