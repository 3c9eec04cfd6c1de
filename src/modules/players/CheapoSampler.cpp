/*
 * Turns MIDI notes into twelve one-voice sample players, each writing to its own output. File
 * choices wait in one slot per pitch class until process() or the idle pass takes them into
 * current_, under a single gate. process() clears the outputs, cuts the block at its MIDI events,
 * adopts waiting files, then walks the slices in order: handle() changes the voices at an event
 * and render() advances them through the run between events. A voice points straight into the
 * samples of its current file, so file and voice have to change together.
 */
#include "modules/players/CheapoSampler.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/AudioFileChoices.h"

#include <algorithm>

namespace tarvik {

namespace {

// Entry k belongs to parameter FileForC + k, output k and voice k, with C as 0 and B as 11.
const char* const kClassFileNames[CheapoSampler::kClasses] = {
    "File for C",  "File for C#", "File for D",  "File for D#", "File for E",  "File for F",
    "File for F#", "File for G",  "File for G#", "File for A",  "File for A#", "File for B"};

} // namespace

CheapoSampler::CheapoSampler()
{
    declare(kTypeId, "Tamboro Sampler");
    pins(SignalMIDI, 1, 0);
    pins(SignalSample, 0, kClasses);
    for (uint32_t k = 0; k < kClasses; ++k)
        poolFileParam(static_cast<int>(FileForC + k), kClassFileNames[k], "isMediaPoolAudio");
    poolShortcutParam(Shortcut);
    // render() multiplies by this value directly, so it is a linear factor: 1 leaves the level
    // alone, and the upper limit of about 3.162 is 10 dB.
    param(MasterVolume, "Master Volume")
        .range(0, 3.1622776601683795)
        .value(1)
        .step(0.01)
        .unit("dB")
        .decimals(3)
        .curve(Parameter::CurveAmplitudeCube)
        .control(Control::Slider);
    // Reserved up front so that filling the list during process() needs no allocation up to this
    // many slices.
    slices_.reserve(kSliceListCapacity);
    // The callbacks capture k by value, because they run long after the loop variable is gone.
    for (uint32_t k = 0; k < kClasses; ++k)
        choices_.push_back(std::make_unique<AudioFileChoices>(
            *getParameter(static_cast<int>(FileForC + k)),
            [this, k](const std::string&, const std::string& name, int) {
                getParameter(static_cast<int>(FileForC + k))->addChoice(name);
            },
            [this, k](const std::string&, const std::string& name, int) {
                getParameter(static_cast<int>(FileForC + k))->removeChoice(name);
            },
            MediaPool::Audio));
}

CheapoSampler::~CheapoSampler()
{
    if (idleRegistered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    for (const HeldAudioFile& held : current_)
        releasePooledAudio(held);
}

void CheapoSampler::initialize()
{
    DeclaredNodlet::initialize();
    if (!idleRegistered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        idleRegistered_ = true;
    }
}

void CheapoSampler::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    // A change of all parameters at once renews all twelve choices. Otherwise only ids 0 to 11
    // choose a file; the volume needs nothing here, as render() reads it.
    if (id == AllParameters) {
        for (uint32_t k = 0; k < kClasses; ++k)
            chooseFile(k);
    } else if (id >= FileForC && id < FileForC + static_cast<int>(kClasses)) {
        chooseFile(static_cast<uint32_t>(id - FileForC));
    }
}

void CheapoSampler::fileAdded(const std::string&, const std::string& name, int)
{
    for (uint32_t k = 0; k < kClasses; ++k)
        getParameter(static_cast<int>(FileForC + k))->addChoice(name);
}

void CheapoSampler::fileRemoved(const std::string&, const std::string& name, int)
{
    for (uint32_t k = 0; k < kClasses; ++k)
        getParameter(static_cast<int>(FileForC + k))->removeChoice(name);
}

void CheapoSampler::chooseFile(uint32_t pitchClass)
{
    const Parameter* p = getParameter(static_cast<int>(FileForC + pitchClass));
    const HeldAudioFile held = p ? holdPooledAudio(p->getStringValue()) : HeldAudioFile{};
    setPendingFile(pitchClass, held);
}

void CheapoSampler::setPendingFile(uint32_t pitchClass, const HeldAudioFile& held)
{
    if (pitchClass >= kClasses) {
        // The module already owns the reference, so a class out of range has to give it back here.
        releasePooledAudio(held);
        return;
    }
    // A file without frames or channels sounds as none.
    const bool usable = held.file && held.file->getNumChannels() > 0 && held.file->getNumFrames() > 0;
    // The flag describes the newest choice, not the file in current_. Once an unusable file is
    // chosen, handle() starts no more notes on the old one, even before the hand-over.
    fileChosen_[pitchClass].store(usable, std::memory_order_relaxed);
    pending_[pitchClass].offer(held);
}

void CheapoSampler::adoptPendingFile(uint32_t pitchClass)
{
    HeldAudioFile chosen;
    if (!pending_[pitchClass].take(chosen))
        return;
    // The voice stops before the release, since its samples pointer leads into the file being
    // given up.
    voices_[pitchClass].playing = false;
    releasePooledAudio(current_[pitchClass]);
    current_[pitchClass] = chosen;
}

void CheapoSampler::onNonGuiIdle()
{
    bool waiting = false;
    for (const PendingPooledFile& slot : pending_)
        waiting = waiting || slot.waiting();
    // All slots share one gate, so a single entry serves all twelve hand-overs, and the gate is
    // left alone when nothing waits.
    if (!waiting || !gate_.enterIdle(*this))
        return;
    for (uint32_t k = 0; k < kClasses; ++k)
        adoptPendingFile(k);
    gate_.leave();
}

void CheapoSampler::handle(const MIDIEvent& event)
{
    const uint8_t kind = event.kind();
    // The octave drops out: notes 60 and 72 both give 0, 61 gives 1. A second C therefore restarts
    // the voice of the first, and a note-off of either stops it.
    const uint32_t k = (event.data1 & 0x7F) % kClasses;
    const uint8_t velocity = event.data2 & 0x7F;
    // In MIDI a note-on with velocity 0 counts as a note-off.
    if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
        voices_[k].playing = false;
    } else if (kind == 0x90) {
        PxAudioFile* file = current_[k].file;
        if (!file || !fileChosen_[k].load(std::memory_order_relaxed) || file->getNumFrames() == 0)
            return;
        Voice& v = voices_[k];
        v.position = 0.0;
        v.amplitude = static_cast<float>(velocity) * (1.0f / 127.0f);
        v.samples = file->getChannelData(0);
        v.end = static_cast<float>(file->getNumFrames());
        // File frames per output sample: a 44100 Hz file at a processing rate of 48000 Hz advances
        // by 0.91875.
        v.increment = file->format.samplerate * (1.0 / dsp().sampleRate);
        v.playing = v.samples != nullptr;
    } else if (kind == 0xB0 && ((event.data1 & 0x7F) == 120 || (event.data1 & 0x7F) == 123)) {
        for (Voice& v : voices_)
            v.playing = false;
    }
}

void CheapoSampler::render(uint32_t start, uint32_t length)
{
    if (length < 4)
        return;
    const double volume = param(MasterVolume).value();
    for (uint32_t k = 0; k < kClasses; ++k) {
        Voice& v = voices_[k];
        // Running out of file does not clear playing, so the position test is what keeps a
        // finished voice silent until the next note-on.
        if (!v.playing || !(v.position < v.end))
            continue;
        Sample* o = out(static_cast<int>(k)) + start;
        const double e = v.increment;
        double c = v.position;
        const double gain = v.amplitude * volume;
        for (uint32_t g = 0; g < length / 4; ++g) {
            const double q1 = c + e, q2 = q1 + e, q3 = q2 + e, next = q3 + e;
            // A group of four is written only if the position after it is still within the file.
            // With end 10 and increment 1, the group from 4 ends at 8 and plays; the one from 8
            // would end at 12, so the voice stops there. Storing that 12 as the position makes
            // later calls skip the voice.
            if (next > v.end) {
                c = next;
                break;
            }
            const double q[4] = {c, q1, q2, q3};
            for (int s = 0; s < 4; ++s) {
                const int64_t i = static_cast<int64_t>(q[s]);
                // Linear interpolation: position 2.25 gives three quarters of sample 2 plus one
                // quarter of sample 3.
                const double y0 = v.samples[i], y1 = v.samples[i + 1];
                o[4 * g + s] = static_cast<Sample>((y0 + (y1 - y0) * (q[s] - static_cast<double>(i))) * gain);
            }
            c = next;
        }
        v.position = c;
    }
}

void CheapoSampler::process()
{
    const uint32_t n = blockSize();
    // Cleared before the gate is tried, so that a refused block is silent; render() then writes
    // only where a voice sounds.
    for (uint32_t k = 0; k < kClasses; ++k)
        std::fill_n(out(static_cast<int>(k)), n, Sample(0));
    if (!gate_.enterBlock(getCurrentStamp()))
        return;
    sliceBlockByMIDIEvents(midiInput(0), slices_, static_cast<int32_t>(n), 4);
    // Adoption comes before the slices, so a note-on in this very block already starts the new
    // file.
    for (uint32_t k = 0; k < kClasses; ++k)
        adoptPendingFile(k);
    uint32_t at = 0;
    // In a block of 64 with one event at 20, the first 20 samples are rendered with the old voice
    // state, then the event is handled, then the other 44 are rendered.
    for (const BlockSlice& slice : slices_) {
        if (slice.kind == BlockSlice::Event) {
            handle(slice.event);
            continue;
        }
        const uint32_t m = static_cast<uint32_t>(std::max(slice.runLength, 0));
        // The limit n - at keeps a run inside the output buffers.
        render(at, std::min(m, n - at));
        at += std::min(m, n - at);
    }
    gate_.leave();
}

} // namespace tarvik
