/*
 * Turns MIDI notes into a monophonic voice by cutting each block at its events. process()
 * alternates between handle(), which changes the voice state, and writeRun(), which renders that
 * state up to the next event. Note events pass through noteOn() or noteOff(), which pick the
 * sounding key and call takeOver(), retarget() or closeGate(). These set only targets, steps and
 * flags; samples are written in writeRun() alone. Parameters are copied before slicing, so one
 * block with events uses one set of settings throughout.
 */
#include "modules/midi/converters/NoteExtractor.h"

#include "model/context/DSPInfo.h"
#include "model/context/OSCArgument.h"
#include "model/dsp/WideLoops.h"
#include "model/tables/NoteFrequencyTable.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

NodletMIDIToFreqAmp::NodletMIDIToFreqAmp()
{
    // Every run writes each output at every sample of the block.
    declare(kTypeId, "Note Extractor").writesWholeBlocks();
    pins(SignalMIDI, 1, 0);
    pins(SignalSample, {},
         {"Frequency Output (Hz) [7.943, 12911.417]", "Amplitude Output [0, 1]", "Gate", "Trigger"});
    // Picking a mode also sets Always Retrig: off for Always Steal, which retriggers anyway, and
    // on for the other three.
    param(StealingMode, "Stealing Mode").choices({"Always Steal", "Use Lowest", "Use Highest", "Use Newest"})
        .onChange([this] {
            if (Parameter* retrig = getParameter(AlwaysRetrig))
                setParameterState(retrig, param(StealingMode).integer() != AlwaysSteal);
        });
    param(GlideTime, "Glide Time").range(0, 60000).step(0).value(1).unit("ms").decimals(3).control(Control::Slider);
    param(WheelRange, "Wheel Range").range(0, 14400).step(0.01).value(1200).unit("cents").decimals(5)
        .control(Control::TextBox);
    boolParam(AlwaysRetrig, "Always Retrig");
    boolParam(SmoothAmplitude, "Smooth amplitude changes").value(1);
    // This capacity is also the length limit of the list in noteOn().
    newest_.reserve(32);
    slices_.reserve(kSliceListCapacity);
    injected_.reserve(64);
    resetVoice();
}

// Callable from any thread, so it touches no voice state: it raises a flag, and the next process()
// turns that into an All Notes Off.
void NodletMIDIToFreqAmp::setProcessingMode(int32_t mode, bool notify)
{
    DeclaredNodlet::setProcessingMode(mode, notify);
    if (mode == ModeMute || mode == ModeBypass)
        allNotesOffPending_.store(true, std::memory_order_release);
}

// clear() keeps the capacity of newest_, which noteOn() relies on as its limit.
void NodletMIDIToFreqAmp::forgetHeld()
{
    held_.fill(0);
    cents_.fill(0.0f);
    newest_.clear();
}

// current_ depends on mode_ through noNote(), so the "no note" value fits the stealing mode in
// force. The parameter copies stay as they are.
void NodletMIDIToFreqAmp::resetVoice()
{
    frequency_ = Ramp{kIdleFrequency, 0.0, 0.0, false};
    amplitude_ = Ramp{};
    bend_ = 1.0;
    gate_ = 0.0;
    trigger_ = 0.0;
    current_ = noNote();
    forgetHeld();
}

// Only the held keys are dropped; gate, ramps and bend keep their values until start() or stop().
void NodletMIDIToFreqAmp::initialize()
{
    forgetHeld();
}

void NodletMIDIToFreqAmp::start()
{
    resetVoice();
}

void NodletMIDIToFreqAmp::stop()
{
    DeclaredNodlet::stop();
    resetVoice();
}

// Without the clamp, rounding could leave the value beside the target. The zero step marks the
// ramp as finished, which writeRun() tests for.
void NodletMIDIToFreqAmp::Ramp::advance()
{
    value += step;
    if (rising ? value >= target : value <= target) {
        value = target;
        step = 0.0;
    }
}

// Frequency and amplitude are left alone, so after a release the outputs keep the last pitch and
// level and only the gate falls.
void NodletMIDIToFreqAmp::closeGate()
{
    gate_ = 0.0;
    current_ = noNote();
}

// Needs k within 0..127. The glide starts from the present value, even in the middle of an earlier
// glide: from 440 to 880 Hz over 100 samples the step is 4.4. The wheel is left out of the target,
// because writeRun() multiplies it in and a bend must act at once, not glide.
void NodletMIDIToFreqAmp::retarget(int k)
{
    current_ = k;
    frequency_.target =
        double(noteFrequencyTable()[size_t(k)]) * double(std::exp2(cents_[size_t(k)] * (1.0f / 1200.0f)));
    frequency_.rising = frequency_.target > frequency_.value;
    if (glideLength_ > 0) {
        frequency_.step = (frequency_.target - frequency_.value) / double(float(glideLength_));
    } else {
        frequency_.value = frequency_.target;
        frequency_.step = 0.0;
    }
}

// Makes k the sounding note with its own level. A closed gate fires the trigger in any case; an
// open one only with retrig, so otherwise the new note is tied to the old one. Velocity 64 gives a
// target of about 0.504.
void NodletMIDIToFreqAmp::takeOver(int k, int velocity, bool retrig)
{
    // Must be read before the gate opens on the next line, or a first note would look tied.
    const bool fire = gate_ == 0.0 || retrig;
    gate_ = 1.0;
    amplitude_.target = double(float(velocity) * 0.007874016f);
    amplitude_.rising = amplitude_.target > amplitude_.value;
    const uint32_t fade = getDSPInfo() ? getDSPInfo()->fadeLength : 0;
    if (smooth_ && fade > 0) {
        amplitude_.step = (amplitude_.target - amplitude_.value) / double(fade);
    } else {
        amplitude_.value = amplitude_.target;
        amplitude_.step = 0.0;
    }
    retarget(k);
    if (fire)
        trigger_ = 1.0;
}

// The key is recorded as held even when it does not sound, so noteOff() can fall back to it later.
void NodletMIDIToFreqAmp::noteOn(int k, int velocity, float cents)
{
    held_[size_t(k)] = 1;
    cents_[size_t(k)] = cents;
    switch (mode_) {
    case AlwaysSteal:
        takeOver(k, velocity, true);
        break;
    // The "no note" value 129 lies above every key, so the first note wins. With 60 sounding, 64
    // is only held while 55 takes over.
    case UseLowest:
        if (k < current_)
            takeOver(k, velocity, alwaysRetrig_);
        break;
    // Mirror case: "no note" is -1, below every key.
    case UseHighest:
        if (k > current_)
            takeOver(k, velocity, alwaysRetrig_);
        break;
    default:
        // The list keeps its reserved room: past it the oldest entry goes.
        if (newest_.size() == newest_.capacity())
            newest_.erase(newest_.begin());
        newest_.push_back(uint8_t(k));
        takeOver(k, velocity, alwaysRetrig_);
        break;
    }
}

// Except in Always Steal, the voice falls back to a key still held. That goes through retarget()
// alone, so pitch glides while level, gate and trigger stay as they are. The gate closes when no
// key is left.
void NodletMIDIToFreqAmp::noteOff(int k)
{
    // Cleared before the searches below, which would otherwise find the released key again.
    held_[size_t(k)] = 0;
    cents_[size_t(k)] = 0.0f;
    switch (mode_) {
    case AlwaysSteal:
        gate_ = 0.0;
        return;
    case UseLowest:
        for (int j = 0; j < 128; ++j)
            if (held_[size_t(j)]) {
                retarget(j);
                return;
            }
        break;
    case UseHighest:
        for (int j = 127; j >= 0; --j)
            if (held_[size_t(j)]) {
                retarget(j);
                return;
            }
        break;
    default: {
        const auto it = std::find(newest_.begin(), newest_.end(), uint8_t(k));
        if (it != newest_.end())
            newest_.erase(it);
        // The back of the list is the latest key still held.
        if (!newest_.empty()) {
            retarget(newest_.back());
            return;
        }
        break;
    }
    }
    closeGate();
}

void NodletMIDIToFreqAmp::handle(const MIDIEvent& e)
{
    trigger_ = 0.0;
    const int note = e.data1 & 0x7F;
    const int velocity = e.data2 & 0x7F;
    switch (e.kind()) {
    // By MIDI convention a note-on with velocity 0 is a note-off.
    case 0x90:
        if (velocity != 0)
            noteOn(note, velocity, e.cents);
        else
            noteOff(note);
        break;
    case 0x80:
        noteOff(note);
        break;
    case 0xB0:
        if (e.data1 == 120 || e.data1 == 123) {
            closeGate();
            forgetHeld();
        }
        break;
    case 0xE0: {
        // The two 7-bit halves form 0..16383 with 8192 as rest. At 12288 and a range of 1200
        // cents, t is 0.5 and x is 0.5 octave, so the factor is about 1.414. A changed range takes
        // effect at the next wheel message.
        const int v = (e.data2 & 0x7F) * 128 + (e.data1 & 0x7F);
        const float t = float(v - 8192) * (1.0f / 8192.0f);
        const float x = float(double(t) * wheelRange_) * (1.0f / 1200.0f);
        bend_ = double(std::exp2(x));
        break;
    }
    default:
        break;
    }
}

namespace note_extractor {

// Held values: plain fills, the trigger's first sample written after.
NODLET_FORM_BODY void fillHeld(Sample* f, Sample* a, Sample* g, Sample* t, int32_t n, Sample fv, Sample av,
                               Sample gv)
{
    for (int32_t i = 0; i < n; ++i) {
        f[i] = fv;
        a[i] = av;
        g[i] = gv;
        t[i] = 0;
    }
}

// Both forms share the body of fillHeld(), so a change to the loop reaches both.
void fillHeldPortable(Sample* f, Sample* a, Sample* g, Sample* t, int32_t n, Sample fv, Sample av, Sample gv)
{
    fillHeld(f, a, g, t, n, fv, av, gv);
}

// Called only when the DSP info has useAVX2Forms set.
NODLET_AVX2_FORM void fillHeldAVX2(Sample* f, Sample* a, Sample* g, Sample* t, int32_t n, Sample fv, Sample av,
                                   Sample gv)
{
    fillHeld(f, a, g, t, n, fv, av, gv);
}

} // namespace note_extractor

// Renders length samples from offset at. An empty run returns early and leaves a pending trigger
// for the next run.
void NodletMIDIToFreqAmp::writeRun(uint32_t at, int32_t length)
{
    Sample* f = out(Frequency) + at;
    Sample* a = out(Amplitude) + at;
    Sample* g = out(Gate) + at;
    Sample* t = out(Trigger) + at;
    if (length <= 0)
        return;
    // Comparing with exactly 0.0 works because a finished or skipped ramp has its step assigned
    // 0.0.
    if (frequency_.step == 0.0 && amplitude_.step == 0.0) {
        const Sample fv = Sample(frequency_.value * bend_), av = Sample(amplitude_.value), gv = Sample(gate_);
        const DSPInfo* dsp = getDSPInfo();
        if (dsp && dsp->useAVX2Forms)
            note_extractor::fillHeldAVX2(f, a, g, t, length, fv, av, gv);
        else
            note_extractor::fillHeldPortable(f, a, g, t, length, fv, av, gv);
        // Written after the fill, which zeroes this sample; clearing trigger_ keeps the pulse one
        // sample long.
        t[0] = Sample(trigger_);
        trigger_ = 0.0;
        return;
    }
    // The ramps in locals: the output stores cannot alias them.
    Ramp frequency = frequency_, amplitude = amplitude_;
    const double bend = bend_;
    const Sample gv = Sample(gate_);
    for (int32_t i = 0; i < length; ++i) {
        // Each ramp moves before it is written: 100 to 200 in 4 samples gives 125, 150, 175, 200.
        if (amplitude.step != 0.0)
            amplitude.advance();
        if (frequency.step != 0.0)
            frequency.advance();
        f[i] = Sample(frequency.value * bend);
        a[i] = Sample(amplitude.value);
        g[i] = gv;
        t[i] = 0;
    }
    t[0] = Sample(trigger_);
    trigger_ = 0.0;
    // Stored back so the next run continues where this one ended.
    frequency_ = frequency;
    amplitude_ = amplitude;
}

void NodletMIDIToFreqAmp::takeParameters()
{
    const int32_t mode = std::clamp(param(StealingMode).integer(), 0, 3);
    if (mode != mode_) {
        // The mode is stored first because noNote() reads it. Keeping the old current_ would
        // compare new keys against the other mode's scale, such as 129 under Use Highest, which no
        // key exceeds.
        mode_ = mode;
        current_ = noNote();
    }
    const DSPInfo* dsp = getDSPInfo();
    // Milliseconds to samples: 10 ms at 48 samples per ms gives 480. Without DSP info the length
    // is 0 and notes jump to pitch.
    glideLength_ = saturated<int32_t>(param(GlideTime).value() * (dsp ? dsp->samplesPerMs : 0.0));
    wheelRange_ = param(WheelRange).value();
    alwaysRetrig_ = param(AlwaysRetrig).flag();
    smooth_ = param(SmoothAmplitude).flag();
}

void NodletMIDIToFreqAmp::process()
{
    const std::vector<MIDIEvent>* events = &midiInput(0);
    // The plain load spares most blocks the costlier exchange, which takes the request exactly
    // once.
    if (allNotesOffPending_.load(std::memory_order_relaxed) && allNotesOffPending_.exchange(false)) {
        // The injected All Notes Off follows the block's events at offset 0.
        injected_.assign(events->begin(), events->end());
        MIDIEvent off;
        off.status = 0xB0;
        off.data1 = 123;
        const auto at =
            std::find_if(injected_.begin(), injected_.end(), [](const MIDIEvent& e) { return e.offset > 0; });
        injected_.insert(at, off);
        events = &injected_;
    }
    // The copies only steer how events are handled: a block without any
    // leaves them for the next one that has.
    if (!events->empty())
        takeParameters();
    const int32_t n = int32_t(blockSize());
    sliceBlockByMIDIEvents(*events, slices_, n, 1);
    uint32_t at = 0;
    for (const BlockSlice& s : slices_) {
        if (s.kind == BlockSlice::Event) {
            handle(s.event);
        } else if (s.kind == BlockSlice::Run) {
            // Keeps the run inside the block, since writeRun() does no bounds check of its own.
            const int32_t length = std::min(s.runLength, n - int32_t(at));
            writeRun(at, length);
            at += uint32_t(std::max(length, 0));
        }
    }
}

// The method name must match in this list, the help and oscMessage().
void NodletMIDIToFreqAmp::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back("wheel_range_set");
}

bool NodletMIDIToFreqAmp::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (method == "wheel_range_set") {
        help = "Set the Wheel Range value:\n[float]";
        return true;
    }
    return DeclaredNodlet::getOSCMethodHelp(method, help);
}

// Anything but a leading float argument is ignored, an integer included. Only the parameter is set
// here; the voice picks it up in takeParameters().
void NodletMIDIToFreqAmp::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method != "wheel_range_set") {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    Parameter* p = getParameter(WheelRange);
    if (p && !args.empty() && args.front().type == OSCArgument::Float) {
        setParameterFloat(p, args.front().floatValue);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
