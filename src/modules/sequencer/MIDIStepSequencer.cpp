/*
 * Turns stored step patterns into MIDI events one audio block at a time. For each block
 * generateBlock takes over a waiting play list, settles start and stop, finds where the block
 * begins within the cycle and emits the schedule entries in its window; process then copies them
 * out. Positions are in quarter notes and become sample offsets only when entries are emitted.
 * When a window passes the cycle's end, scheduleCycle builds the next cycle in mid-block. Play
 * requests, news for the idle pass and resized play lists cross between the threads in atomics.
 */
#include "modules/sequencer/MIDIStepSequencer.h"

#include "files/sequences/SequenceFile.h"
#include "files/sequences/StepSequenceProperties.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "util/SyncInfo.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tarvik {
namespace {

// Window bounds are compared this much early, so that a step that falls
// on a block boundary belongs to the block it starts, however the
// positions were summed up.
constexpr double kBoundarySlack = 1e-9;

// The sample of the block a fractional sample position falls in; a hair
// below a whole sample counts as that sample.
int32_t truncatedOffset(double x, uint32_t frames)
{
    // The negated comparison makes NaN give 0 as well. A position of 239.9999995 gives 240, not
    // 239, and one past the block is held at frames - 1. frames must be at least 1, which
    // generateBlock checks.
    if (!(x > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(std::floor(x + 1e-6), double(frames - 1)));
}

} // namespace

MIDIStepSequencer::MIDIStepSequencer() : bank_(std::make_unique<StepSequenceBank>())
{
    declare(kTypeId, "Step Sequencer").flags((DefaultFlags | FlagSyncSource | FlagSyncable) & ~FlagPresets);
    setInstanceName(getInstanceName());
    pins(SignalMIDI, 0, 1);
    param(ParamBPM, "BPM").range(0.001, 999.999).value(120).step(0.01).decimals(3)
        .onChange([this] { tempoChanged_.mark(); });
    param(ParamSequence, "Sequence").range(1, 64).value(1).step(1).decimals(0);
    param(ParamSteps, "Steps").range(1, 32).value(32).step(1).decimals(0);
    param(ParamChannel, "Channel").range(1, 16).value(1).step(1).decimals(0);
    boolParam(ParamPlaylistMode, "Playlist Mode").remote(false).onChange([this] { tempoChanged_.mark(); });
    boolParam(ParamPlay, "Play").saveable(false);
    // These have no control and are not saved. A change goes through parameterChanged into the
    // bank's channel assignment, and it is the bank that scheduleCycle reads.
    for (int c = 1; c <= StepSequenceBank::kChannels; ++c)
        param(ParamSequenceForChannel1 + c - 1, "Sequence for Channel " + std::to_string(c))
            .range(1, 64)
            .value(1)
            .step(1)
            .decimals(0)
            .control(Control::None)
            .saveable(false);
    // push drops an event rather than grow this vector, so the capacity reserved here is the limit
    // for one block. active_ gets a list right away because the block thread dereferences it
    // without a null check.
    outputEvents_.reserve(kMaxBlockEvents);
    active_.store(new std::vector<PlayListEvent>(16, PlayListEvent::empty(120.0f, 32)));
}

MIDIStepSequencer::~MIDIStepSequencer()
{
    // Undoes the two registrations made in initialize before the lists are freed. Each slot owns
    // its list alone, so each is deleted separately; an empty slot is null, which delete accepts.
    if (NodletContext* context = getContext()) {
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
        context->removeNonGuiIdleListener(this);
    }
    delete active_.exchange(nullptr);
    delete pending_.exchange(nullptr);
    delete retired_.exchange(nullptr);
}

void MIDIStepSequencer::initialize()
{
    if (NodletContext* context = getContext()) {
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
        context->addNonGuiIdleListener(this);
    }
    bank_->clear();
    PlayListState list;
    list.defaultBPM = defaultBPM();
    list.defaultNumSteps = defaultNumSteps();
    list.events.assign(16, PlayListEvent::empty(list.defaultBPM, list.defaultNumSteps));
    if (startEvent() >= 16)
        setStartEvent(0);
    setEndEvent(15);
    // The fresh list is queued in pending_ rather than written to active_, which the block thread
    // may be reading. A list queued earlier and never taken comes back from the exchange and is
    // deleted here.
    delete pending_.exchange(new std::vector<PlayListEvent>(std::move(list.events)));
    setOwnListener(this);
    setOwnSource(this);
    dspInfoChanged();
}

void MIDIStepSequencer::dspInfoChanged()
{
    if (getNumOutputs(SignalMIDI) > 0)
        midiOutput(0).reserve(kMaxBlockEvents);
}

void MIDIStepSequencer::start()
{
    if (param(ParamPlaylistMode).flag() && !getSyncSource()) {
        // playingEvent_ moves along with currentEvent_ so that ownTempo and the GUI see the start
        // event before a cycle has been built.
        currentEvent_ = startEvent();
        playingEvent_ = currentEvent_;
    }
}

void MIDIStepSequencer::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id == ParamPlay) {
        requestPlay(param(ParamPlay).flag());
        return;
    }
    if (id < ParamSequenceForChannel1 || id >= ParamSequenceForChannel1 + StepSequenceBank::kChannels ||
        param(ParamPlaylistMode).flag())
        return;
    // Parameter id 8 is channel 3, and a value of 5 is stored as 4 at index 2, since the bank
    // counts both from 0. The running cycle keeps its notes; the change is heard once
    // scheduleCycle builds another. If Channel points at this channel, Sequence is updated to show
    // the same number.
    const int channel = id - ParamSequenceForChannel1 + 1;
    const int v = std::clamp(param(id).integer(), 1, StepSequenceBank::kStoredSequences);
    bank_->seqsPlaying[size_t(channel - 1)] = v - 1;
    if (param(ParamChannel).integer() == channel) {
        Parameter* sequence = parameter(ParamSequence);
        setParameterInt(sequence, v);
        fireParameterUpdate(sequence, true);
    }
}

void MIDIStepSequencer::requestPlay(bool on)
{
    // Each call overwrites both flags, so the last of several calls made between two blocks
    // decides.
    startRequested_ = on;
    stopRequested_ = !on;
    playing_ = on;
}

void MIDIStepSequencer::connectListeners()
{
    // The block is worked out before the base class passes the record on, so that listeners get
    // this block's position and play state.
    if (isEnabled())
        generateBlock();
    SyncSource::connectListeners();
}

void MIDIStepSequencer::process()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    // If the output is outputEvents_ itself, clearing it would lose the block's events.
    if (&out == &outputEvents_)
        return;
    out.clear();
    // Limited to the capacity the output already has, so the insert cannot reallocate on the block
    // thread; events beyond it are dropped.
    const size_t n = std::min(outputEvents_.size(), out.capacity());
    out.insert(out.end(), outputEvents_.begin(), outputEvents_.begin() + static_cast<std::ptrdiff_t>(n));
}

void MIDIStepSequencer::signatureForSteps(int32_t steps, int32_t& numerator, int32_t& denominator)
{
    if (steps < 1 || steps > 32)
        return;
    // 24 steps reduce by 8 to 3/4, and 12 steps by 4 to 3/8. A denominator of 1 or 2 is scaled up:
    // 32 steps give 1/1 and then 4/4, 16 steps give 1/2 and then 2/4. Counts outside 1 to 32 leave
    // both outputs as they were.
    const int32_t g = std::gcd(steps, 32);
    numerator = steps / g;
    denominator = 32 / g;
    if (denominator < 4) {
        numerator *= 4 / denominator;
        denominator = 4;
    }
}

void MIDIStepSequencer::publishSignature(int32_t steps)
{
    SyncInfo& own = getSourceSyncInfo();
    signatureForSteps(steps, own.timeSigNumerator, own.timeSigDenominator);
    // The cycle's length in quarter notes: 3/4 gives 3.0 and 3/8 gives 1.5.
    barLength_ = 4.0 * own.timeSigNumerator / own.timeSigDenominator;
}

double MIDIStepSequencer::ownTempo() const
{
    double t = param(ParamBPM).value();
    if (param(ParamPlaylistMode).flag()) {
        const std::vector<PlayListEvent>& list = *active_.load(std::memory_order_acquire);
        // The index is clamped because a shorter list may have been taken over since playingEvent_
        // was set.
        t = list[std::min<size_t>(playingEvent_.load(std::memory_order_relaxed), list.size() - 1)].bpm;
    }
    return t > 0.0 && std::isfinite(t) ? t : 120.0;
}

double MIDIStepSequencer::blockTempo()
{
    // The play list's tempo is read every block (its playing event moves),
    // the BPM only after one of the two parameters changed.
    if (tempoChanged_.take()) {
        listTempo_ = param(ParamPlaylistMode).flag();
        fixedTempo_ = ownTempo();
    }
    return listTempo_ ? ownTempo() : fixedTempo_;
}

void MIDIStepSequencer::takePendingPlayList()
{
    // A list is taken only while retired_ is empty, because overwriting one still waiting there
    // would leak it; until then the new list waits for a later block. The exchange below fetches
    // the pointer afresh, since the GUI thread may replace the pending list after this test.
    if (!pending_.load(std::memory_order_acquire) || retired_.load(std::memory_order_acquire))
        return;
    std::vector<PlayListEvent>* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!next)
        return;
    retired_.store(active_.exchange(next, std::memory_order_acq_rel), std::memory_order_release);
}

void MIDIStepSequencer::scheduleCycle(bool reset)
{
    const std::vector<PlayListEvent>& list = *active_.load(std::memory_order_acquire);
    const uint32_t last = static_cast<uint32_t>(list.size() - 1);
    const uint32_t first = std::min(startEvent(), last);
    const uint32_t end = std::min(endEvent(), last);
    // With start 2 and end 4 the cycles play events 2, 3, 4, 2 and so on: the increment below
    // leaves 5, which lies past the end. If the end lies before the start, the start event
    // repeats.
    if (reset || currentEvent_ > end || currentEvent_ < first)
        currentEvent_ = first;
    const PlayListEvent& event = list[std::min(currentEvent_, last)];
    const bool fromList = param(ParamPlaylistMode).flag();
    currentSteps_ = PlayListState::clampSteps(fromList ? event.numSteps : param(ParamSteps).integer());
    cyclePosition_ = 0.0;
    SyncInfo& own = getSourceSyncInfo();
    // On a reset the signature applies at once. At a wrap it waits for the next block, because
    // this block's record describes the bar the block began in, and barStart_ must advance by the
    // length of the bar just finished: after two 3/4 bars it is 6.0.
    if (reset) {
        publishSignature(currentSteps_);
        sampleCounter_ = 0.0;
        barStart_ = 0.0;
    } else {
        signaturePending_ = true;
        pendingSteps_ = currentSteps_;
        barStart_ += barLength_;
    }
    own.looping = 0;
    std::array<int32_t, 16> sequences{};
    for (size_t c = 0; c < sequences.size(); ++c)
        sequences[c] = fromList ? event.sequence[c] : bank_->seqsPlaying[c];
    schedule_.build(*bank_, sequences, currentSteps_, quarterNotesPerSample_);
    // NaN makes the first comparison in emit false, so the next window looks into the new schedule
    // instead of relying on positions from the old one.
    beforeNext_ = std::numeric_limits<double>::quiet_NaN();
    playingEvent_ = currentEvent_;
    ++currentEvent_;
}

void MIDIStepSequencer::push(const MIDIEvent& e)
{
    if (outputEvents_.size() < outputEvents_.capacity())
        outputEvents_.push_back(e);
}

template <class OffsetOf>
void MIDIStepSequencer::emit(double from, double to, OffsetOf offsetOf)
{
    // Most windows hold no entry: the last window ended before this one
    // starts and its next entry lies past this one's end, so the hint
    // stands and the schedule's list stays unread.
    if (beforeNext_ < from && !(atNext_ < from) && !(atNext_ < to))
        return;
    const std::vector<ScheduledNote>& entries = schedule_.entries();
    // The window is half open: an entry exactly at its end is left to the window that starts
    // there, so adjoining windows neither repeat nor miss it.
    size_t i = schedule_.firstAtOrAfter(from, nextEntry_);
    for (; i < entries.size() && entries[i].position < to; ++i) {
        const ScheduledNote& note = entries[i];
        MIDIEvent e;
        e.status = note.status;
        e.data1 = note.data1;
        e.data2 = note.data2;
        e.offset = offsetOf(note.position);
        push(e);
        // Channel index 2 with note 60 lands at 2 * 128 + 60 = 316. An entry whose data2 is 0
        // counts as a note-off. The count changes only when the byte does, so it equals the number
        // of bytes set.
        uint8_t& sounding = sounding_[size_t(note.status & 0x0F) * StepSequenceBank::kNotes + note.data1];
        if (note.data2 > 0 && !sounding) {
            sounding = 1;
            ++soundingCount_;
        } else if (note.data2 == 0 && sounding) {
            sounding = 0;
            --soundingCount_;
        }
    }
    // The next block's window starts where this one ended.
    nextEntry_ = i;
    beforeNext_ = i > 0 ? entries[i - 1].position : -std::numeric_limits<double>::infinity();
    atNext_ = i < entries.size() ? entries[i].position : std::numeric_limits<double>::infinity();
}

void MIDIStepSequencer::endSoundingNotes(int32_t offset)
{
    // Reverses the index used in emit: 316 gives status 0x92 and note 60. The count lets the loop
    // stop at the last sounding note, or at once when nothing sounds.
    for (size_t i = 0; soundingCount_ > 0 && i < sounding_.size(); ++i) {
        if (!sounding_[i])
            continue;
        MIDIEvent e;
        e.status = static_cast<uint8_t>(0x90 | (i / StepSequenceBank::kNotes));
        e.data1 = static_cast<uint8_t>(i % StepSequenceBank::kNotes);
        e.offset = offset;
        push(e);
        sounding_[i] = 0;
        --soundingCount_;
    }
}

void MIDIStepSequencer::generateBlock()
{
    const DSPInfo* dsp = getDSPInfo();
    // Also guards the later divisions by the rate and the block length, and the frames - 1 terms,
    // which would wrap around at 0.
    if (!dsp || dsp->bufferSize == 0 || !(dsp->sampleRate > 0.0))
        return;
    const uint32_t frames = dsp->bufferSize;
    const double seconds = frames / dsp->sampleRate;
    outputEvents_.clear();
    takePendingPlayList();
    slaved_ = getSyncSource() != nullptr;
    const SyncInfo* source = slaved_ ? getSyncInfo() : nullptr;
    SyncInfo& own = getSourceSyncInfo();

    // The order from here on matters. The signature of a cycle begun in the last block is
    // published before this block plays. followSlaving runs ahead of applyPlayRequests, so a
    // source that starts or stops takes effect in this same block. changed is cleared between
    // them, so a start or stop marks it for one block only.
    if (signaturePending_) {
        signaturePending_ = false;
        publishSignature(pendingSteps_);
    }
    followSlaving(source);
    own.changed = 0;
    applyPlayRequests(source, frames, seconds);
    if (running_ && (!slaved_ || source))
        playBlock(source, frames, seconds);
    wasSlaved_ = slaved_;
    own.prepare(static_cast<int32_t>(frames), dsp->sampleRate, getName());
}

void MIDIStepSequencer::requestFromBlock(bool on)
{
    startRequested_ = on;
    stopRequested_ = !on;
    playing_ = on;
    playShown_ = on ? 1 : 0;
}

void MIDIStepSequencer::followSlaving(const SyncInfo* source)
{
    if (slaved_ != wasSlaved_) {
        // Bit 0 says the state changed and bit 1 carries the new state: 3 for now slaved, 1 for
        // now free running.
        slavingNews_.store(1u | (slaved_ ? 2u : 0u), std::memory_order_release);
        if (!slaved_)
            requestFromBlock(false);
    }
    if (slaved_ && source) {
        if (running_ && !source->playing)
            requestFromBlock(false);
        else if (!running_ && source->playing)
            requestFromBlock(true);
    }
}

void MIDIStepSequencer::applyPlayRequests(const SyncInfo* source, uint32_t frames, double seconds)
{
    // Most blocks find neither request: a plain load spares them the
    // locked exchanges.
    const bool stopNow = stopRequested_.load(std::memory_order_relaxed) && stopRequested_.exchange(false);
    // Both flags are consumed before the branch, so a request that does not fit the present state,
    // such as a start while running, is dropped instead of acting later.
    const bool startNow = startRequested_.load(std::memory_order_relaxed) && startRequested_.exchange(false);
    if (running_ && stopNow)
        stopPlaying();
    else if (!running_ && startNow)
        startPlaying(source, frames, seconds);
}

void MIDIStepSequencer::stopPlaying()
{
    running_ = false;
    if (!slaved_) {
        SyncInfo& own = getSourceSyncInfo();
        own.playing = 0;
        own.changed = 1;
    }
    // Controllers 123 and 120 are MIDI's All Notes Off and All Sound Off. Sent on 16 channels they
    // make 32 events and cover whatever still sounds, so the table is simply cleared afterwards.
    for (uint8_t c = 0; c < StepSequenceBank::kChannels; ++c)
        for (uint8_t controller : {uint8_t(123), uint8_t(120)}) {
            MIDIEvent e;
            e.status = static_cast<uint8_t>(0xB0 | c);
            e.data1 = controller;
            push(e);
        }
    sounding_.fill(0);
    soundingCount_ = 0;
}

void MIDIStepSequencer::startPlaying(const SyncInfo* source, uint32_t frames, double seconds)
{
    double tempo = ownTempo();
    if (slaved_) {
        if (source && source->tempo > 0.0)
            tempo = source->tempo;
    } else {
        SyncInfo& own = getSourceSyncInfo();
        own.init();
        own.playing = 1;
        own.changed = 1;
    }
    running_ = true;
    // Set before scheduleCycle, which passes it to the schedule's build. At 120 BPM and 48 kHz it
    // is 2 / 48000 of a quarter note, whatever the block size.
    quarterNotesPerSample_ = tempo / 60.0 * seconds / frames;
    scheduleCycle(true);
}

void MIDIStepSequencer::playBlock(const SyncInfo* source, uint32_t frames, double seconds)
{
    const double start = slaved_ ? followSource(*source) : runOwnClock();
    barPosition_.store(start, std::memory_order_relaxed);
    const double perBlock = tempo_ / 60.0 * seconds;
    quarterNotesPerSample_ = perBlock / frames;
    const double overflow = emitBlock(source, start, perBlock, frames);
    if (!slaved_) {
        // After a wrap the overflow is the position in the new cycle. At 120 BPM a block of 512
        // samples at 48 kHz spans 0.021333 quarter notes, so a start at 3.99 in a cycle of 4.0
        // continues at 0.011333.
        cyclePosition_ = overflow > 0.0 ? overflow : cyclePosition_ + perBlock;
        sampleCounter_ += frames;
    }
}

double MIDIStepSequencer::followSource(const SyncInfo& source)
{
    cyclePosition_ = source.ppqPos;
    // An unusable tempo or signature in the record leaves the previous one in force.
    if (source.tempo > 0.0 && std::isfinite(source.tempo))
        tempo_ = source.tempo;
    if (source.timeSigDenominator > 0 && source.timeSigNumerator > 0)
        barLength_ = 4.0 * source.timeSigNumerator / source.timeSigDenominator;
    return source.ppqPos - source.barStartPos;
}

double MIDIStepSequencer::runOwnClock()
{
    SyncInfo& own = getSourceSyncInfo();
    tempo_ = blockTempo();
    own.samplePosition = sampleCounter_;
    own.tempo = tempo_;
    // The published position keeps growing while cyclePosition_ starts again with each cycle: 1.5
    // into a bar that began at 8.0 is published as 9.5.
    own.ppqPos = cyclePosition_ + barStart_;
    own.barStartPos = barStart_;
    own.loopStart = own.loopEnd = 0.0;
    own.hostTime = static_cast<double>(PHostTimeNanos());
    return cyclePosition_;
}

double MIDIStepSequencer::emitBlock(const SyncInfo* source, double start, double perBlock, uint32_t frames)
{
    const double end = start + perBlock;
    // A looping source whose loop ends at 4.0 quarter notes or earlier makes the cycle wrap at
    // loopEnd instead of the bar's end, and the second window below then begins at loopStart.
    const bool shortLoop = slaved_ && source->looping;
    double cycle = barLength_;
    if (shortLoop && source->loopEnd <= 4.0)
        cycle = source->loopEnd;
    // A block's window maps onto samples 0 .. B - 1, so that an entry
    // just before the window's end still lands inside the block.
    const double lastSample = double(frames - 1);
    const auto sampleOf = [&](double p) { return truncatedOffset((p - start) / perBlock * lastSample, frames); };
    // A block that ends exactly on the cycle's end does not wrap. When free running, the next
    // block starts on that end and wraps at its sample 0, where the new cycle belongs.
    if (!(end - cycle > kBoundarySlack)) {
        emit(start - kBoundarySlack, end - kBoundarySlack, sampleOf);
        return 0.0;
    }
    emit(start - kBoundarySlack, cycle, sampleOf);
    const double overflow = end - cycle;
    // The samples before the wrap, and the rest of the block that the new
    // cycle's entries share.
    const int32_t wrap = truncatedOffset((cycle - start) / perBlock * frames, frames);
    // For a block of 512 samples that starts at 3.99 and spans 0.021333, the wrap at 4.0 falls on
    // sample 240 and rest is 271, so the new cycle's entries spread over samples 240 to 511.
    const double rest = std::max(0.0, lastSample - wrap);
    // Notes the old cycle left sounding (their note-offs lay beyond its
    // end) end where it ends.
    endSoundingNotes(wrap);
    // Comes after the note-offs, so that they cannot cut notes of the new cycle, and before the
    // second emit, which reads the rebuilt schedule.
    scheduleCycle(false);
    const double s0 = shortLoop && source->loopStart <= 4.0 ? source->loopStart : 0.0;
    emit(s0, s0 + overflow - kBoundarySlack, [&](double p) {
        return std::min(wrap + truncatedOffset((p - s0) / overflow * rest, frames), int32_t(frames - 1));
    });
    return overflow;
}

void MIDIStepSequencer::onNonGuiIdle()
{
    reclaimPlayList();
    // The exchange takes the news and clears it in one step. Two changes between idle passes leave
    // just the later one to report.
    const uint32_t news = slavingNews_.exchange(0, std::memory_order_acq_rel);
    if (news & 1u) {
        const bool nowSlaved = (news & 2u) != 0;
        Log::info("MIDIStepSequencer slaving changed on:%s", getName().c_str());
        Log::info("%s%s", getName().c_str(), nowSlaved ? " Now slaved" : " Now free running");
        // In playlist mode BPM and Steps are left alone, since the list supplies both; Play is
        // updated in either mode.
        if (!param(ParamPlaylistMode).flag()) {
            setParameterState(parameter(ParamBPM), !nowSlaved);
            setParameterState(parameter(ParamSteps), !nowSlaved);
        }
        setParameterState(parameter(ParamPlay), !nowSlaved);
    }
    const int32_t shown = playShown_.exchange(-1, std::memory_order_acq_rel);
    if (shown >= 0)
        setParameterBool(parameter(ParamPlay), shown == 1);
}

void MIDIStepSequencer::reclaimPlayList()
{
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

std::vector<PlayListEvent>& MIDIStepSequencer::playListEvents()
{
    // A pending list is newer than the active one, so edits must go there or they would vanish
    // when it is taken over.
    if (std::vector<PlayListEvent>* p = pending_.load(std::memory_order_acquire))
        return *p;
    return *active_.load(std::memory_order_acquire);
}

void MIDIStepSequencer::setPlayListSize(unsigned n)
{
    // Emptying retired_ first lets the block thread accept the new list. The resize works on a
    // copy, and the bounds are written back from that copy so that they go with its new length.
    reclaimPlayList();
    PlayListState list = playListState();
    list.resize(n);
    setStartEvent(list.startEvent);
    setEndEvent(list.endEvent);
    delete pending_.exchange(new std::vector<PlayListEvent>(std::move(list.events)), std::memory_order_acq_rel);
}

PlayListState MIDIStepSequencer::playListState()
{
    PlayListState list;
    list.events = playListEvents();
    list.startEvent = startEvent();
    list.endEvent = endEvent();
    list.defaultBPM = defaultBPM();
    list.defaultNumSteps = defaultNumSteps();
    return list;
}

void MIDIStepSequencer::tellUser(const std::string& text)
{
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    // Longer messages are cut to 511 characters.
    event.setLongText(text.substr(0, 511));
    postEvent(InstanceEvent::ErrorMessage, &event);
}

void MIDIStepSequencer::preSave()
{
    for (auto& [key, value] : step_sequence_properties::encode(*bank_, playListState()))
        setProperty(key, value);
}

void MIDIStepSequencer::postLoad()
{
    DeclaredNodlet::postLoad();
    // decode starts from the present list and bounds rather than from blank ones. It works on the
    // bank directly, while the list stays a copy until it is queued below.
    PlayListState list = playListState();
    const auto lookup = [this](const char* key, std::string& value) {
        // Returning false lets decode tell a missing property from one that is present but empty.
        if (!hasProperty(key))
            return false;
        value = getProperty(key);
        return true;
    };
    for (const std::string& problem : step_sequence_properties::decode(lookup, *bank_, list))
        tellUser(problem);
    reclaimPlayList();
    // These setters clamp the loaded defaults; the two event bounds are stored as they come.
    setDefaultBPM(list.defaultBPM);
    setDefaultNumSteps(list.defaultNumSteps);
    setStartEvent(list.startEvent);
    setEndEvent(list.endEvent);
    delete pending_.exchange(new std::vector<PlayListEvent>(std::move(list.events)), std::memory_order_acq_rel);
}

void MIDIStepSequencer::manualLoad(const std::string& path)
{
    if (path.empty())
        return;
    // A successful load is silent, while the other two results each give the user a message naming
    // the path.
    switch (sequence_file::load(path, *bank_)) {
    case sequence_file::Result::Loaded:
        break;
    case sequence_file::Result::CannotOpen:
        tellUser("Midi Sequencer loading error : Unable to load " + path);
        break;
    case sequence_file::Result::BadAssignment:
        tellUser("Midi Sequencer loading error : the channel assignment in " + path + " is damaged");
        break;
    }
}

bool MIDIStepSequencer::saveSequenceFile(const std::string& path)
{
    // An empty path returns false without a message; a failed save returns false and tells the
    // user.
    if (path.empty())
        return false;
    if (sequence_file::save(path, *bank_))
        return true;
    tellUser("Midi Sequencer saving error : Unable to save " + path);
    return false;
}

} // namespace tarvik
