/*
 * Collects MIDI input into a take timed in quarter notes and turns the finished take into a file.
 * A take is armed by startTake and marked as recording either at once, without a sync source, or
 * by recordBlock when it meets a bar line of a playing source. Each clock tick then appends events
 * and tempo entries and moves position_ forward by the block's length. stopTake swaps the lists
 * into the pending_ set and queues a command, and endRecording builds the path and writes that
 * set. armed_ says that blocks may add to the take, while recording_ stays set until the take has
 * been written. The lists, armed_ and the take's counters are changed under lock_, which the block
 * side only tries.
 */
#include "modules/recorders/MIDIFileRecorder.h"
#include "modules/common/RemoteFileName.h"

#include "files/midi/SMFWriter.h"
#include "files/midi/TempoSignature.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "engine/NodletRunState.h"
#include "util/SyncInfo.h"
#include "modules/common/SwitcherSelection.h"
#include "modules/common/TakeFiles.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace tarvik {

MIDIFileRecorder::MIDIFileRecorder() : sink_(*this, *this)
{
    declare(kTypeId, "MIDI File Recorder").flags((getFlags() & ~FlagRandomize) | FlagSyncable);
    remoteMethod(takes::fileNameMethod(*this, File, kRecordingsFolder));
    pins(SignalMIDI, 1, 0);
    textParam(File, "File")
        .control(Control::FileSelector)
        .visible(false)
        // Remote peers name files only through "filename_set", which keeps
        // them inside the user's MIDI recordings folder.
        .remote(false)
        .saveable(false)
        .property("fileOperation", "save")
        .property("fileType", "MIDI")
        .property("isDisabled", "1")
        .property("isMutableSaveable", "1")
        .onChange([this](Parameter* p) {
            if (p)
                fileChosen();  // a name chosen, not a refresh
        });
    boolParam(Recording, "Recording")
        .control(Control::ToggleButton)
        .choices({"Start", "Stop"})
        .saveable(false)
        .trigger(true)
        .state(false)
        .onChange([this](Parameter* p) {
            const bool on = param(Recording).flag();
            // Acting only when the switch differs from armed_ means that setting it again to its
            // present value neither restarts nor stops a take.
            if (p && on != armed_.load(std::memory_order_acquire)) {
                if (on)
                    startTake();
                else
                    stopTake();
            }
        });
    textParam(ElapsedTime, "Elapsed time")
        .control(Control::Label)
        .visible(false)
        .remote(true)
        .saveable(false)
        .property("isDisabled", "1");
    boolParam(NewFilePerTake, "Create new file for each record").onChange([this] {
        // Switching the option on restarts the count, so the next take looks for a free number
        // from 1 upwards.
        if (param(NewFilePerTake).flag())
            takeNumber_ = 0;
    });
    textParam(CurrentTake, "Current take").control(Control::Label).visible(false).remote(true).saveable(false);
    boolParam(AddToMediaPool, "Add recorded file to Mediapool");
    boolParam(NeverOverwrite, "Never overwrite files");
    boolParam(SaveFilename, "Save filename").onChange([this](Parameter* p) {
        Parameter* file = getParameter(File);
        // Whether the name in File is saved follows this switch. On a refresh, where p is null,
        // File's update is fired as well if the switch is on.
        file->setSaveable(param(SaveFilename).flag());
        if (!p && param(SaveFilename).flag())
            fireParameterUpdate(file, true);
    });
    boolParam(Type1, "Save as Type 1 file").value(1);
    // Reserving the full limits here keeps push_back from allocating on the processing thread. The
    // pending lists need the same room because stopTake swaps them with the live ones.
    events_.reserve(kMaxEvents);
    tempos_.reserve(kMaxTempos);
    pendingEvents_.reserve(kMaxEvents);
    pendingTempos_.reserve(kMaxTempos);
}

MIDIFileRecorder::~MIDIFileRecorder()
{
    if (recording_.load(std::memory_order_acquire) || armed_.load(std::memory_order_acquire)) {
        // stopTake only queues the write, so endRecording is called directly to get the file
        // written before the members go away. A take that was stopped but not yet written takes
        // the other branch.
        stopTake();
        endRecording();
    } else if (pending_) {
        endRecording();
    }
    if (registered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    sink_.detach();
}

void MIDIFileRecorder::initialize()
{
    sink_.attach();
    if (!registered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registered_ = true;
    }
}

void MIDIFileRecorder::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void MIDIFileRecorder::dspInfoChanged()
{
    sink_.afterSettingsChange();
}

void MIDIFileRecorder::fileChosen()
{
    const std::string name = getParameter(File)->getStringValue();
    // An empty name leaves the previous fileName_ in force.
    if (name.empty())
        return;
    // Numbering restarts only for a different name; choosing the same one again carries on from
    // the last take.
    if (param(NewFilePerTake).flag() && name != fileName_)
        takeNumber_ = 0;
    fileName_ = name;
    setParameterState(getParameter(Recording), true);
    if (Parameter* elapsed = getParameter(ElapsedTime)) {
        setParameterString(elapsed, "");
        fireParameterUpdate(elapsed, false);
    }
}

void MIDIFileRecorder::startTake()
{
    if (fileName_.empty()) {
        // Nothing to record to: the switch goes back.
        setParameterBool(getParameter(Recording), false);
        return;
    }
    if (param(NewFilePerTake).flag()) {
        // Numbered takes continue past the takes already on disk.
        const takes::SplitName name = takes::splitName(fileName_, "mid");
        // The search starts one past the last number used: with takeNumber_ at 3 it begins at 4,
        // and a result of 7 is shown as "0007".
        takeNumber_ = static_cast<int32_t>(takes::firstFreeCounter(name, static_cast<uint64_t>(takeNumber_) + 1, false));
        if (Parameter* take = getParameter(CurrentTake)) {
            char text[32];
            std::snprintf(text, sizeof text, "%04d", takeNumber_);
            setParameterString(take, text);
            fireParameterUpdate(take, false);
        }
    }
    const bool synced = getSyncSource() != nullptr;
    // A block that arrives during the reset fails its tryLock and is skipped, so it never sees
    // half-cleared state.
    lock_.lock();
    events_.clear();
    tempos_.clear();
    dropped_ = 0;
    position_.store(0.0, std::memory_order_relaxed);
    lastBarStart_ = -1.0;
    recordedBar_ = 0.0;
    // The empty callback discards notes still held from the previous take without writing
    // note-offs for them into this one.
    held_.release([](uint8_t, uint8_t) {});
    offsEndNothing_.reset();
    armed_.store(true, std::memory_order_release);
    if (synced) {
        // No real tempo or bar start equals these -1 markers in normal use, so the first recorded
        // block writes a tempo entry at time 0.
        lastTempo_ = -1.0;
    } else {
        lastTempo_ = 120.0;
        addTempo(0.0, 4, 4, 120.0);
        startRecording();
    }
    lock_.unlock();
}

void MIDIFileRecorder::startRecording()
{
    recording_.store(true, std::memory_order_release);
    postEvent(InstanceEvent::Redraw);
}

// The take's lists are swapped out under the lock: the block's thread has
// let go of them, and a new take may start before they are written.
void MIDIFileRecorder::stopTake()
{
    lock_.lock();
    // recordBlock tests armed_ again once it has the lock, so after this section no block can add
    // to the take.
    armed_.store(false, std::memory_order_release);
    const bool had = recording_.load(std::memory_order_acquire);
    lock_.unlock();
    // The take was armed but never reached its bar line, so there is nothing to write and no
    // command is queued.
    if (!had) {
        recording_.store(false, std::memory_order_release);
        return;
    }
    // A take still waiting to be written goes first.
    if (pending_)
        endRecording();
    lock_.lock();
    pendingEvents_.swap(events_);
    pendingTempos_.swap(tempos_);
    pendingDropped_ = dropped_;
    // Path and number are copied at the stop, so choosing another file or starting another take
    // cannot redirect this one.
    pendingPath_ = fileName_;
    pendingTake_ = param(NewFilePerTake).flag() ? takeNumber_ : -1;
    pending_ = true;
    lock_.unlock();
    queueModuleCommand(*this, kEndRecording);
}

void MIDIFileRecorder::endRecording()
{
    // Reached when a queued command finds its take already written, for instance by a later
    // stopTake. recording_ is cleared only if no take is armed.
    if (!pending_) {
        if (!armed_.load(std::memory_order_acquire) && recording_.exchange(false))
            postEvent(InstanceEvent::Redraw);
        return;
    }
    pending_ = false;
    if (!pendingPath_.empty()) {
        const takes::SplitName name = takes::splitName(pendingPath_, "mid");
        std::string path = pendingTake_ >= 0 ? takes::numbered(name, static_cast<uint64_t>(pendingTake_)) : pendingPath_;
        // The stamped name replaces the plain or numbered one only if that file exists at the time
        // of writing.
        if (param(NeverOverwrite).flag() && wrap_FileExists(path))
            path = takes::stamped(name, pendingTake_);
        SMFWriter::EventList events;
        // Equal times keep their arrival order.
        for (const Timed& t : pendingEvents_)
            events.emplace(t.time, t.event);
        SMFWriter::TempoList tempos;
        for (const TempoEntry& t : pendingTempos_)
            tempos.emplace(t.time, TempoSignature{t.numerator, t.denominator, t.bpm});
        if (pendingDropped_ != 0)
            Log::error("%s: %zu events past the take's room were left out", getName().c_str(), pendingDropped_);
        std::string fsPath;
        localToFileSystem(path, fsPath);
        if (SMFWriter::writeToPath(fsPath, events, tempos, param(Type1).flag() ? 1 : 0)) {
            lastWritten_ = path;
            if (param(AddToMediaPool).flag()) {
                // A longer path only loses the media pool announcement; the file itself is already
                // written.
                if (path.size() > 511) {
                    Log::error("MIDIFileRecorder::endRecording, filename is too long!!");
                } else {
                    InstanceEvent event(InstanceEvent::LoadMedia, uidRef());
                    event.setLongText(path);
                    postEvent(InstanceEvent::LoadMedia, &event);
                }
            }
        } else {
            const std::string text = "Can not create the MIDI file " + path;
            Log::error("%s: %s", getName().c_str(), text.c_str());
            InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
            event.setLongText(text);
            postEvent(InstanceEvent::ErrorMessage, &event);
        }
    }
    // If a new take was armed in the meantime, recording_ is left alone so that its blocks go on.
    if (!armed_.load(std::memory_order_acquire))
        recording_.store(false, std::memory_order_release);
    postEvent(InstanceEvent::Redraw);
}

bool MIDIFileRecorder::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kEndRecording, [this] { endRecording(); });
}

void MIDIFileRecorder::addTempo(double time, int32_t numerator, int32_t denominator, double bpm)
{
    // The first entry for a given time wins, and later ones for the same time are ignored.
    for (const TempoEntry& t : tempos_)
        if (t.time == time)
            return;
    if (tempos_.size() < kMaxTempos)
        tempos_.push_back({time, numerator, denominator, bpm});
}

void MIDIFileRecorder::addEvent(double time, const MIDIEvent& event)
{
    // The limit equals the reserved capacity, so the list never grows here. held_ hears only of
    // stored events, so a dropped note-on is not ended later.
    if (events_.size() >= kMaxEvents) {
        ++dropped_;
        return;
    }
    events_.push_back({time, event});
    held_.sent(event.status, event.data1, event.data2);
}

void MIDIFileRecorder::endHeldNotes(double time)
{
    held_.release([&](uint8_t status, uint8_t note) {
        MIDIEvent off;
        off.status = status;
        off.data1 = note;
        addEvent(time, off);
    });
    // From here on the take holds no note: the next note-off of any note
    // ends nothing in it (the note a left block ended, or one whose note-on
    // a left block lost), until a note-on of that note.
    offsEndNothing_.set();
}

bool MIDIFileRecorder::endsNothing(const MIDIEvent& event)
{
    if (!event.isChannelMessage() || (event.kind() != 0x80 && event.kind() != 0x90))
        return false;
    // One bit per channel and note: channel() 2 with note 60 uses bit 316.
    const size_t at = size_t(event.channel()) * 128 + (event.data1 & 0x7F);
    if (!offsEndNothing_.test(at))
        return false;
    // The first note event clears the bit whether it is a note-on or a note-off, so at most one
    // note-off per note is left out after a left block.
    offsEndNothing_.reset(at);
    return isNoteOff(event.status, event.data2);
}

void MIDIFileRecorder::clockTick(uint64_t stamp, int /*preClock*/)
{
    if (getProcessingMode() != ModeProcess)
        return;
    // Left by the walk for a step of an edit that changes a cable into the
    // recorder (NodletInstance::endFenceable): its inputs are the step's.
    const bool left = NodletRunState::tickLeft(*this, stamp);
    if (!left)
        sink_.tick(stamp);
    recordBlock(left);
}

void MIDIFileRecorder::recordBlock(bool left)
{
    if (getProcessingMode() != ModeProcess)
        return;
    // A busy lock skips the whole block, so neither its events nor its time enter the take.
    if (!armed_.load(std::memory_order_acquire) || !lock_.tryLock())
        return;
    const DSPInfo* dsp = getDSPInfo();
    const SyncInfo* sync = getSyncSource() ? getSyncInfo() : nullptr;
    if (!dsp || !armed_.load(std::memory_order_relaxed)) {
        lock_.unlock();
        return;
    }
    const double B = blockSize();
    const double seconds = B / dsp->sampleRate;
    double startFrame = 0.0;
    if (!recording_.load(std::memory_order_relaxed)) {
        if (!sync || !sync->playing) {
            lock_.unlock();
            return;
        }
        const double span = seconds / 60.0 * sync->tempo;
        const double nextBar = sync->barStartPos + sync->timeSigNumerator * 4.0 / sync->timeSigDenominator;
        if (sync->ppqPos == sync->barStartPos) {
            // The bar line falls inside this block. At 44100 Hz, 120 BPM and 512 frames the span
            // is about 0.0232, so from 3.99 with a bar at 4 recording starts at frame 220. A bar
            // line exactly at the block's end is left to the next block, which starts on it.
            startFrame = 0.0;
        } else if (sync->ppqPos + span > nextBar && span > 0.0) {
            startFrame = std::floor((nextBar - sync->ppqPos) / span * B);
        } else {
            lock_.unlock();
            return;
        }
        startRecording();
    }
    // Without a source the tempo is 120 BPM, which is two quarter notes per second.
    double span = seconds * 2.0;
    if (sync) {
        span = seconds / 60.0 * sync->tempo;
        if (sync->barStartPos != lastBarStart_) {
            addTempo(recordedBar_, sync->timeSigNumerator, sync->timeSigDenominator, sync->tempo);
            lastTempo_ = sync->tempo;
            lastBarStart_ = sync->barStartPos;
            // A running sum of bar lengths in quarter notes: bars of 3/4 give entries at 0, 3 and
            // 6.
            recordedBar_ += sync->timeSigNumerator * 4.0 / sync->timeSigDenominator;
        } else if (sync->tempo != lastTempo_) {
            lastTempo_ = sync->tempo;
            // A tempo change within a bar is timed at the start of the block that first shows it.
            addTempo(position_.load(std::memory_order_relaxed), sync->timeSigNumerator, sync->timeSigDenominator,
                     sync->tempo);
        }
    }
    const double at = position_.load(std::memory_order_relaxed);
    if (left) {
        endHeldNotes(at);
    } else {
        for (const MIDIEvent& event : midiInput(0))
            if (event.offset >= startFrame && !endsNothing(event))
                addEvent((event.offset - startFrame) * span / B + at, event);
    }
    // Left blocks advance the time too. A first block that starts at frame 220 of 512 adds only
    // its remaining 292 frames.
    position_.store(at + (B - startFrame) * span / B, std::memory_order_relaxed);
    lock_.unlock();
}

void MIDIFileRecorder::onNonGuiIdle()
{
    if (!recording_.load(std::memory_order_acquire))
        return;
    const double at = position_.load(std::memory_order_relaxed);
    if (at < 0)
        return;
    // The display counts in 4/4 with 120 ticks per quarter note, whatever the source's signature:
    // 6.5 quarter notes read "2.03.060".
    const auto bar = static_cast<int32_t>(at / 4.0);
    const double inBar = at - bar * 4.0;
    const auto beat = static_cast<int32_t>(inBar);
    const auto tick = static_cast<int32_t>((inBar - beat) * 120.0);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.%03d", bar + 1, beat + 1, tick);
    if (Parameter* elapsed = getParameter(ElapsedTime)) {
        setParameterString(elapsed, text);
        fireParameterUpdate(elapsed, false);
    }
}

} // namespace tarvik
