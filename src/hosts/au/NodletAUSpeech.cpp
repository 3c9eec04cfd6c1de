// The speech unit: its parameters, the notes processing captures, and the
// work that turns them into speech on the work-unit thread.
#include "hosts/au/NodletAU.h"

#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/WorkerThread.h"
#include "hosts/au/SpeechTune.h"
#include "model/events/MIDIEvent.h"
#include "model/parameters/Control.h"
#include "model/tables/SharedTables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace tarvik {

using namespace au;

namespace {

// Turns MIDI notes into speech in two stages: captureSpeechNotes() stores the newest note in the
// atomics of SpeechState and queues work, and speechTuneText() later applies what changed and
// speaks. Parameter changes take the same route, with a flag set before queueSpeechWork() so that
// the run finds it. tuneLines and lineCursor are not guarded by a lock: the work run updates them,
// and the call with id -1 fills them before processing starts.
constexpr int32_t kMaxSpeechVoices = 4096;
constexpr uint32_t kMaxPhonemeBytes = SpeechTune::kMaxPhonemeBytes;

} // namespace

void NodletAU::buildSpeechParameters()
{
    // A non-null speech_ also marks this as the speech unit: process() and getTuneLines() branch
    // on it.
    speech_ = std::make_unique<SpeechState>();
    const int choice = toGUIKind(Control::Choice), slider = toGUIKind(Control::Slider),
              check = toGUIKind(Control::Checkbox), area = toGUIKind(Control::TextArea);
    std::vector<Parameter*> made = {
        // The voices are known once the unit is open (init narrows the
        // range): a patch's voice, set before init, must fit until then.
        new Parameter(this, kParamVoice, "Voice", 0, choice, "", 0, kMaxSpeechVoices - 1, Parameter::CurveLinear),
        new Parameter(this, kParamPhoneme, "Phoneme", 0, choice, "", 0, int(SpeechTune::kPhonemeCount) - 1,
                      Parameter::CurveLinear),
        new Parameter(this, kParamPhonemeDuration, "Phoneme Duration", 1.0, 1.0, 10000.0, 0.01, slider, true, "ms",
                      3, Parameter::CurveLinear),
        new Parameter(this, kParamSinglePhonemeMode, "Single Phoneme Mode", true, check, true),
        new Parameter(this, kParamText, "Text: ", std::string(), area, true),
        new Parameter(this, kParamPhonemeText, "Text (phonemes): ", std::string(), area, true),
        new Parameter(this, kParamDurationScale, "Text Mode Duration Scale", 1.0, 0.01, 5.0, 0.01, slider, true, "x",
                      3, Parameter::CurveLinear),
        new Parameter(this, kParamOverridePitch, "Text Mode Override Pitch", true, check, true),
        new Parameter(this, kParamWordMode, "Text Mode Word Mode", false, check, true),
    };
    // Index 1 is the phoneme parameter, so its place in the list above has to stay the second.
    made[1]->addChoices(std::vector<std::string>(SpeechTune::kPhonemes.begin(), SpeechTune::kPhonemes.end()));
    // A parameter that addParameter() refuses is still owned here and is deleted.
    for (Parameter* p : made)
        if (!addParameter(p))
            delete p;
}

// Asks the unit for its channel anew on each call. The result is null without a unit, on an error,
// or when the returned size is not that of a pointer, so callers check it first.
const PAUSpeechChannel* NodletAU::speechChannel()
{
    if (!unit)
        return nullptr;
    const PAUSpeechChannel* channel = nullptr;
    uint32_t size = sizeof channel;
    if (unit->getProperty(kPropertySpeechChannel, kScopeGlobal, 0, &channel, &size) != kNoErr ||
        size != sizeof channel)
        return nullptr;
    return channel;
}

// Replaces the voice choices with the unit's names. If the channel or one of its functions is not
// available, it returns before clearing, and the wide range set at construction stays.
void NodletAU::readSpeechVoices()
{
    Parameter* voice = getParameter(kParamVoice);
    const PAUSpeechChannel* channel = speechChannel();
    int32_t count = 0;
    if (!voice || !channel || !channel->voiceCount || !channel->voiceName ||
        channel->voiceCount(channel->self, &count) != kNoErr)
        return;
    count = std::clamp(count, 0, kMaxSpeechVoices);
    std::vector<std::string> names;
    // The unit counts voices from 1 and the choices from 0, so voice 1 becomes choice 0.
    for (int32_t i = 1; i <= count; ++i) {
        char name[256] = {};
        // A voice whose name cannot be read keeps an empty entry; leaving it out would shift the
        // later choices onto the wrong voices.
        if (channel->voiceName(channel->self, i, name, sizeof name) != kNoErr)
            name[0] = 0;
        // Ends the string even if the unit filled the whole buffer.
        name[sizeof name - 1] = 0;
        names.emplace_back(name);
    }
    voice->clearChoices();
    voice->addChoices(names);
    // Three voices give the range 0 to 2; no voices give 0 to 0.
    voice->setMax(std::max(count - 1, 0));
}

std::string NodletAU::speechParameterText(int32_t id)
{
    Parameter* p = getParameter(id);
    return p ? p->getStringValue() : std::string();
}

// Copies parameter values into the atomics the work run reads, and raises flags for changes that
// need work. Returns false for an id that is not handled here. Cases that return early queue
// nothing, because their values are not needed until a note is spoken.
bool NodletAU::speechParameterChanged(int id, Parameter* p)
{
    SpeechState& s = *speech_;
    // Reads the parameter passed in when it is the one asked for, otherwise looks it up by id; the
    // -1 call relies on the lookup.
    auto flag = [&](int32_t which) {
        bool on = false;
        if (Parameter* q = which == id && p ? p : getParameter(which))
            q->getValue(on);
        return on;
    };
    auto real = [&](int32_t which) {
        double x = 1.0;
        if (Parameter* q = which == id && p ? p : getParameter(which))
            q->getValue(x);
        return x;
    };
    switch (id) {
    case kParamVoice:
        s.voiceChanged.store(true, std::memory_order_release);
        break;
    case kParamSinglePhonemeMode: {
        const bool on = flag(id);
        s.singlePhonemeMode.store(on, std::memory_order_release);
        // Leaving single phoneme mode makes the text start again from its first line.
        if (!on)
            s.cursorReset.store(true, std::memory_order_release);
        return true;
    }
    case kParamText:
        s.textChanged.store(true, std::memory_order_release);
        break;
    case kParamPhonemeText:
        s.phonemesChanged.store(true, std::memory_order_release);
        break;
    case kParamDurationScale:
        s.durationScale.store(real(id), std::memory_order_release);
        return true;
    case kParamOverridePitch:
        s.overridePitch.store(flag(id), std::memory_order_release);
        return true;
    case kParamWordMode:
        s.wordMode.store(flag(id), std::memory_order_release);
        // Word mode changes how the text is divided into lines, so the list has to be rebuilt even
        // though the text is the same.
        s.phonemesChanged.store(true, std::memory_order_release);
        break;
    case -1:
        // Before processing starts: the tune list is filled here, in the
        // mode the patch saved, so a loaded word-mode patch speaks words.
        s.singlePhonemeMode.store(flag(kParamSinglePhonemeMode), std::memory_order_release);
        s.voiceChanged.store(true, std::memory_order_release);
        s.durationScale.store(real(kParamDurationScale), std::memory_order_release);
        s.overridePitch.store(flag(kParamOverridePitch), std::memory_order_release);
        s.wordMode.store(flag(kParamWordMode), std::memory_order_release);
        // Built directly, without phonemesChanged, so the lines are there before the first run of
        // the queued work.
        s.tuneLines = SpeechTune::tuneLines(speechParameterText(kParamPhonemeText), s.wordMode.load());
        s.lineCursor = 0;
        break;
    default:
        return false;
    }
    queueSpeechWork();
    return true;
}

// Reduces the block's events to a few atomics, without locking or speaking here. Several notes in
// one block leave just the last frequency.
void NodletAU::captureSpeechNotes()
{
    SpeechState& s = *speech_;
    bool work = false;
    for (const MIDIEvent& e : getMIDIInputEvents(0)) {
        const uint8_t kind = e.status & 0xF0;
        // A note-on with velocity 0 counts as a note-off, as MIDI defines it, and falls to the
        // next branch.
        if (kind == 0x90 && (e.data2 & 0x7F) != 0) {
            // The frequency goes in before the flag, whose release store makes it visible to the
            // run that takes the flag.
            s.noteFrequency.store(SharedTables::noteFrequencies[e.data1 & 0x7F], std::memory_order_relaxed);
            s.noteOnPending.store(true, std::memory_order_release);
            work = true;
        } else if (kind == 0x80 || kind == 0x90) {
            s.noteOffPending.store(true, std::memory_order_release);
            // A note that ends before its work ran is dropped: on then off in one block speaks
            // nothing, while off then on leaves the new note pending.
            s.noteOnPending.store(false, std::memory_order_release);
            work = true;
        } else if (kind == 0xE0) {
            // Two 7-bit halves form a value centred on 8192: 8192 gives factor 1, and 0 gives 0.5,
            // an octave down. A bend alone queues no work, so it is heard from the next spoken
            // note.
            const int v = (e.data2 & 0x7F) * 128 + (e.data1 & 0x7F);
            s.bendFactor.store(std::exp2((v - 8192) / 8192.0), std::memory_order_relaxed);
        }
    }
    // Work that the thread did not accept earlier is offered again here, block after block, until
    // it is queued.
    if (work || s.workWaiting.load(std::memory_order_acquire))
        queueSpeechWork();
}

// Queues this module at most once. workWaiting remains set if there is no thread or it refuses,
// and clearing queued then lets the next attempt through.
void NodletAU::queueSpeechWork()
{
    SpeechState& s = *speech_;
    s.workWaiting.store(true, std::memory_order_release);
    // Already queued: that run reads the flags set before this call.
    if (s.queued.exchange(true, std::memory_order_acq_rel)) {
        s.workWaiting.store(false, std::memory_order_release);
        return;
    }
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing();
    WorkerThread* thread = pool ? pool->getWorkerThread() : nullptr;
    if (thread && thread->tryAddWorkUnit(this)) {
        // awaitSpeechWork() waits on this flag, which the run clears when nothing further is
        // queued.
        s.workBusy.store(true, std::memory_order_release);
        s.workWaiting.store(false, std::memory_order_release);
    } else {
        s.queued.store(false, std::memory_order_release);
    }
}

const std::vector<std::string>& NodletAU::getTuneLines() const
{
    static const std::vector<std::string> none;
    return speech_ ? speech_->tuneLines : none;
}

void NodletAU::speechTuneText()
{
    if (!speech_)
        return;
    SpeechState& s = *speech_;
    // Cleared before any flag is read: a change that arrives during the run then queues another
    // run and is not lost.
    s.queued.store(false, std::memory_order_release);
    s.workWaiting.store(false, std::memory_order_release);
    const PAUSpeechChannel* channel = speechChannel();

    // The channel is tested first, so without one the exchange is skipped and the request stays
    // for a later run. The text and note steps below use the same order.
    if (channel && s.voiceChanged.exchange(false, std::memory_order_acq_rel)) {
        int voice = 0;
        if (Parameter* p = getParameter(kParamVoice))
            p->getValue(voice);
        if (channel->stop)
            channel->stop(channel->self);
        // Choice 0 selects voice 1, matching readSpeechVoices().
        if (channel->setInfo)
            channel->setInfo(channel->self, kSpeechCurrentVoice, int64_t(voice) + 1);
    }

    if (channel && channel->textToPhonemes && s.textChanged.exchange(false, std::memory_order_acq_rel)) {
        const std::string text = SpeechTune::bounded(speechParameterText(kParamText));
        if (channel->stop)
            channel->stop(channel->self);
        if (channel->setInfo) {
            channel->setInfo(channel->self, kSpeechPhonemeOptions, 1);
            channel->setInfo(channel->self, kSpeechInputMode, kSpeechModeText);
        }
        // The first call, with a null buffer, asks for the size; the second converts.
        uint32_t size = 0;
        if (channel->textToPhonemes(channel->self, text.c_str(), nullptr, &size) == kNoErr && size > 0) {
            // One extra byte stays outside the stated room for the terminator: size 10 gives an
            // 11-byte buffer and a room of 10.
            std::vector<char> buffer(std::min(size, kMaxPhonemeBytes) + 1, 0);
            uint32_t room = static_cast<uint32_t>(buffer.size() - 1);
            if (channel->textToPhonemes(channel->self, text.c_str(), buffer.data(), &room) == kNoErr) {
                buffer.back() = 0;
                if (Parameter* p = getParameter(kParamPhonemeText)) {
                    setParameterValue(kParamPhonemeText, std::string(buffer.data()));
                    fireParameterUpdate(p, false);
                    s.phonemesForWindow.store(true, std::memory_order_release);
                }
                // Set ahead of the next step, so the converted phonemes become tune lines in this
                // same run.
                s.phonemesChanged.store(true, std::memory_order_release);
            }
        }
    }

    if (s.phonemesChanged.exchange(false, std::memory_order_acq_rel)) {
        s.tuneLines = SpeechTune::tuneLines(speechParameterText(kParamPhonemeText),
                                            s.wordMode.load(std::memory_order_acquire));
        // The old cursor means nothing in a new list, and a waiting reset is satisfied by this
        // one.
        s.lineCursor = 0;
        s.cursorReset.store(false, std::memory_order_release);
    }
    if (s.cursorReset.exchange(false, std::memory_order_acq_rel))
        s.lineCursor = 0;

    // A note-off ends the note spoken before; a note-on that came with it
    // (a legato step) is still spoken in this run.
    if (s.noteOffPending.load(std::memory_order_acquire) && s.speaking.load(std::memory_order_acquire)) {
        s.noteOffPending.store(false, std::memory_order_release);
        s.speaking.store(false, std::memory_order_release);
    }
    if (channel && s.noteOnPending.exchange(false, std::memory_order_acq_rel))
        speakPendingNote(*channel);
    // If more work was queued meanwhile, the flag stays set, so an offline block keeps waiting for
    // that run too.
    if (!s.queued.load(std::memory_order_acquire))
        s.workBusy.store(false, std::memory_order_release);
}

void NodletAU::awaitSpeechWork()
{
    // Offline blocks follow each other as fast as they are computed; the
    // work-unit thread, woken at the end of the last block, may not have
    // spoken yet. Real-time processing never comes here.
    // Work queued before any block ended (at init) has not been woken yet:
    // the wait wakes the thread itself, now and then, in case a wake-up
    // came while it was busy.
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing();
    // At most 2000 sleeps of a millisecond or more, so a run that never finishes delays the block
    // by some seconds instead of forever. The thread is woken on the first pass and on every
    // tenth.
    for (int i = 0; i < 2000 && speech_->workBusy.load(std::memory_order_acquire); ++i) {
        if (pool && i % 10 == 0)
            pool->wakeWorkUnitThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Builds the text for one note, from the phoneme parameters or the next tune line, and hands it to
// the channel in phoneme mode.
void NodletAU::speakPendingNote(const PAUSpeechChannel& channel)
{
    SpeechState& s = *speech_;
    // The bend scales the note's frequency: 440 Hz with factor 0.5 is spoken at 220 Hz.
    const double hz =
        s.bendFactor.load(std::memory_order_relaxed) * s.noteFrequency.load(std::memory_order_relaxed);
    // Read once, so the choice of text and the cursor step below agree even if the parameter
    // changes in between.
    const bool single = s.singlePhonemeMode.load(std::memory_order_acquire);
    std::string text;
    if (single) {
        std::string symbol;
        double duration = 1.0;
        if (Parameter* p = getParameter(kParamPhoneme))
            p->getValueText(symbol);
        if (Parameter* p = getParameter(kParamPhonemeDuration))
            p->getValue(duration);
        text = SpeechTune::singlePhoneme(symbol, duration, hz);
    } else {
        if (s.tuneLines.empty())
            return;
        // Starts over after the last line: with three lines, cursor 3 goes back to 0.
        if (s.lineCursor >= s.tuneLines.size())
            s.lineCursor = 0;
        const std::string& entry = s.tuneLines[s.lineCursor];
        // An empty line speaks nothing but still uses up its note, because the cursor advances
        // below.
        if (!entry.empty())
            text = SpeechTune::entryText(entry, s.wordMode.load(std::memory_order_acquire),
                                         s.durationScale.load(std::memory_order_acquire),
                                         s.overridePitch.load(std::memory_order_acquire), hz);
    }
    if (channel.setInfo)
        channel.setInfo(channel.self, kSpeechInputMode, kSpeechModePhoneme);
    if (!text.empty() && channel.speak)
        channel.speak(channel.self, text.c_str());
    s.speaking.store(true, std::memory_order_release);
    if (!single)
        ++s.lineCursor;
}

} // namespace tarvik
