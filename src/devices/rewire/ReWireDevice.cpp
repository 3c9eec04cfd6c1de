/*
 * Runs one ReWire device as a module: for each block it hands the device a record with transport,
 * wanted channels and MIDI, and takes back audio and events. A block is driven once, either early
 * in connectListeners when no sample or MIDI output is connected, or in process; while the module
 * is stopped, driveWhileStopped does it. The own transport is read when the record is filled, then
 * advanced by the block and changed by the device's requests, which therefore take effect in the
 * next block. init must come first, since it opens the device and sets up the records and buffers.
 * What the processing side has to report is left in atomics, which the idle call collects and
 * logs.
 */
#include "devices/rewire/ReWireDevice.h"

#include "devices/rewire/ReWireDeviceSettings.h"
#include "devices/rewire/ReWireLibrary.h"
#include "devices/rewire/ReWireManager.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

constexpr uint32_t kEventSize = sizeof(ReWireEvent);
// MIDI output vectors are reserved this far, so that appending the
// device's events never allocates on the processing thread.
constexpr size_t kMIDIOutputReserve = 512;

const ReWireLibrary::EntryPoints& library()
{
    return ReWireLibrary::shared().entry();
}

// A position or tempo for a record field: truncated, negative and
// non-finite values as 0, large ones cut to the field.
uint32_t toField(double value)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends as 0.
    if (!(value > 0.0))
        return 0;
    // Converting a double beyond the range of uint32_t is undefined, so the limit is tested before
    // the cast. 1919.9 becomes 1919.
    return value >= 4294967295.0 ? UINT32_MAX : uint32_t(value);
}

} // namespace

// Declares the pins and parameters but does not touch the device. A null handle is allowed; init
// then opens the device itself.
ReWireDevice::ReWireDevice(const std::string& type, int32_t index, const ReWireDeviceInfo& info, void* handle)
    : index_(index), deviceName_(boundedText(info.name, sizeof info.name)), info_(info), handle_(handle)
{
    // The count comes from the device, so it is limited before anything is sized or indexed by it.
    info_.channelCount = std::min(info_.channelCount, ReWireDeviceInfo::kMaxChannels);
    declare(type, deviceName_).flags(FlagSyncSource | FlagSyncable);
    assignName(deviceName_);

    const int32_t deviceChannels = int32_t(info_.channelCount);
    const ReWireDeviceSettings settings = ReWireDeviceSettings::read(deviceName_, deviceChannels);
    const int32_t audio = settings.audioChannels, midi = settings.midiPorts, launch = settings.autoLaunch;
    audioChannels_ = uint32_t(audio);
    midiPorts_ = uint32_t(midi);
    // Any stored value other than 1 means no automatic launch.
    autoLaunch_ = launch == 1;

    std::vector<std::string> names;
    for (uint32_t c = 0; c < audioChannels_; ++c)
        names.push_back(boundedText(info_.channelNames[c], ReWireDeviceInfo::kNameBytes));
    pins(SignalSample, std::vector<std::string>(), std::move(names));
    pins(SignalMIDI, midiPorts_, midiPorts_);
    textParam(ParamMIDIInfo, "MIDI Info")
        .control(Control::TextArea)
        .remote(true)
        .text("No ReWire info from device yet!");

    // -1 marks a bus or port without a partner. Until updateMIDIInfo fills the maps, MIDI in both
    // directions falls back to number 0.
    for (auto& bus : portToBus_)
        bus.store(-1, std::memory_order_relaxed);
    for (auto& port : busToPort_)
        port.store(-1, std::memory_order_relaxed);
}

// The device leaves the list of sync sources first. active_ is set just by a successful init, so a
// device that never started is neither stopped nor asked about its panel.
ReWireDevice::~ReWireDevice()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* sources = context->getSyncSourceManager())
            sources->removeSource(this);
    if (ReWireManager* manager = ReWireManager::existing())
        manager->releaseDevice(index_, this, handle_);
    if (active_) {
        // Sends the device a last block with play mode 0 before its panel is closed.
        stop();
        const ReWireLibrary::EntryPoints& e = library();
        if (autoLaunch_ && e.isPanelAppLaunched) {
            uint8_t launched = 0;
            int32_t result = e.isPanelAppLaunched(handle_, &launched);
            // A panel that is not open needs no quitting; the result of the query stays 1 and
            // counts as success.
            if (result == 1 && launched)
                result = e.quitPanelApp(handle_);
            if (result == 1)
                Log::info("%s Close Panel on dtor success", deviceName_.c_str());
            else
                Log::error("%s Close Panel on dtor failure:%d", deviceName_.c_str(), result);
        }
    }
}

// Returns the base class's result alone. A device that fails to open does not make init fail: the
// module stays inactive and an error event tells the user.
bool ReWireDevice::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    requestRename(deviceName_);
    if (context)
        if (SyncSourceManager* sources = context->getSyncSourceManager())
            sources->addSource(this);

    const bool ok = Nodlet::init(context, dsp);
    allocateChannelBuffers();
    for (auto& port : midiPorts().outputs())
        port.reserve(kMIDIOutputReserve);
    // Must come before setUpRecords, which stores this buffer's address and size in the output
    // record.
    outEvents_.assign(info_.outputEventCapacity, ReWireEvent{});

    const ReWireLibrary::EntryPoints& e = library();
    // Starts as success for the case where the constructor was given an open handle. A missing
    // openDevice entry gives 0, which is then shown as the error code.
    int32_t result = 1;
    if (!handle_) {
        result = e.openDevice ? e.openDevice(uint32_t(index_), &handle_) : 0;
        if (result != 1)
            handle_ = nullptr;
    }
    // Clears the whole input record, so the channel pointers can be set only after it.
    setUpRecords();
    if (result == 1 && handle_) {
        // The channels lie one after another in a single buffer, each one block long. With 512
        // frames, channel 2 starts at sample 1024.
        for (uint32_t c = 0; c < audioChannels_; ++c)
            in_.channels[c] = channelBuffers_.data() + size_t(c) * (getDSPInfo() ? this->dsp().bufferSize : 0);
        transport_ = Transport();
        if (autoLaunch_ && e.isPanelAppLaunched) {
            uint8_t launched = 0;
            // The panel is launched just when the device answers that it is not open yet. A failed
            // launch is logged and the module starts all the same.
            if (e.isPanelAppLaunched(handle_, &launched) == 1 && !launched) {
                if (e.launchPanelApp(handle_) == 1)
                    Log::info("%s panel OK1", deviceName_.c_str());
                else
                    Log::error("%s panel BAD1", deviceName_.c_str());
            }
        }
        updateMIDIInfo();
        active_ = true;
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "Failed to start %s error:%d", getName().c_str(), result);
        InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
        event.setText(text);
        postEvent(InstanceEvent::ErrorMessage, &event);
    }
    setOwnListener(this);
    setOwnSource(this);
    return ok;
}

// Without DSP info the block is 0 and the buffer stays empty.
void ReWireDevice::allocateChannelBuffers()
{
    const size_t block = getDSPInfo() ? dsp().bufferSize : 0;
    channelBuffers_.assign(size_t(audioChannels_) * block, 0.0f);
}

// Clears both records and fills in sizes, capacities and event buffers. The records hold raw
// pointers into inEvents_ and outEvents_, so resizing outEvents_ afterwards would leave a dangling
// address.
void ReWireDevice::setUpRecords()
{
    std::memset(&in_, 0, sizeof in_);
    inEvents_.fill(ReWireEvent{});
    in_.size = sizeof in_;
    in_.eventSize = in_.eventSize2 = kEventSize;
    in_.eventCapacity = kInputEventCapacity;
    in_.events = inEvents_.data();
    std::memset(&out_, 0, sizeof out_);
    out_.size = sizeof out_;
    out_.eventSize = out_.eventSize2 = kEventSize;
    out_.eventCapacity = uint32_t(outEvents_.size());
    out_.events = outEvents_.empty() ? nullptr : outEvents_.data();
}

// Drops the buffers before the block size changes. The record's channel pointers must go too, or
// they would point into freed memory until dspInfoChanged sets them again; process skips a channel
// whose pointer is null.
void ReWireDevice::preDSPInfoChanged()
{
    channelBuffers_.clear();
    channelBuffers_.shrink_to_fit();
    for (uint32_t c = 0; c < ReWireDriveInput::kChannels; ++c)
        in_.channels[c] = nullptr;
}

void ReWireDevice::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    allocateChannelBuffers();
    // A vector's reserve does not shrink it, so repeating it costs nothing where the room is
    // already there.
    for (auto& port : midiPorts().outputs())
        port.reserve(kMIDIOutputReserve);
    if (!handle_)
        return;
    // The buffer may have moved and the channel spacing follows the new block size, so each used
    // pointer is worked out afresh.
    for (uint32_t c = 0; c < audioChannels_; ++c)
        in_.channels[c] = channelBuffers_.data() + size_t(c) * (getDSPInfo() ? dsp().bufferSize : 0);
}

void ReWireDevice::start()
{
    transport_.playing = true;
    running_.store(true, std::memory_order_release);
}

// Tells the device about the stop by driving it once more with play mode 0, no channels wanted and
// no events. Whatever it returns in that call is not read, and the song position stays where it
// was.
void ReWireDevice::stop()
{
    Nodlet::stop();
    Log::info("Stopping ReWire device %s", deviceName_.c_str());
    std::memset(in_.requestedChannels, 0, sizeof in_.requestedChannels);
    std::memset(out_.renderedChannels, 0, sizeof out_.renderedChannels);
    transport_.playing = false;
    in_.eventCount = 0;
    out_.eventCount = 0;
    // If the next drive finds the transport playing again, it sends play mode 2 instead of 1.
    transport_.repositioned = true;
    // The frame count is still 0 if the device was never driven; otherwise the last block's count
    // is used again.
    if (in_.frames == 0)
        in_.frames = getDSPInfo() ? dsp().bufferSize : 0;
    in_.playMode = 0;
    if (!handle_ || !library().driveAudio)
        return;
    const int32_t result = library().driveAudio(handle_, &in_, &out_);
    // The running flag is cleared once the device has accepted the stop with 1.
    if (result == 1)
        running_.store(false, std::memory_order_release);
    else
        Log::error("%s stop ReWire Error:%d", deviceName_.c_str(), result);
}

// Decides who drives the block: with a connected sample or MIDI output it is process, otherwise
// connectListeners. Other pin types do not count.
bool ReWireDevice::anyOutputConnected() const
{
    for (const PinInfo& pin : outputPins())
        if (pin.connections > 0 && (pin.type == SignalSample || pin.type == SignalMIDI))
            return true;
    return false;
}

void ReWireDevice::connectListeners()
{
    // Cleared on each call, so a leftover from an earlier block cannot make process skip its
    // drive.
    handOutDrove_ = false;
    if (!active_)
        return;
    if (isEnabled()) {
        // Filled before the listeners are connected and before the transport advances, so they get
        // the position at the start of this block.
        fillSyncInfo();
        SyncSource::connectListeners();
    }
    // With an output connected the engine runs process, which drives; while
    // the module is stopped the mixer's idle pass drives it.
    if (anyOutputConnected() || !isRunning())
        return;
    // drive reads the input ports, so they are emptied first and no message left from earlier is
    // sent again.
    for (auto& port : midiPorts().inputs())
        port.clear();
    drive(getDSPInfo() ? dsp().bufferSize : 0);
    // Keeps process from driving the same block again, which would advance the transport twice.
    handOutDrove_ = true;
}

// Turns the transport into the units of SyncInfo: ticks become quarter notes, and the tempo, kept
// in thousandths, becomes beats per minute, so 120000 reads 120.
void ReWireDevice::fillSyncInfo()
{
    SyncInfo& info = getSourceSyncInfo();
    const Transport& t = transport_;
    const double quarterNotes = t.songPosition / kTicksPerQuarter;
    // The bar length in quarter notes, 3 for 6/8. At quarter note 7.5 the bar start below is
    // floor(2.5) * 3 = 6. A zero denominator counts as 4.
    const double barLength = 4.0 * t.numerator / (t.denominator ? t.denominator : 4);
    // A running count of driven frames. It goes on while the transport stands still and does not
    // follow jumps, unlike the song position.
    info.samplePosition = samplePosition_;
    info.ppqPos = quarterNotes;
    info.tempo = t.tempo / 1000.0;
    info.barStartPos = barLength > 0 ? std::floor(quarterNotes / barLength) * barLength : 0.0;
    info.loopStart = double(t.loopStart) / kTicksPerQuarter;
    info.loopEnd = double(t.loopEnd) / kTicksPerQuarter;
    info.timeSigNumerator = t.numerator;
    info.timeSigDenominator = t.denominator;
    info.reserved72 = 0;
    info.playing = t.playing ? 1 : 0;
    info.looping = t.loopOn ? 1 : 0;
    info.changed = t.repositioned ? 1 : 0;
    info.hostTime = double(PHostTimeNanos());
    const uint32_t block = getDSPInfo() ? dsp().bufferSize : 0;
    // The device name, not getName(): no text is copied on this thread.
    info.prepare(int32_t(block), getDSPInfo() ? dsp().sampleRate : 44100.0, deviceName_);
}

// Drives the block unless connectListeners already did, then copies what the device rendered to
// the connected outputs.
void ReWireDevice::process()
{
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    if (!std::exchange(handOutDrove_, false))
        drive(frames);
    for (uint32_t c = 0; c < audioChannels_ && c < samplePorts().outputs().size(); ++c) {
        const bool rendered = reWireBit(out_.renderedChannels, c);
        if (rendered && outputPins()[c].connections > 0 && in_.channels[c]) {
            const float* from = in_.channels[c];
            Sample* to = samplePorts().out(c);
            for (uint32_t i = 0; i < frames; ++i)
                to[i] = Sample(from[i]);
        } else if (!rendered && reWireBit(renderedBefore_, c)) {
            // A channel is silenced once, in the block where the device stops rendering it. The
            // zeros stay in the output afterwards, so later blocks need no further fill.
            std::fill(samplePorts().out(c), samplePorts().out(c) + frames, Sample(0));
        }
    }
    // Kept for the comparison in the next block.
    std::memcpy(renderedBefore_, out_.renderedChannels, sizeof renderedBefore_);
}

void ReWireDevice::driveWhileStopped()
{
    // Events the device sends while processing is stopped are not kept:
    // nobody reads the outputs until it runs again.
    for (auto& port : midiPorts().outputs())
        port.clear();
    for (auto& port : midiPorts().inputs())
        port.clear();
    // Still advances the transport and reads the device's events, so its requests for tempo, loop
    // or position are not lost while the module is stopped.
    drive(getDSPInfo() ? dsp().bufferSize : 0);
}

// Fills the record's transport fields from the followed sync source, or from the own transport
// when there is none or it offers no info. Play mode is 0 when stopped, 1 when playing on, and 2
// when playing after a jump or in the block where following begins or ends.
void ReWireDevice::fillTransport(uint32_t& playMode)
{
    const SyncListener* self = this;
    const SyncInfo* followed = getSyncSource() ? self->getSyncInfo() : nullptr;
    const bool slaved = getSyncSource() != nullptr;
    bool changed = false;
    if (slaved != slavedBefore_) {
        // Left for reportFromIdle to log, 1 for following and 2 for free running.
        slavingReport_.store(slaved ? 1 : 2, std::memory_order_release);
        changed = true;
    }
    slavedBefore_ = slaved;
    slaved_ = slaved;
    if (slaved && followed) {
        in_.songPosition = toField(followed->ppqPos * kTicksPerQuarter);
        const uint32_t tempo = toField(followed->tempo * 1000.0);
        // A tempo of 0 is replaced by 120 beats per minute.
        in_.tempo = tempo ? tempo : 120000;
        // Numerator and denominator are accepted together or not at all; otherwise 4/4 is sent.
        const bool signature = followed->timeSigNumerator > 0 && followed->timeSigDenominator > 0;
        in_.signatureNumerator = signature ? uint32_t(followed->timeSigNumerator) : 4;
        in_.signatureDenominator = signature ? uint32_t(followed->timeSigDenominator) : 4;
        in_.loopStart = toField(followed->loopStart * kTicksPerQuarter);
        in_.loopEnd = toField(followed->loopEnd * kTicksPerQuarter);
        in_.loopOn = followed->looping ? 1 : 0;
        playMode = !followed->playing ? 0 : (changed || followed->changed) ? 2 : 1;
        return;
    }
    const Transport& t = transport_;
    // The own position carries fractions of a tick from block to block and is rounded to the
    // nearest one here: 100.6 becomes 101. Truncation would send it up to a tick early.
    in_.songPosition = toField(std::floor(t.songPosition + 0.5));
    in_.tempo = t.tempo;
    in_.signatureNumerator = t.numerator;
    in_.signatureDenominator = t.denominator;
    in_.loopStart = t.loopStart;
    in_.loopEnd = t.loopEnd;
    in_.loopOn = t.loopOn ? 1 : 0;
    playMode = !t.playing ? 0 : (t.repositioned || changed) ? 2 : 1;
}

// Copies the channel messages of the input ports into the event array that the input record points
// to, and sets their count.
void ReWireDevice::gatherMIDIInput()
{
    uint32_t count = 0;
    uint32_t dropped = 0;
    for (uint32_t port = 0; port < midiPorts().inputs().size(); ++port) {
        const int16_t mapped = port < kMaxMIDIPorts ? portToBus_[port].load(std::memory_order_relaxed) : -1;
        // A port without a bus of its own sends to bus 0.
        const uint16_t bus = mapped < 0 ? 0 : uint16_t(mapped);
        for (const MIDIEvent& message : midiPorts().in(port)) {
            if (!message.isChannelMessage())
                continue;
            if (count == kInputEventCapacity) {
                // The loop goes on after the array is full, so that the reported number covers
                // every refused message of the block.
                ++dropped;
                continue;
            }
            ReWireMidiEvent event{};
            event.type = ReWireEvent::Midi;
            event.frameOffset = message.offset;
            event.bus = bus;
            event.channel = message.channel();
            event.kind = message.kind();
            // By MIDI convention a note-on with velocity 0 is a note-off, and it is passed on as
            // one.
            if (event.kind == 0x90 && message.data2 == 0)
                event.kind = 0x80;
            event.data1 = message.data1;
            event.data2 = message.data2;
            inEvents_[count++] = reWireEvent(event);
        }
    }
    in_.eventCount = count;
    if (dropped)
        droppedEvents_.fetch_add(dropped, std::memory_order_relaxed);
}

// Exchanges one block with the device and advances the own transport. Position and loop are worked
// out from the state at entry, while the device's wishes collect in requested, so a tempo change
// received now does not bend the block just driven.
void ReWireDevice::drive(uint32_t frames)
{
    const Transport entry = transport_;
    const double enteredPosition = std::floor(entry.songPosition + 0.5);
    Transport requested = entry;
    bool jumped = false;
    // A play or stop request marks a jump without giving a target. The position then returns to
    // this block's start instead of moving on.
    double jumpTarget = enteredPosition;

    // A handle outlives the library only when the mixer closed first.
    if (handle_ && library().driveAudio) {
        in_.frames = frames;
        uint32_t playMode = 0;
        fillTransport(playMode);
        in_.playMode = playMode;

        // Wanted channels are built anew for each block, and the rendered bits are cleared so that
        // none from the last block survive.
        std::memset(in_.requestedChannels, 0, sizeof in_.requestedChannels);
        std::memset(out_.renderedChannels, 0, sizeof out_.renderedChannels);
        if (isRunning())
            for (uint32_t c = 0; c < audioChannels_ && c < outputPins().size(); ++c)
                if (outputPins()[c].connections > 0)
                    setReWireBit(in_.requestedChannels, c);
        gatherMIDIInput();

        // Cleared so that a device which leaves the count alone does not have its old events read
        // again.
        out_.eventCount = 0;
        const int32_t result = library().driveAudio(handle_, &in_, &out_);
        if (result != 1) {
            // The exchange lets just the first failure in a row store its code and switch to
            // bypass. A later success arms it again.
            if (!driveFailed_.exchange(true, std::memory_order_acq_rel)) {
                driveError_.store(result, std::memory_order_release);
                setProcessingMode(ModeBypass, false);
            }
            // Leaves the transport and the sample position where they were.
            return;
        }
        if (driveFailed_.load(std::memory_order_relaxed))
            driveFailed_.store(false, std::memory_order_release);
        readOutputEvents(jumped, jumpTarget, requested);
    }

    samplePosition_ += frames;
    double position = entry.songPosition;
    if (entry.playing) {
        const ReWireManager* manager = ReWireManager::existing();
        // Without DSP info the manager's rate is used, and 44100 without a manager.
        const double rate = getDSPInfo() ? dsp().sampleRate : manager ? manager->getSampleRate() : 44100.0;
        double next = entry.songPosition;
        if (rate > 0)
            next += double(frames) * kTicksPerQuarter * entry.tempo / (rate * 60000.0);
        bool wrap = false;
        if (entry.loopOn) {
            // With the start before the end, reaching the end wraps: for a loop from 100 to 200,
            // 205 becomes 105. With the start after the end, the stretch between them is skipped:
            // for start 8 and end 4, 5 becomes 9, and positions from 8 on play through. Equal ends
            // do not wrap.
            if (entry.loopStart < entry.loopEnd)
                wrap = next >= entry.loopEnd;
            else
                wrap = next >= entry.loopEnd && next < entry.loopStart;
        }
        if (wrap) {
            // The events were read earlier, so a wrap replaces a target one of them set in this
            // block.
            jumped = true;
            jumpTarget = next - entry.loopEnd + entry.loopStart;
        } else {
            position = next;
        }
    }
    transport_ = requested;
    transport_.songPosition = position;
    // The mark lasts one block: the next fillTransport turns it into play mode 2 and fillSyncInfo
    // into the changed flag.
    transport_.repositioned = false;
    if (jumped) {
        transport_.songPosition = jumpTarget;
        transport_.repositioned = true;
    }
}

// Sorts the device's events of one block: MIDI goes to the output ports, transport wishes into
// requested, jumps into jumped and jumpTarget. Unknown types are skipped.
void ReWireDevice::readOutputEvents(bool& jumped, double& jumpTarget, Transport& requested)
{
    // The count comes from the device: never past the buffer it was given.
    const uint32_t count = std::min(out_.eventCount, uint32_t(outEvents_.size()));
    for (uint32_t i = 0; i < count; ++i) {
        const ReWireEvent& event = outEvents_[i];
        switch (event.type) {
        case ReWireEvent::Midi: {
            if (midiPorts().outputs().empty())
                break;
            const ReWireMidiEvent m = reWireView<ReWireMidiEvent>(event);
            // A bus outside the map or without a port goes to port 0. A mapped port that the
            // module does not have drops the event.
            const int16_t mapped = m.bus < kMaxMIDIPorts ? busToPort_[m.bus].load(std::memory_order_relaxed) : -1;
            const size_t port = mapped < 0 ? 0 : size_t(mapped);
            if (port >= midiPorts().outputs().size())
                break;
            std::vector<MIDIEvent>& target = midiPorts().out(port);
            if (target.size() == target.capacity())
                break;  // full: appending would allocate
            MIDIEvent message;
            // The kind gives the upper half and the channel the lower: 0x90 on channel 2 makes
            // 0x92. The range test below then lets channel messages through and drops system
            // messages.
            message.status = uint8_t((m.kind & 0xF0) | (m.channel & 0x0F));
            message.data1 = uint8_t(m.data1 & 0x7F);
            message.data2 = uint8_t(m.data2 & 0x7F);
            message.offset = m.frameOffset < 0 ? 0 : m.frameOffset;
            if (message.status < 0x80 || message.status > 0xEF)
                break;
            target.push_back(message);
            break;
        }
        case ReWireEvent::Reposition:
            // With several of these in one block, the last one counts.
            jumpTarget = reWireView<ReWireValueEvent>(event).value;
            jumped = true;
            break;
        case ReWireEvent::Signature: {
            const ReWireSignatureEvent s = reWireView<ReWireSignatureEvent>(event);
            // A zero in either part leaves the old signature, as a zero tempo leaves the old
            // tempo.
            if (s.numerator > 0 && s.denominator > 0) {
                requested.numerator = s.numerator;
                requested.denominator = s.denominator;
            }
            break;
        }
        case ReWireEvent::Tempo: {
            const uint32_t tempo = reWireView<ReWireValueEvent>(event).value;
            if (tempo > 0)
                requested.tempo = tempo;
            break;
        }
        case ReWireEvent::Loop: {
            const ReWireLoopEvent l = reWireView<ReWireLoopEvent>(event);
            // Taken over unchecked, even with the start after the end; drive has its own wrap rule
            // for that case.
            requested.loopStart = l.loopStart;
            requested.loopEnd = l.loopEnd;
            requested.loopOn = l.loopOn != 0;
            break;
        }
        case ReWireEvent::PlayRequest:
            requested.playing = true;
            // Makes the next block start with play mode 2. A target from an earlier reposition
            // event in this block is kept.
            jumped = true;
            break;
        case ReWireEvent::StopRequest:
            requested.playing = false;
            jumped = true;
            break;
        case ReWireEvent::EventInfoChanged:
            // The query builds strings and so allocates; it is left to reportFromIdle.
            midiInfoChanged_.store(true, std::memory_order_release);
            break;
        default:
            break;
        }
    }
}

// Asks the device for its buses and channels, rebuilds both maps and writes the list into the info
// parameter. Ports are numbered in the order of the buses found: with buses 2 and 5 in use, port 0
// belongs to bus 2 and port 1 to bus 5. While it runs, a drive may meet -1 and use number 0.
void ReWireDevice::updateMIDIInfo()
{
    for (auto& bus : portToBus_)
        bus.store(-1, std::memory_order_relaxed);
    for (auto& port : busToPort_)
        port.store(-1, std::memory_order_relaxed);
    std::string text;
    const ReWireLibrary::EntryPoints& e = library();
    ReWireEventInfo info{};
    info.size = sizeof info;
    if (handle_ && e.getEventInfo && e.getEventInfo(handle_, &info) == 1) {
        int16_t port = 0;
        for (uint32_t bus = 0; bus < 255; ++bus) {
            if (!reWireBit(info.buses, bus))
                continue;
            ReWireEventBusInfo busInfo{};
            busInfo.size = sizeof busInfo;
            if (e.getEventBusInfo(handle_, uint16_t(bus), &busInfo) == 1) {
                // Ports past the limit still appear in the text but get no mapping.
                if (size_t(port) < kMaxMIDIPorts) {
                    busToPort_[bus].store(port, std::memory_order_relaxed);
                    portToBus_[size_t(port)].store(int16_t(bus), std::memory_order_relaxed);
                }
                const std::string name = boundedText(busInfo.name, sizeof busInfo.name);
                // The text counts ports from 1 and buses from 0, so the first port on bus 2 reads
                // "MIDI In:1 (ReWire Bus 2".
                text += "----MIDI In:" + std::to_string(port + 1) + " (ReWire Bus " + std::to_string(bus);
                if (!name.empty())
                    text += " " + name;
                text += ")----\n";
                ++port;
            }
            for (uint16_t channel = 0; channel < 16; ++channel) {
                ReWireEventChannelKey key{uint16_t(bus), channel};
                ReWireEventChannelInfo channelInfo{};
                channelInfo.size = sizeof channelInfo;
                // A channel for which the device gives no info is left out of the list.
                if (e.getEventChannelInfo(handle_, &key, &channelInfo) != 1)
                    continue;
                char number[8];
                std::snprintf(number, sizeof number, "%2u", unsigned(channel + 1));
                text += std::string("chn:") + number + " " +
                        boundedText(channelInfo.name, sizeof channelInfo.name) + "\n";
            }
        }
    }
    // The text is empty if the device gave no info, which clears what was shown before.
    if (Parameter* p = getParameter(ParamMIDIInfo))
        setParameterString(p, text);
}

// Each value is exchanged for its empty state, so it is reported once even if the processing side
// writes again meanwhile. Two changes of slaving between calls leave just the later one.
void ReWireDevice::reportFromIdle()
{
    const int32_t slaving = slavingReport_.exchange(0, std::memory_order_acq_rel);
    if (slaving)
        Log::info("ReWire slaving changed on: %s %s", getName().c_str(),
                  slaving == 1 ? "Now slaved" : "Now free running");
    if (const int32_t code = driveError_.exchange(0, std::memory_order_acq_rel))
        Log::error("%s ReWire Error:%d", getName().c_str(), code);
    if (const uint32_t dropped = droppedEvents_.exchange(0, std::memory_order_acq_rel))
        Log::error("%s: %u MIDI events past the %u of a block were not sent to the device", getName().c_str(),
                   dropped, kInputEventCapacity);
    if (midiInfoChanged_.exchange(false, std::memory_order_acq_rel))
        updateMIDIInfo();
}

// -1 for a bus that has no port or lies outside the map.
int32_t ReWireDevice::portOfBus(uint32_t bus) const
{
    return bus < kMaxMIDIPorts ? busToPort_[bus].load(std::memory_order_relaxed) : -1;
}

// The reverse lookup, with the same -1 for a port without a bus or out of range.
int32_t ReWireDevice::busOfPort(uint32_t port) const
{
    return port < kMaxMIDIPorts ? portToBus_[port].load(std::memory_order_relaxed) : -1;
}

} // namespace tarvik
