/*
 * Plays a pooled MIDI file round and round, one block at a time. connectListeners runs
 * scheduleBlock, which fills events_ and moves the position on, and process then copies those
 * events to the outputs. A newly chosen file waits in pending_ until a block or the idle pass
 * takes it over inside gate_, which guards the current file, the position and the note monitor.
 * Messages for the log travel the other way, as atomic values and flags that a block sets and the
 * idle pass reads.
 */
#include "modules/loopers/MIDIFileLooper.h"

#include "document/media/MediaPool.h"
#include "document/media/MediaPoolRecord.h"
#include "files/midi/MIDIFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSourceManager.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace midi_file_looper {
// Room for the events of a block without allocating.
constexpr size_t kEventRoom = 512;

std::string typeIdOf(int32_t outputs)
{
    char id[64];
    std::snprintf(id, sizeof id, "com.tarvik.MIDIFileLooper_%d", outputs);
    return id;
}
} // namespace midi_file_looper

// outputs_ is clamped to 1..64 and declared before merged_, so merged_ is computed from the
// clamped count.
MIDIFileLooper::MIDIFileLooper(int32_t outputs) : outputs_(std::clamp(outputs, 1, 64)), merged_(outputs_ == 1)
{
    declare(midi_file_looper::typeIdOf(outputs_), "MIDI File Looper").addFlags(FlagSyncSource | FlagSyncable);
    pins(SignalMIDI, 0, static_cast<uint32_t>(outputs_));
    poolFileParam(FileChoice, "MIDI File", "isMediaPoolMIDI");
    onChange({FileChoice}, [this] { chooseFile(); });
    poolShortcutParam(MediaPoolShortcut);
    // A speed change while following a source is dropped.
    param(Speed, "Speed").range(0.001, 32).value(1.0).step(0.01).unit("x").decimals(3)
        .onChange([this](Parameter* p) {
            if (!p || !getSyncSource())
                speed_.store(param(Speed).value(), std::memory_order_relaxed);
        });
    boolParam(KeepPosition, "Keep current PPQ position on file changes");
    events_.reserve(midi_file_looper::kEventRoom);
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(FileChoice),
        [this](const std::string&, const std::string& name, int) { getParameter(FileChoice)->addChoice(name); },
        [this](const std::string&, const std::string& name, int) { getParameter(FileChoice)->removeChoice(name); },
        MediaPool::MIDI);
}

MIDIFileLooper::~MIDIFileLooper()
{
    // Callbacks are unregistered and choices_, whose lambdas use the FileChoice parameter, is
    // dropped before the pool reference of the current file is given back.
    if (NodletContext* context = getContext()) {
        if (idleRegistered_)
            context->removeNonGuiIdleListener(this);
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
    }
    choices_.reset();
    releasePooledAudio(current_);
}

void MIDIFileLooper::initialize()
{
    DeclaredNodlet::initialize();
    if (NodletContext* context = getContext()) {
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
        // The flag keeps a repeated initialize from registering the idle listener twice, and tells
        // the destructor whether there is one to remove.
        if (!idleRegistered_) {
            context->addNonGuiIdleListener(this);
            idleRegistered_ = true;
        }
    }
    setOwnListener(this);
}

void MIDIFileLooper::chooseFile()
{
    const Parameter* p = getParameter(FileChoice);
    // The file is only offered here; current_ stays as it is until adoptPendingFile takes the
    // offer.
    pending_.offer(p ? holdPooledMIDI(p->getStringValue()) : HeldAudioFile{});
}

void MIDIFileLooper::closeAllNotes()
{
    // The closing events go into events_ at frame 0, so callers must have cleared the old block
    // first and not yet placed new notes.
    for (uint8_t c = 0; c < 16; ++c)
        notes_.closeNotes(events_, 0, c);
}

void MIDIFileLooper::adoptPendingFile(bool fromBlock)
{
    HeldAudioFile chosen;
    if (!pending_.take(chosen))
        return;
    if (fromBlock)
        closeAllNotes();
    else
        closeNotesPending_.store(true, std::memory_order_release);
    // The old reference is released before the new file is installed. A choice without a record
    // leaves currentFile_ null, and blocks then place no track events.
    releasePooledAudio(current_);
    current_ = chosen;
    currentFile_ = chosen.record ? chosen.record->midi() : nullptr;
    // The index refers to the bars of the old file and means nothing in the new one.
    barIndex_ = 0;
    tempo_ = 120.0;
    if (!currentFile_)
        return;
    // Even with KeepPosition set, a position at or past the end of the new file goes back to 0.
    if (!param(KeepPosition).flag() || position_ >= currentFile_->length)
        position_ = 0.0;
    if (!currentFile_->tempoMap.empty())
        tempo_ = currentFile_->tempoMap.begin()->second;
    fileTempo_.store(tempo_, std::memory_order_relaxed);
    fileTempoChanges_.store(currentFile_->tempoMap.size(), std::memory_order_relaxed);
    // The release store comes after both values, so the acquiring exchange in logNews sees the
    // tempo and count that belong to this flag.
    fileNews_.store(true, std::memory_order_release);
}

void MIDIFileLooper::logNews()
{
    if (fileNews_.exchange(false, std::memory_order_acquire))
        Log::info("Initial file BPM: %f num changes in file: %zu", fileTempo_.load(std::memory_order_relaxed),
                  fileTempoChanges_.load(std::memory_order_relaxed));
    if (slavingNews_.exchange(false, std::memory_order_acquire))
        Log::info("MIDIFileLooper slaving changed on: %s", getName().c_str());
}

void MIDIFileLooper::onNonGuiIdle()
{
    // Logged once before the gate for what blocks noticed, and again below for a file adopted in
    // this very pass.
    logNews();
    if (!pending_.waiting() || !gate_.enterIdle(*this))
        return;
    adoptPendingFile(false);
    gate_.leave();
    logNews();
}

void MIDIFileLooper::process()
{
    for (int32_t k = 0; k < outputs_; ++k) {
        std::vector<MIDIEvent>& out = midiOutput(k);
        if (k == 0)
            out.assign(events_.begin(), events_.end());
        else
            out.clear();
    }
}

void MIDIFileLooper::connectListeners()
{
    if (isEnabled())
        scheduleBlock();
    SyncSource::connectListeners();
}

void MIDIFileLooper::scheduleBlock()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    // Cleared before the gate is tried, so a refused block sends nothing instead of repeating the
    // last one.
    events_.clear();
    if (!gate_.enterBlock(getCurrentStamp()))
        return; // the idle pass is taking a file over: an empty block
    const auto B = static_cast<double>(blockSize());
    const double R = dsp->sampleRate;
    SyncInfo& own = getSourceSyncInfo();
    slaved_ = getSyncSource() != nullptr;
    // Must follow the clear and precede placeTrack: the notes left by a file that the idle pass
    // replaced end at frame 0, ahead of the new events.
    if (closeNotesPending_.exchange(false, std::memory_order_acquire))
        closeAllNotes();
    adoptPendingFile(true);
    if (slaved_ != previousSlaved_)
        slavingNews_.store(true, std::memory_order_release);
    const SyncInfo* source = slaved_ ? getSyncInfo() : nullptr;
    active_ = source ? source->playing > 0 : true;
    MIDIFile* file = currentFile_;
    if (file && active_ && file->length > 0.0) {
        const double speed = speed_.load(std::memory_order_relaxed);
        double S;
        if (source) {
            tempo_ = source->tempo;
            // The step of this block in quarter notes. At 120 BPM, 512 frames at 48000 Hz give 2 *
            // 512 / 48000 = 0.02133. Speed does not enter while a source leads.
            S = tempo_ / 60.0 * B / R;
        } else {
            // tempo_ still holds the source's tempo after following ends, so it is reset to the
            // file's first one.
            if (!slaved_ && previousSlaved_)
                tempo_ = file->tempoMap.empty() ? 120.0 : file->tempoMap.begin()->second;
            // The search window is measured with the tempo so far; a tempo found in it then
            // applies to the whole block.
            const double found = MIDIFilePlayer::lastTempoIn(*file, position_, position_ + tempo_ * speed / 60.0 * B / R);
            if (found > 0.0)
                tempo_ = found;
            S = tempo_ * speed / 60.0 * B / R;
        }
        const uint32_t n = blockSize();
        MIDIFilePlayer::placeTrack(file->mergedTrack, events_, position_, position_ + S, S, 0, n);
        const double length = file->length;
        wrapped_ = position_ + S > length;
        if (wrapped_) {
            // Frame at which the file starts over. With length 16, position 15.99 and a step of
            // 0.02133 over 512 frames, W is 240, and the second call places the file's opening
            // from there.
            const auto W = static_cast<int32_t>(B * (length - position_) / S);
            MIDIFilePlayer::placeTrack(file->mergedTrack, events_, 0.0, position_ + S - length, S, W, n);
        }
        // Tracking what was sent is what lets closeAllNotes end notes still held.
        for (const MIDIEvent& event : events_)
            notes_.trackEvent(event);
        double barStart = 0.0;
        int32_t num = 4, den = 4;
        uint32_t barFrom = wrapped_ ? 0 : barIndex_;
        if (MIDIFilePlayer::findBar(*file, position_, barFrom, barStart, num, den))
            barIndex_ = barFrom;
        if (!slaved_) {
            own.tempo = speed * tempo_;
            own.playing = 1;
            // Followers get the position at the start of the block, so this must come before
            // position_ is advanced.
            own.ppqPos = position_;
            own.barStartPos = barStart;
            own.timeSigNumerator = num;
            own.timeSigDenominator = den;
            own.samplePosition = sampleCount_;
            own.changed = previouslyActive_ != active_ ? 1 : 0;
            own.loopStart = 0.0;
            own.loopEnd = 0.0;
            own.hostTime = static_cast<double>(PHostTimeNanos());
            sampleCount_ += B;
        }
        position_ += S;
        // A step longer than the file wraps as often as it needs to.
        while (position_ >= length)
            position_ -= length;
    }
    // The first inactive block ends the held notes and rewinds, so the next start plays from the
    // top.
    if (!active_ && previouslyActive_) {
        events_.clear();
        closeAllNotes();
        position_ = 0.0;
    }
    previouslyActive_ = active_;
    previousSlaved_ = slaved_;
    own.prepare(static_cast<int32_t>(blockSize()), R, getName());
    // Any return added after enterBlock has to leave the gate too.
    gate_.leave();
}

} // namespace tarvik
