/*
 * Turns the stretch of a MIDI file that one audio block covers into events with frame offsets. On
 * connecting listeners, a block's length is converted to quarter notes from the file's tempo and
 * the speed, or from the followed sync source, and the events in that interval go into one list
 * per output, which process() later copies out. The same pass publishes tempo, bar and position as
 * this module's own sync info, then advances the position. Loading, seeking and the info text wait
 * for the lock that guards file, position and tempo, while the block only tries it and stays
 * silent when it is taken. Note monitors remember what is sounding, so that stops, jumps and the
 * file's end can close it.
 */
#include "modules/recorders/MIDIFilePlayer.h"

#include "document/media/MediaPool.h"
#include "document/media/MediaPoolRecord.h"
#include "files/midi/MIDIFile.h"
#include "files/midi/Pmds_midiEvent.h"
#include "files/midi/Pmds_track.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSourceManager.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/common/SwitcherSelection.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace midi_file_player {
// Room for the events of a dense block without allocating.
constexpr size_t kListRoom = 512;
} // namespace midi_file_player

std::string MIDIFilePlayer::typeIdOf(int32_t outputs)
{
    return kPrefix + std::to_string(outputs);
}

// An output count of 1 selects merged mode, with all tracks on one output. Counts outside the
// range are clamped, so 0 also ends up merged and 100 becomes 64.
MIDIFilePlayer::MIDIFilePlayer(int32_t outputs)
    : outputs_(outputs == 1 ? 1 : std::clamp(outputs, 1, 64)), merged_(outputs_ == 1)
{
    declare(typeIdOf(outputs_), "MIDI File Player").flags((getFlags() & ~FlagRandomize) | FlagSyncSource | FlagSyncable);
    pins(SignalMIDI, 0, static_cast<uint32_t>(outputs_));
    textParam(FilePath, "MIDI File").control(Control::FileSelector).visible(false).remote(false).saveable(false);
    // First on a refresh: the file loads before the play and loop states are
    // taken.
    onChange({FileChoice}, [this](Parameter* p) {
        if (p)
            loadFromChoice();
        else
            loadFromParameters();
    });
    // "Play" only sets the flag: the next block start takes it (a running
    // block is never waited for here, since this may be that block's thread).
    boolParam(Play, "Play").control(Control::ToggleButton).choices({"Start", "Stop"}).trigger(true).onChange([this] {
        playing_.store(param(Play).flag(), std::memory_order_release);
    });
    param(Speed, "Speed").range(0.001, 32).value(1.0).step(0.01).unit("x").decimals(3);
    boolParam(LoopMode, "Loop Mode").onChange([this] { loop_.store(param(LoopMode).flag(), std::memory_order_relaxed); });
    // Home acts as a push button: it rewinds, then clears its own flag so that the next press is a
    // change again.
    boolParam(Home, "Home").control(Control::None).trigger(true).saveable(false).onChange([this](Parameter* p) {
        if (p && param(Home).flag()) {
            seekTo(0.0);
            setParameterBool(getParameter(Home), false);
            panel_.refreshAfterHome.store(true);
        }
    });
    poolFileParam(FileChoice, "MIDI File", "isMediaPoolMIDI");
    poolShortcutParam(MediaPoolShortcut);
    boolParam(FollowTransport, "Follow Sync Source transport state");
    boolParam(ResetAtEnd, "Reset position to 0 after reaching end of file");
    // lists_ and monitors_ end up the same length, since merged mode has outputs_ equal to 1.
    // trackPlaced() relies on this when it uses one index for both.
    lists_.resize(merged_ ? 1 : static_cast<size_t>(outputs_));
    for (auto& list : lists_)
        list.reserve(midi_file_player::kListRoom);
    monitors_.resize(static_cast<size_t>(outputs_), MIDINoteMonitor(16));
    choices_ = std::make_unique<AudioFileChoices>(
        *getParameter(FileChoice),
        [this](const std::string&, const std::string& name, int) { getParameter(FileChoice)->addChoice(name); },
        [this](const std::string&, const std::string& name, int) { getParameter(FileChoice)->removeChoice(name); },
        MediaPool::MIDI);
}

MIDIFilePlayer::~MIDIFilePlayer()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
    // The callbacks in choices_ capture this and use the FileChoice parameter, so the object goes
    // while the module is still whole.
    choices_.reset();
    dropFile();
}

void MIDIFilePlayer::initialize()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
    setOwnListener(this);
}

// Files

void MIDIFilePlayer::dropFile()
{
    if (file_)
        if (MediaPool* pool = MediaPool::existing())
            pool->removeRef(filePath_);
    file_ = nullptr;
    filePath_.clear();
}

// Under the lock: file becomes current (with a pool reference taken by the
// caller) and the tempo its first change's.
void MIDIFilePlayer::useFile(MIDIFile* file)
{
    file_ = file;
    filePath_ = file ? file->path : std::string();
    jumped_ = false;
    barIndex_ = 0;
    if (!file)
        return;
    // A file without tempo changes leaves tempo_ as it was, so a caller that wants a default sets
    // it before this call.
    if (!file->tempoMap.empty())
        tempo_ = file->tempoMap.begin()->second;
    Log::info("Initial file BPM: %f num changes in file: %zu", tempo_, file->tempoMap.size());
}

// Makes the pool file named by FileChoice current. A name the pool doesn't know, or one without
// MIDI data, leaves the player with no file.
void MIDIFilePlayer::loadFromChoice()
{
    MediaPool* pool = MediaPool::existing();
    const std::string name = getParameter(FileChoice)->getStringValue();
    MIDIFile* chosen = nullptr;
    std::string path;
    if (pool) {
        MediaPool::Reader pin(*pool);
        const MediaPoolRecord* record = pin->findName(name);
        // Choosing the file that is already current returns before playback is stopped or the
        // position reset.
        if (MIDIFile* file = record ? record->midi() : nullptr; file && file->path == filePath_ && file_)
            return;
        // The reference is taken while the reader is held and before the old file is dropped, so
        // the raw pointer stays valid after the reader ends.
        if (MIDIFile* file = record ? record->midi() : nullptr; file && pool->addRef(record->path)) {
            chosen = file;
            path = record->path;
        }
    }
    // Cleared before waiting for the lock, so a block starting from now on takes the stopped
    // branch and ends its notes instead of playing on.
    playing_.store(false, std::memory_order_release);
    lock_.lock();
    dropFile();
    useFile(chosen);
    // Replaces the path set by useFile() with the one passed to addRef(), because dropFile() must
    // release under the same key.
    filePath_ = path;
    panel_.fileState.store(file_ ? 1 : 0);
    if (!slaved_)
        getSourceSyncInfo().changed = 1;
    lock_.unlock();
    // seekTo() takes the lock itself and therefore runs after the unlock. It does nothing while a
    // sync source is followed, whose position counts instead.
    seekTo(0.0);
}

// Loads from FilePath, or from FileChoice when that is empty. If neither names a file, the current
// one is kept. Unlike loadFromChoice(), this also loads files that the pool doesn't hold yet.
void MIDIFilePlayer::loadFromParameters()
{
    std::string name = getParameter(FilePath)->getStringValue();
    if (name.empty())
        name = getParameter(FileChoice)->getStringValue();
    if (name.empty() || name == kNone)
        return;
    Log::info("---loading new midi file:%s ----", name.c_str());
    playing_.store(false, std::memory_order_release);
    MediaPool* pool = MediaPool::instance();
    std::string path = name;
    {
        MediaPool::Reader pin(*pool);
        // The name may be a pool name or already a path: a known pool name is replaced by its
        // record's path, anything else is used as the path itself.
        if (const MediaPoolRecord* record = pin->findName(name))
            path = record->path;
    }
    lock_.lock();
    dropFile();
    // Finds the file and takes its reference in one step, so a non-null result is already owned.
    // It runs once before loading and, if that finds nothing, once after.
    auto lookUp = [&]() -> MIDIFile* {
        MediaPool::Reader pin(*pool);
        const MediaPoolRecord* record = pin->findPath(path);
        MIDIFile* file = record ? record->midi() : nullptr;
        return file && pool->addRef(record->path) ? file : nullptr;
    };
    MIDIFile* file = lookUp();
    if (!file) {
        pool->loadFile(path);
        file = lookUp();
    }
    if (file) {
        // Set before useFile(), so that 120 holds only for a file whose tempo map is empty.
        tempo_ = 120.0;
        position_ = 0.0;
        useFile(file);
        filePath_ = path;
        setParameterString(getParameter(FileChoice), pool->makeUniqueName(path));
        // Without merging, each track needs its own output: with 4 outputs a file of 4 tracks is
        // accepted and one of 5 is refused as a whole, not cut down to its first tracks.
        if (merged_ || static_cast<uint64_t>(outputs_) >= file->numTracks) {
            panel_.fileState.store(1);
            if (!slaved_)
                getSourceSyncInfo().changed = 1;
        } else {
            // Copied before dropFile(), since file may no longer be valid once its reference is
            // given back, and the message still needs the count.
            const uint64_t tracks = file->numTracks;
            playing_.store(false, std::memory_order_release);
            dropFile();
            if (!slaved_) {
                getSourceSyncInfo().init();
                getSourceSyncInfo().changed = 1;
            }
            setParameterString(getParameter(FilePath), "");
            panel_.fileState.store(0);
            const std::string text = "MIDI file has " + std::to_string(tracks) +
                                     " tracks and this nodlet can only process the first " +
                                     std::to_string(outputs_) + " channel(s). Please use the Merged tracks nodlet";
            Log::error("%s", text.c_str());
            InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
            event.setLongText(text);
            postEvent(InstanceEvent::ErrorMessage, &event);
        }
    } else {
        panel_.fileState.store(0);
    }
    lock_.unlock();
}

// Parameters

// From the block's thread: the flag and the parameter change now, the
// parameter's listeners hear of it from the GUI thread.
void MIDIFilePlayer::setPlayFromBlock(bool on)
{
    playing_.store(on, std::memory_order_release);
    setParameterBool(getParameter(Play), on);
    queueModuleCommand(*this, kAnnouncePlay);
}

bool MIDIFilePlayer::executeCommand(const std::string& command, const std::string& argument)
{
    // Runs the command queued by setPlayFromBlock(), which is how the listeners of Play learn of a
    // change made inside a block.
    return moduleCommand(command, argument, kAnnouncePlay, [&] {
        if (Parameter* play = getParameter(Play))
            fireParameterUpdate(play, false);
    });
}

// Seeking

uint32_t MIDIFilePlayer::barIndexAt(double at) const
{
    const auto& bars = file_->bars;
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i].start <= at && at < bars[i].end)
            return static_cast<uint32_t>(i);
    return static_cast<uint32_t>(bars.size());
}

// Call with the lock held and a file present. jumped_ makes the next played block close the notes
// of the old position at frame 0, before it places new events.
void MIDIFilePlayer::setPositionLocked(double quarterNotes)
{
    position_ = quarterNotes;
    barIndex_ = barIndexAt(quarterNotes);
    jumped_ = true;
}

// Takes a fraction of the file's length: 0.25 in a file of 64 quarter notes goes to 16. Values
// outside 0 to 1 are clamped, and NaN or infinity is ignored. While following a source it returns
// early, as the source dictates the position.
void MIDIFilePlayer::seekTo(double x)
{
    if (getSyncSource())
        return;
    // The play state is left alone: a block that runs meanwhile fails its
    // tryLock and stays silent, and a stop pressed meanwhile holds.
    lock_.lock();
    if (file_ && std::isfinite(x))
        setPositionLocked(std::clamp(x, 0.0, 1.0) * file_->length);
    lock_.unlock();
}

bool MIDIFilePlayer::setPosition(const std::string& musicalTime)
{
    // Parsed into a copy, so musical_ changes only when the text is valid and the position is
    // accepted. The text is read in 4/4, whatever the file's own signature.
    MusicalPosition parsed = musical_;
    parsed.numerator = 4;
    parsed.denominator = 4;
    if (!parsed.fromString(musicalTime))
        return false;
    lock_.lock();
    // Like a number, a musical time must lie inside the file: a position
    // past its end would leave the player there.
    const bool ok = file_ != nullptr && parsed.position < file_->length;
    if (ok) {
        musical_ = parsed;
        setPositionLocked(parsed.position);
    }
    lock_.unlock();
    return ok;
}

// Takes quarter notes from the start of the file. 0 is accepted, while the file's length itself,
// NaN and negative values are refused and leave the position untouched.
bool MIDIFilePlayer::setPosition(double quarterNotes)
{
    lock_.lock();
    const bool ok = file_ && std::isfinite(quarterNotes) && quarterNotes >= 0 && quarterNotes < file_->length;
    if (ok)
        setPositionLocked(quarterNotes);
    lock_.unlock();
    return ok;
}

std::string MIDIFilePlayer::getInfoText()
{
    lock_.lock();
    if (!file_) {
        info_ = "no info yet";
    } else {
        const SyncInfo* source = getSyncSource() ? getSyncInfo() : nullptr;
        // Speed counts only when running on the file's own tempo. placeBlock() takes a source's
        // tempo unscaled, and the text shows the same.
        const double bpm = source ? tempo_ : tempo_ * param(Speed).value();
        const SyncInfo& signature = source ? *source : getSourceSyncInfo();
        char text[160];
        std::snprintf(text, sizeof(text), "trks:%llu bpm:%.2f %d/%d ppq:%.2f/%.2f",
                      static_cast<unsigned long long>(file_->numTracks), bpm, signature.timeSigNumerator,
                      signature.timeSigDenominator, position_, file_->length);
        info_ = text;
    }
    // Copied while the lock is held, because another call may rewrite info_ as soon as it is
    // released.
    std::string text = info_;
    lock_.unlock();
    return text;
}

// OSC

void MIDIFilePlayer::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.emplace_back("midifile_seek");
    methods.emplace_back("position_set");
}

bool MIDIFilePlayer::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "midifile_seek")
        help = "Seek to a specific normalized position in the MIDI file:\n[float]";
    else if (method == "position_set")
        help = "Seek to a specific position in PPQ or musical time :\n [float|string]";
    else
        return false;
    return true;
}

void MIDIFilePlayer::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method == "midifile_seek") {
        if (!args.empty() && args.front().type == OSCArgument::Float)
            seekTo(args.front().floatValue);
    } else if (method == "position_set") {
        if (args.empty())
            return;
        // The argument's type picks the meaning: a string is a musical time, a float is quarter
        // notes. Other types are ignored.
        if (args.front().type == OSCArgument::String)
            setPosition(args.front().stringValue);
        else if (args.front().type == OSCArgument::Float)
            setPosition(static_cast<double>(args.front().floatValue));
    } else {
        DeclaredNodlet::oscMessage(address, args);
    }
}

// The block

void MIDIFilePlayer::process()
{
    for (size_t k = 0; k < lists_.size(); ++k) {
        std::vector<MIDIEvent>& out = midiOutput(static_cast<int>(k));
        out.assign(lists_[k].begin(), lists_[k].end());
    }
}

// Scheduling comes before the base call, so this module's own sync info already describes the
// current block when the base class goes on.
void MIDIFilePlayer::connectListeners()
{
    if (isEnabled())
        scheduleBlock();
    SyncSource::connectListeners();
}

int32_t MIDIFilePlayer::lastFrame() const
{
    return std::max(static_cast<int32_t>(blockSize()) - 1, 0);
}

// Appends the note ends that the monitors still owe, at the given frame. The monitors know only
// what trackPlaced() has passed on: called before it, this closes notes of earlier blocks, called
// after it, also those started in this block. With empty set, events already placed in this block
// are discarded first.
void MIDIFilePlayer::closeAllNotes(int32_t offset, bool empty)
{
    for (size_t k = 0; k < lists_.size(); ++k) {
        if (empty)
            lists_[k].clear();
    }
    for (size_t m = 0; m < monitors_.size(); ++m) {
        std::vector<MIDIEvent>& list = lists_[merged_ ? 0 : m];
        for (uint8_t c = 0; c < 16; ++c)
            monitors_[m].closeNotes(list, offset, c);
    }
}

// Places the events from from up to but not including to, so an event on a block boundary plays
// once, in the later block. The frame is proportional: with 512 frames, from 4.0 and a window of
// 0.5, an event at 4.25 lands on 511 * 0.5, cut to 255. The window is the whole block's length
// even for the part after a loop wrap, so the scale stays the same. An empty interval places
// nothing and never divides by the window.
void MIDIFilePlayer::placeTrack(const Pmds_track& track, std::vector<MIDIEvent>& list, double from, double to,
                                double window, int32_t baseOffset, uint32_t blockSize)
{
    const int32_t last = static_cast<int32_t>(blockSize) - 1;
    for (auto it = track.events.lower_bound(from); it != track.events.end() && it->first < to; ++it) {
        MIDIEvent event{};
        it->second->getBytes(event.status, event.data1, event.data2);
        const auto offset = baseOffset + static_cast<int32_t>(static_cast<double>(last) * (it->first - from) / window);
        event.offset = std::clamp(offset, 0, last);
        list.push_back(event);
    }
}

void MIDIFilePlayer::placeEvents(double from, double to, double window, int32_t baseOffset)
{
    if (merged_) {
        placeTrack(file_->mergedTrack, lists_[0], from, to, window, baseOffset, blockSize());
        return;
    }
    for (size_t k = 0; k < lists_.size() && k < file_->numTracks; ++k) {
        // A track number missing from the map leaves its output without events. Outputs beyond the
        // file's track count stay empty too.
        const auto track = file_->tracks.find(static_cast<int32_t>(k));
        if (track != file_->tracks.end())
            placeTrack(track->second, lists_[k], from, to, window, baseOffset, blockSize());
    }
}

void MIDIFilePlayer::trackPlaced()
{
    for (size_t k = 0; k < lists_.size(); ++k)
        for (const MIDIEvent& event : lists_[k])
            monitors_[k].trackEvent(event);
}

// Returns -1 when no tempo change lies in the interval, which takeLastTempo() reads as keeping the
// current tempo.
double MIDIFilePlayer::lastTempoIn(const MIDIFile& file, double from, double to)
{
    double found = -1.0;
    for (auto it = file.tempoMap.lower_bound(from); it != file.tempoMap.end() && it->first < to; ++it)
        found = it->second;
    return found;
}

void MIDIFilePlayer::takeLastTempo(double from, double to)
{
    const double found = lastTempoIn(*file_, from, to);
    if (found > 0.0)
        tempo_ = found;
}

// Searches forward only, from index, so a caller whose position went back must pass 0. Without a
// match it reports 4/4 and bar start 0 and leaves index unchanged.
bool MIDIFilePlayer::findBar(const MIDIFile& file, double at, uint32_t& index, double& barStart, int32_t& num,
                             int32_t& den)
{
    const auto& bars = file.bars;
    for (size_t i = index; i < bars.size(); ++i) {
        if (bars[i].start <= at && at < bars[i].end) {
            index = static_cast<uint32_t>(i);
            barStart = bars[i].start;
            num = bars[i].numerator;
            den = bars[i].denominator;
            return true;
        }
    }
    barStart = 0.0;
    num = 4;
    den = 4;
    return false;
}

// Entered with the lock held and releases it itself, so the caller must return without unlocking.
// Clearing wasPlaying_ keeps the next block from closing notes and reporting the stop a second
// time.
void MIDIFilePlayer::endOfFile(SyncInfo& info)
{
    position_ = file_->length;
    info.ppqPos = file_->length;
    info.changed = 1;
    info.playing = 0;
    // After the block's own events: at its last frame, never before a note
    // on this block placed.
    closeAllNotes(lastFrame(), false);
    wasPlaying_ = false;
    if (param(ResetAtEnd).flag()) {
        position_ = 0.0;
        panel_.refreshPending.store(true);
        barIndex_ = 0;
    }
    lock_.unlock();
    setPlayFromBlock(false);
}

// Decides for this block whether a sync source leads. When that changes, looping is switched off
// in both directions, and the Loop Mode control is enabled only when running free. The comparison
// needs previousSlaved_, which scheduleBlock() updates on every way out after this call, so that a
// change is handled once.
const SyncInfo* MIDIFilePlayer::followSyncSource()
{
    slaved_ = getSyncSource() != nullptr;
    if (slaved_ != previousSlaved_) {
        Log::info("MIDIFilePlayer slaving changed on: %s", getName().c_str());
        setParameterState(getParameter(LoopMode), !slaved_);
        setParameterBool(getParameter(LoopMode), false);
        loop_.store(false, std::memory_order_relaxed);
        Log::info(slaved_ ? "Now slaved" : "Now free running");
    }
    const SyncInfo* source = slaved_ ? getSyncInfo() : nullptr;
    if (slaved_ && param(FollowTransport).flag()) {
        // A source without sync info counts as stopped. Play is set only when it differs, so no
        // announcement is queued for every block.
        const bool on = source && source->playing == 1;
        if (on != playing_.load(std::memory_order_acquire))
            setPlayFromBlock(on);
    }
    return source;
}

// Fills the lists for one block and returns its length S in quarter notes. Needs the lock and a
// current file. B is the block's frames and R the sample rate: at tempo 120, speed 1, 480 frames
// and 48000 Hz, S is 120 / 60 * 480 / 48000 = 0.02.
double MIDIFilePlayer::placeBlock(const SyncInfo* source, double B, double R, bool& loop)
{
    double end = file_->length;
    loop = loop_.load(std::memory_order_relaxed);
    double loopStart = 0.0;
    bool closeAtWrap = false;
    if (jumped_) {
        closeAllNotes(0, true);
        jumped_ = false;
    }
    double S = 0.0;
    if (slaved_ && source) {
        position_ = source->ppqPos;
        tempo_ = source->tempo;
        S = tempo_ / 60.0 * B / R;
        if (source->looping) {
            end = source->loopEnd;
            loopStart = source->loopStart;
            loop = true;
            closeAtWrap = true;
        }
    } else {
        const double speed = param(Speed).value();
        // The old tempo gives the interval searched for changes, and the last one found then sets
        // S for the whole block. With a change from 120 to 60 inside the example block, S becomes
        // 0.01.
        takeLastTempo(position_, position_ + tempo_ * speed / 60.0 * B / R);
        S = tempo_ * speed / 60.0 * B / R;
    }
    placeEvents(position_, position_ + S, S, 0);
    // The block crosses the loop's end. With end 16, position 15.99, S 0.02 and 480 frames, W is
    // 479 * 0.01 / 0.02, cut to 239, and the remaining 0.01 quarter notes are placed from the
    // loop's start, beginning at that frame.
    if (loop && position_ <= end && end < position_ + S) {
        const auto W = static_cast<int32_t>((B - 1) * (end - position_) / S);
        const double remainder = position_ + S - end;
        // A source's loop may end in the middle of the file, so notes held from earlier blocks are
        // ended at the wrap.
        if (closeAtWrap)
            closeAllNotes(W, false);
        placeEvents(loopStart, loopStart + remainder, S, W);
        // Only sets the tempo for later blocks, as S is already fixed for this one.
        takeLastTempo(loopStart, loopStart + remainder);
    }
    trackPlaced();
    return S;
}

// Publishes the state at the block's start and only then advances the position. Returns false when
// the file has ended, in which case endOfFile() has already released the lock. While following a
// source, just the bar index is kept up to date.
bool MIDIFilePlayer::publishOwnSync(SyncInfo& own, double S, bool loop, double B, bool playing)
{
    double barStart = 0.0;
    int32_t num = 4, den = 4;
    // After a wrap the position is near the start again, behind barIndex_, so the search begins at
    // bar 0.
    uint32_t barFrom = wrapped_ ? 0 : barIndex_;
    const bool found = findBar(*file_, position_, barFrom, barStart, num, den);
    if (found)
        barIndex_ = barFrom;
    wrapped_ = false;
    if (!slaved_) {
        own.tempo = param(Speed).value() * tempo_;
        own.playing = 1;
        own.ppqPos = position_;
        if (loop && position_ + S > file_->length)
            wrapped_ = true;
        if (found) {
            own.barStartPos = barStart;
            own.timeSigNumerator = num;
            own.timeSigDenominator = den;
        } else if (!loop) {
            // The end is noticed when a block starts outside every bar, not in the block that
            // plays the last events.
            endOfFile(own);
            return false;
        } else {
            wrapped_ = true;
        }
        own.samplePosition = sampleCount_;
        own.changed = wasPlaying_ != playing ? 1 : 0;
        own.loopStart = 0.0;
        own.loopEnd = 0.0;
        own.hostTime = static_cast<double>(PHostTimeNanos());
        if (wrapped_) {
            // Carries the overshoot on: 15.99 + 0.02 - 16 gives 0.01, just after the part
            // placeBlock() already placed from the loop's start.
            position_ = position_ + S - file_->length;
            sampleCount_ = 0.0;
        } else {
            position_ += S;
            sampleCount_ += B;
        }
    }
    return true;
}

void MIDIFilePlayer::scheduleBlock()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    const auto B = static_cast<double>(blockSize());
    const double R = dsp->sampleRate;
    SyncInfo& own = getSourceSyncInfo();
    // Cleared before any early return below, so a block skipped because of the lock sends no
    // events instead of repeating the previous ones.
    for (auto& list : lists_)
        list.clear();

    const SyncInfo* source = followSyncSource();
    bool playing = playing_.load(std::memory_order_acquire);
    if (playing && file_) {
        if (!lock_.tryLock()) {
            previousSlaved_ = slaved_;
            return;
        }
        // The test above ran without the lock, and a loader may have dropped the file since, so it
        // is repeated now that file_ can't change.
        if (!file_) {
            lock_.unlock();
            previousSlaved_ = slaved_;
            return;
        }
        bool loop = false;
        const double S = placeBlock(source, B, R, loop);
        if (!publishOwnSync(own, S, loop, B, playing)) {
            previousSlaved_ = slaved_;
            return;
        }
        // This block played: a stop that came while it ran ends the notes
        // it started, even on the first block after a start. The next
        // block, stopped, reports the stop to followers.
        if (!playing_.load(std::memory_order_acquire))
            closeAllNotes(lastFrame(), false);
        wasPlaying_ = true;
        lock_.unlock();
    } else {
        // Every stop ends the notes it left sounding, following a source
        // or not.
        if (!playing && wasPlaying_)
            closeAllNotes(0, true);
        if (!slaved_) {
            // Followers see the stop as a change in a single block: wasPlaying_ is cleared below,
            // so the next stopped block reports 0.
            own.changed = 0;
            if (!playing && wasPlaying_)
                own.changed = 1;
            own.playing = 0;
        }
        wasPlaying_ = playing;
    }
    own.prepare(static_cast<int32_t>(blockSize()), R, getName());
    previousSlaved_ = slaved_;
}

} // namespace tarvik
