/*
 * Runs one MIDI port as a module of a patch. init opens or finds the driver and joins a clock,
 * whose ticks then carry the data: the pre-clock tick moves messages from the driver to output 0,
 * the post-clock tick gathers the inputs and sends them to the driver. Controller changes on an
 * output port reach the tick through pending_, under locks that are tried and not waited for.
 * Input ports can have output ports attached, whose controllers then follow the parameters the
 * input's controllers are linked to. What init joins, the destructor leaves again.
 */
#include "devices/midi/MIDIDevice.h"

#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDriver.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/GUIContainer.h"
#include "model/context/NodletContext.h"
#include "model/module/NodletStepClaim.h"
#include "model/parameters/Parameter.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace tarvik {

namespace {

constexpr int32_t kSignalMIDI = 1;

} // namespace

MIDIDevice::MIDIDevice(const std::string& type, int32_t deviceId, int32_t numIns, int32_t numOuts,
                       int32_t direction)
    : deviceId_(deviceId), numIns_(numIns), numOuts_(numOuts), direction_(direction)
{
    // An id the manager does not know leaves the port name empty; construction goes on regardless.
    if (const MIDIDeviceInfo* info = DeviceManager::instance()->getMIDIDeviceInfo(deviceId))
        portName_ = info->name;
    declare(type, portName_)
        .window(numOuts_ > 0 ? GUINone : GUIGeneric)
        .flags(FlagModeAndFades | FlagOffline)
        .pulledByDriver();
    Log::info("MIDIDevice: %s id: %d ins: %d outs: %d name: %s allocated", type.c_str(), deviceId, numIns,
              numOuts, portName_.c_str());
    setProperty("DeviceName", portName_);
    assignName(portName_);
    // The counts change sides: what the port receives (numIns) the patch sees as outputs, filled
    // by the pre-clock tick, and what it sends (numOuts) as inputs. Negative counts become 0.
    setChannels(kSignalMIDI, uint32_t(numOuts > 0 ? numOuts : 0), uint32_t(numIns > 0 ? numIns : 0));
    if (direction_ == 0) {
        createCCParameters(0);
    } else {
        char name[160];
        for (int channel = 0; channel < 16; ++channel) {
            for (int controller = 0; controller < 128; ++controller) {
                std::snprintf(name, sizeof name, "CC_%03d %s %s%2d", controller, controllerName(controller),
                              "Channel ", channel + 1);
                // The id packs channel and controller: zero-based channel 2 with controller 7
                // gives 2 * 128 + 7 = 263. processOutput unpacks it by division, 263 / 128 = 2 and
                // 263 % 128 = 7, so both places must keep the same formula.
                auto* p = new Parameter(this, channel * 128 + controller, name, 0.0, 0.0, 1.0, 0.01, 0, false, "",
                                        0, Parameter::CurveLinear);
                // Ownership passes with a successful addParameter; a rejected parameter is still
                // ours to delete.
                if (!addParameter(p))
                    delete p;
            }
        }
    }
    int32_t jitter = 0;
    readConfigIntValue("MIDI.reduceJitter", jitter);
    // The configured choice is kept apart from reduceJitter_, because long blocks force the latter
    // on and dspInfoChanged must find its way back to the setting when blocks get short again.
    reduceJitterSetting_ = jitter == 1;
    reduceJitter_.store(reduceJitterSetting_, std::memory_order_relaxed);
    if (direction_ == 0)
        sysexCopy_ = std::make_unique<uint8_t[]>(MIDIDriver::kSysexSize);
}

MIDIDevice::~MIDIDevice()
{
    // The driver is made inactive before anything it works with goes away. driver_ may point into
    // ownedDriver_ or at a virtual driver this module does not own, so the pointer is dropped
    // first and the owned object after it.
    if (driver_ && driver_->isActive())
        driver_->setActive(false);
    driver_ = nullptr;
    ownedDriver_.reset();
    leaveClock();
    if (NodletContext* context = getContext())
        context->removeNonGuiIdleListener(this);
    if (DeviceManager* manager = DeviceManager::existing()) {
        if (NodletInstance* instance = dynamic_cast<NodletInstance*>(getContext()))
            manager->releaseMIDIDevice(instance, deviceId_);
        // Drops the wait that setEnabled(false) may have filed, so that no arriving port is
        // matched with a module that is gone.
        if (direction_ == 1)
            manager->forgetOutputSubstitution(uidRef());
        else
            manager->forgetInputSubstitution(uidRef());
    }
    // Both loops end because attachModule enters a pair in both modules' lists and detachModule
    // takes it out of both, which shortens the list being emptied on each pass.
    while (!attachedOutputs_.empty())
        detachModule(attachedOutputs_.back());
    while (!attachedTo_.empty())
        attachedTo_.back()->detachModule(this);
}

bool MIDIDevice::isVirtual() const
{
    return contains(getTypeId(), "MidiVirtual");
}

// The limit grows with the block's length in time: 4800 samples at 48000 Hz give 1042 * 0.1 =
// 104.2, rounded up to 105. kMinEventsPerBlock is the floor, and also the answer for a rate of
// zero or less, which must not reach the division.
int32_t MIDIDevice::maxEventsFor(double sampleRate, uint32_t blockSize)
{
    if (sampleRate <= 0.0)
        return kMinEventsPerBlock;
    const double perBlock = std::ceil(1042.0 * double(blockSize) / sampleRate);
    return std::max(kMinEventsPerBlock, int32_t(perBlock));
}

// Opens the port and then finishes the set-up whether or not that worked. After a failure the
// module still joins the clock and the idle listeners with no driver, which is why process, start
// and onNonGuiIdle test driver_; the result tells the caller.
bool MIDIDevice::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    instance_ = dynamic_cast<NodletInstance*>(context);
    bool ok = true;
    try {
        if (isVirtual()) {
            driver_ = MIDIDriver::virtualDriver(deviceId_);
            if (!driver_) {
                Log::error("couldn't find virtual device!?!?!!!");
            } else if (renamePending_) {
                // Catches up on a rename made before there was a driver to take it, for instance
                // by postLoad.
                driver_->setVirtualName(getName());
                renamePending_ = false;
            }
        } else {
            MIDIPortInfo port;
            // The driver's own information decides the direction; direction_ stands in when it has
            // none for this id.
            const bool isInput = MIDIDriver::portInfo(deviceId_, port) ? port.isInput != 0 : direction_ == 0;
            auto driver = std::make_unique<MIDIDriver>(isInput, false);
            const bool opened = isInput ? driver->openInput(deviceId_) : driver->openOutput(deviceId_);
            if (!opened) {
                Log::error("ERROR: init Of MIDIDevice %s", portName_.c_str());
                ok = false;
            } else {
                // The driver is handed over once it has opened, so a failed one is destroyed with
                // the local pointer and driver_ does not refer to it.
                ownedDriver_ = std::move(driver);
                driver_ = ownedDriver_.get();
            }
        }
    } catch (const std::exception& e) {
        Log::error("MIDIDevice::init() %s", e.what());
        ok = false;
    }
    Nodlet::init(context, dsp);
    if (dsp) {
        maxEvents_ = maxEventsFor(dsp->sampleRate, dsp->bufferSize);
        // Blocks this long turn jitter reduction on whatever the setting says.
        if (dsp->bufferDuration >= kJitterBlockDuration)
            reduceJitter_.store(true, std::memory_order_relaxed);
    }
    // Room for a full block is reserved now, because processInput adds events only within the
    // capacity, to keep from allocating during a tick.
    if (direction_ == 0 && !midiPorts().outputs().empty())
        midiPorts().out(0).reserve(size_t(maxEvents_));
    hadClock_ = dsp && dsp->clock;
    joinClock();
    if (context)
        context->addNonGuiIdleListener(this);
    return ok;
}

// Joins the DSP clock if there is one, else the context, and remembers which. leaveClock needs
// that memory: by the time it runs, the DSP information may already name another clock.
void MIDIDevice::joinClock()
{
    if (getDSPInfo() && dsp().clock) {
        joinedClock_ = dsp().clock;
        joinedClock_->addPreClockListener(this);
        joinedClock_->addPostClockListener(this);
    } else if (NodletContext* context = getContext()) {
        joinedContext_ = context;
        context->addPreClockListener(this);
        context->addPostClockListener(this);
    }
}

// Does nothing when no clock is joined, so the destructor can call it even if init never ran.
void MIDIDevice::leaveClock()
{
    if (joinedClock_) {
        joinedClock_->removePreClockListener(this);
        joinedClock_->removePostClockListener(this);
        joinedClock_ = nullptr;
    }
    if (joinedContext_) {
        joinedContext_->removePreClockListener(this);
        joinedContext_->removePostClockListener(this);
        joinedContext_ = nullptr;
    }
}

void MIDIDevice::preDSPInfoChanged()
{
    hadClock_ = getDSPInfo() && dsp().clock;
}

void MIDIDevice::dspInfoChanged()
{
    if (!getDSPInfo())
        return;
    maxEvents_ = maxEventsFor(dsp().sampleRate, dsp().bufferSize);
    reduceJitter_.store(dsp().bufferDuration < kJitterBlockDuration ? reduceJitterSetting_ : true,
                        std::memory_order_relaxed);
    if (direction_ == 0 && !midiPorts().outputs().empty())
        midiPorts().out(0).reserve(size_t(maxEvents_));
    // Leave the clock joined before, whichever it was, then join the
    // current one: a listener is never registered twice.
    leaveClock();
    joinClock();
    hadClock_ = dsp().clock != nullptr;
}

void MIDIDevice::acquire()
{
    DeviceManager::instance()->acquireMIDIDevice(dynamic_cast<NodletInstance*>(getContext()), deviceId_);
    Log::info("MIDIDevice: %s %s is acquired", getTypeId().c_str(), getName().c_str());
}

// Attachments go in both directions before the record is given back, so no feedback link outlasts
// the port's use.
void MIDIDevice::release()
{
    while (!attachedOutputs_.empty())
        detachModule(attachedOutputs_.back());
    while (!attachedTo_.empty())
        attachedTo_.back()->detachModule(this);
    DeviceManager::instance()->releaseMIDIDevice(dynamic_cast<NodletInstance*>(getContext()), deviceId_);
    Log::info("MIDIDevice: %s %s is released", getTypeId().c_str(), getName().c_str());
}

void MIDIDevice::start()
{
    Log::info("MIDIDevice::start()");
    if (isEnabled() && driver_) {
        driver_->setActive(true);
        // With 0 here, the first block measures elapsed time from zero. An event stamped shortly
        // before now then gets a position close to blockSize and lands near the end of that block
        // when jitter reduction is on.
        lastBlockTime_ = 0;
    }
}

void MIDIDevice::stop()
{
    Log::info("MIDIDevice::stop()");
    try {
        Nodlet::stop();
        if (isEnabled() && driver_ && driver_->isActive())
            driver_->setActive(false);
    } catch (...) {
        Log::error("MidiDevice: %s unknown exception in stop", getTypeId().c_str());
    }
}

// Switching off files the module under its current name with the device manager, which asks for
// its replacement when a port of that name appears.
void MIDIDevice::setEnabled(bool on)
{
    switchEnabled(on);
    if (on)
        return;
    DeviceManager* manager = DeviceManager::instance();
    if (direction_ == 1)
        manager->addOutputSubstitution(uidRef(), getName());
    else
        manager->addInputSubstitution(uidRef(), getName());
}

// Lends out the system exclusive bytes taken by the latest tick. They hold until the next
// pre-clock tick, which resets the length, so a consumer must use them within the block.
const void* MIDIDevice::getPendingEvents(uint64_t& count)
{
    count = sysexCopyLength_;
    return sysexCopyLength_ ? sysexCopy_.get() : nullptr;
}

void MIDIDevice::clockTick(uint64_t stamp, int preClock)
{
    // A step of an edit that changes a cable into or out of the port runs
    // beside the blocks with the port fenced (NodletInstance::endFenceable),
    // and its ticks leave it as it stands meanwhile:
    // - the input port takes nothing from its driver: the patch reads no
    //   event of it (the walk leaves its readers, and what its driver or
    //   tick runs gathers none from it), and the port's messages wait in
    //   the driver's ring, to arrive in the first block after the step;
    // - the output port sends nothing: neither the events nor the system
    //   exclusive its producers play in those blocks, which are lost; its
    //   own controller changes wait for the first block after.
    // No note is left hanging for it: a note-off the keyboard plays during
    // the step arrives after it, and in the first block after, the input
    // port hands its readers the note-offs of its last block before again
    // (a reader may have missed them, should the fence have risen while
    // that block ran), and the output port sends a note-off for every note
    // it had sent on. A second note-off for a note that is off is harmless.
    // A fence may rise after the port's tick has taken its messages, before
    // the walk (a block that entered beside the step before, which ended
    // meanwhile): where that walk left the port, it left every reader too,
    // so all the port took then is handed again after the step.
    if (preClock && numIns_ > 0) {
        // Claimed and marked done for the stamp, so that the graph's readers
        // take the outputs as they are instead of processing again.
        if (!claimStep(*this, stamp))
            return;
        const bool left = NodletRunState::fencedNow(*this);
        // True when messages taken by an earlier tick have not reached their readers: either the
        // debt is carried in owesAll_, or the walk skipped the port at the last tick's stamp
        // although that tick did take messages. UINT64_MAX stands for no tick yet.
        const bool owed = owesAll_ || (!leftForStep_ && tickedStamp_ != UINT64_MAX &&
                                       NodletRunState::of(*this).skippedStamp == tickedStamp_);
        tickedStamp_ = stamp;
        // The debt lasts while the port stays fenced. Say tick 10 takes events and its walk skips
        // the port: tick 11, fenced, keeps them and sets owesAll_; tick 12, free, still keeps
        // them, adds new ones and clears the flag; tick 13 empties the output as usual.
        owesAll_ = owed && left;
        if (!midiPorts().outputs().empty() && !owed) {
            if (left || leftForStep_)
                keepNoteOffs(midiPorts().out(0));
            else
                midiPorts().out(0).clear();
        }
        // Updated after the output was dealt with, because the first tick past a step must still
        // see the old value to keep the note-offs.
        leftForStep_ = left;
        sysexCopyLength_ = 0;
        if (isEnabled() && !left) {
            process();
            // Outside ModeProcess the driver is read all the same and the result thrown away, so
            // old messages do not pile up and burst out when the mode returns.
            if (getProcessingMode() != ModeProcess && !midiPorts().outputs().empty())
                midiPorts().out(0).clear();
            else if (isMonitoring() && !midiPorts().extra().outActivity.empty() && !midiPorts().outputs().empty())
                midiPorts().extra().outActivity[0].mark(midiPorts().out(0));
        }
        // Reached on each path after the claim, fenced or disabled included, since readers depend
        // on the stamp being marked done.
        finishStep(*this, stamp);
    } else if (!preClock && numOuts_ > 0 && getProcessingMode() == ModeProcess && isEnabled()) {
        // Left by the walk, which gathered nothing for it. A fence raised
        // after the walk gathered for it belongs to a step that waits for
        // this block to end: the cables it reads stand until then.
        if (NodletRunState::of(*this).skippedStamp == stamp) {
            // Remembered for the next block that is sent, where sendOwedNoteOffs silences what may
            // have been left sounding.
            leftForStep_ = true;
            return;
        }
        gatherInputs(stamp, true);
        process();
    }
}

// Ends the notes recorded in sounding_ after a step. They go out at offset 0 and before the
// block's own events, so a note struck anew in this block is not cut off by them.
void MIDIDevice::sendOwedNoteOffs(uint64_t blockHost, double invBlock, double duration)
{
    if (!leftForStep_)
        return;
    leftForStep_ = false;
    sounding_.release([&](uint8_t status, uint8_t note) {
        const uint8_t message[3] = {status, note, 0};
        driver_->sendMessage(message, 0, blockHost, invBlock, duration);
    });
}

void MIDIDevice::process()
{
    if (!driver_)
        return;
    if (direction_ == 0)
        processInput();
    else
        processOutput();
}

void MIDIDevice::processInput()
{
    sysexCopyLength_ = driver_->takeSysex(sysexCopy_.get(), MIDIDriver::kSysexSize - 1);
    const uint64_t now = PHostTimeNanos();
    // Guards the unsigned subtraction: a clock reading at or before the last block counts as no
    // time elapsed, and events then go to offset 0.
    const uint64_t elapsed = now > lastBlockTime_ ? now - lastBlockTime_ : 0;
    NodletContext* context = getContext();
    // Live messages that came in during offline rendering are discarded, not placed into the
    // rendered blocks.
    if (context && context->isOffline())
        driver_->drainRing();
    if (midiPorts().outputs().empty())
        return;
    std::vector<MIDIEvent>& out = midiPorts().out(0);
    const int32_t blockSize = getDSPInfo() ? int32_t(dsp().bufferSize) : 1;
    const bool jitter = reduceJitter_.load(std::memory_order_relaxed);
    MIDIRingEntry entry;
    // The limit is tested before an entry is taken, so messages beyond maxEvents_ stay in the ring
    // for the next block.
    for (int32_t i = 0; i < maxEvents_ && driver_->takeEntry(entry); ++i) {
        int32_t offset = 0;
        if (!jitter) {
            // Without jitter reduction the events are lined up one per sample in order of arrival,
            // 0, 1, 2 and so on, and share the last sample once the block is full.
            offset = i < blockSize ? i : blockSize - 1;
        } else if (entry.timeNs > lastBlockTime_ && elapsed > 0) {
            // Spreads events by their arrival time: with 512 samples and 10 ms elapsed, a message
            // 2.5 ms after the last block gets 512 * 0.25 = 128. One stamped after now would pass
            // the end and is held at the last sample.
            const double position = double(blockSize) * double(entry.timeNs - lastBlockTime_) / double(elapsed);
            offset = position >= double(blockSize - 1) ? blockSize - 1 : int32_t(position);
        }
        MIDIEvent e;
        e.status = entry.status;
        e.data1 = entry.data1;
        e.data2 = entry.data2;
        e.offset = offset;
        e.hostTime = entry.timeNs;
        if (out.size() < out.capacity())
            out.push_back(e);
    }
    // Read again after the loop, so it lies later than now. A message stamped before it but not
    // yet taken fails the time test next time and gets offset 0.
    lastBlockTime_ = PHostTimeNanos();
    handleCCEvents(out);
}

void MIDIDevice::processOutput()
{
    // System exclusive goes out first and as raw bytes, without an offset in the block: what each
    // producer lends through getPendingEvents, then its stored messages.
    for (InputConnection* c : getInputConnections()) {
        uint64_t count = 0;
        const void* bytes = c && c->producer ? c->producer->getPendingEvents(count) : nullptr;
        if (bytes && count > 0)
            driver_->sendBytes(static_cast<const uint8_t*>(bytes), size_t(count));
        if (c && c->producer)
            for (const SysExMessage& m : c->producer->getSysExMessages())
                if (m.length() > 0)
                    driver_->sendBytes(m.data(), m.length());
    }
    sending_.reset();
    // If parameterChanged holds the lock, its changes wait in pending_ for the next block instead
    // of holding up this one. Values are copied under the lock and sent after it, which keeps the
    // lock short.
    if (changesLock_.try_lock()) {
        sending_ = pending_;
        sendingValues_ = pendingValues_;
        pending_.reset();
        changesLock_.unlock();
    }
    NodletContext* context = getContext();
    if (context && context->isOffline()) {
        // Changes taken while offline are dropped, so they do not reach the hardware in a burst
        // once rendering ends.
        sending_.reset();
        return;
    }
    const uint64_t blockHost =
        instance_ ? DeviceManager::instance()->getBlockHostTime(instance_) : PHostTimeNanos();
    const double invBlock = getDSPInfo() ? dsp().invBufferSize : 1.0;
    const double duration = getDSPInfo() ? dsp().bufferDuration : 0.0;
    const int32_t lastSample = getDSPInfo() && dsp().bufferSize > 0 ? int32_t(dsp().bufferSize) - 1 : 0;
    sendOwedNoteOffs(blockHost, invBlock, duration);
    int32_t offset = 0;
    if (!midiPorts().inputs().empty()) {
        for (const MIDIEvent& e : midiPorts().in(0)) {
            const uint8_t message[3] = {e.status, e.data1, e.data2};
            // Recorded as sent, so that sendOwedNoteOffs knows which notes are on.
            sounding_.sent(e.status, e.data1, e.data2);
            driver_->sendMessage(message, e.offset, blockHost, invBlock, duration);
            offset = std::max(offset, e.offset);
        }
    }
    // Controllers follow the block's latest event, one sample apart: after an event at 100 they go
    // to 101, 102 and on, and those past the end share the last sample.
    auto next = [&] {
        offset = std::min(offset + 1, lastSample);
        return offset;
    };
    for (size_t id = sending_._Find_first(); id < sending_.size(); id = sending_._Find_next(id)) {
        const uint8_t status = uint8_t(0xB0 + id / 128);
        const uint8_t controller = uint8_t(id % 128);
        // Clamped because a MIDI data byte has seven bits; a larger value would set the top bit
        // and read as a status byte.
        const double value = std::clamp(sendingValues_[id], 0.0, 1.0);
        if (getCCType(int32_t(id)) == Absolute7Bit) {
            // Rounded to the nearest step: 0.5 gives 63.5 + 0.5 = 64, and 1.0 gives 127.
            const uint8_t message[3] = {status, controller, uint8_t(int(127.0 * value + 0.5))};
            driver_->sendMessage(message, next(), blockHost, invBlock, duration);
        } else {
            // Split into two data bytes: 0.5 gives 8191, sent as 63 and 127, since 63 * 128 + 127
            // = 8191. The coarse byte goes first, as MIDI has it; controller 7 is followed by 39.
            const int v = int(16383.0 * value);
            const uint8_t msb[3] = {status, controller, uint8_t(v / 128)};
            driver_->sendMessage(msb, next(), blockHost, invBlock, duration);
            // Only controllers 0-31 have a fine (LSB) partner at +32.
            if (controller < 32) {
                const uint8_t lsb[3] = {status, uint8_t(controller + 32), uint8_t(v % 128)};
                driver_->sendMessage(lsb, next(), blockHost, invBlock, duration);
            }
        }
    }
    sending_.reset();
}

// Stores a controller change for the next block without waiting for a lock. When processOutput
// holds changesLock_, the value goes to overflow_ and moves to pending_ at a later change that
// gets both locks.
void MIDIDevice::parameterChanged(int id, Parameter* parameter)
{
    MIDICCSource::parameterChanged(id, parameter);
    if (direction_ != 1 || !isController(id) || !parameter)
        return;
    double value = 0.0;
    parameter->getValue(value);
    const bool changes = changesLock_.try_lock();
    const bool overflow = overflowLock_.try_lock();
    if (changes && overflow) {
        for (size_t k = overflow_._Find_first(); k < overflow_.size(); k = overflow_._Find_next(k)) {
            // A value already pending is newer than the overflowed one: if controller 7 overflowed
            // with 0.3 and then got 0.6 straight into pending_, 0.6 stays. The change at hand is
            // written after the merge and so replaces both.
            if (!pending_.test(k)) {
                pending_.set(k);
                pendingValues_[k] = overflowValues_[k];
            }
        }
        overflow_.reset();
        overflowLock_.unlock();
        pending_.set(size_t(id));
        pendingValues_[size_t(id)] = value;
        changesLock_.unlock();
    } else if (changes) {
        pending_.set(size_t(id));
        pendingValues_[size_t(id)] = value;
        changesLock_.unlock();
    } else if (overflow) {
        overflow_.set(size_t(id));
        overflowValues_[size_t(id)] = value;
        overflowLock_.unlock();
    }
}

void MIDIDevice::rename(const std::string& name)
{
    const std::string old = getName();
    Nodlet::rename(name);
    if (getWindow())
        getWindow()->setStatusText(name);
    // A virtual port carries the name in its driver too; before init there is no driver, and
    // renamePending_ leaves the job to init.
    if (name != old && isVirtual()) {
        if (driver_)
            driver_->setVirtualName(name);
        else
            renamePending_ = true;
    }
}

void MIDIDevice::preSave()
{
    MIDICCSource::preSave();
    // Saved only when it differs from the instance name. The erase matters for a module renamed
    // back, which would otherwise load with its former name through postLoad.
    if (getName() != getInstanceName())
        setProperty("displayName", getName());
    else
        ownPropertyMap().erase("displayName");
}

void MIDIDevice::postLoad()
{
    MIDICCSource::postLoad();
    if (hasProperty("displayName"))
        rename(getProperty("displayName"));
}

void MIDIDevice::configChanged(const std::string& key, const std::string& value)
{
    if (key != "MIDI.reduceJitter")
        return;
    // Values other than 1 and 0 change nothing. Setting and active flag move together, so the
    // choice takes effect at the next block and survives the next dspInfoChanged.
    if (value == "1") {
        Log::info("Reduce Jitter turned on through config for: %s", portName_.c_str());
        reduceJitter_.store(true, std::memory_order_relaxed);
        reduceJitterSetting_ = true;
    } else if (value == "0") {
        Log::info("Reduce Jitter turned off through config for: %s", portName_.c_str());
        reduceJitter_.store(false, std::memory_order_relaxed);
        reduceJitterSetting_ = false;
    }
}

// Reports what the driver counted as lost, at idle time, so that the ticks need not log. Dropped
// messages share one line with their number; each system exclusive overflow gets its own.
void MIDIDevice::onNonGuiIdle()
{
    if (!driver_)
        return;
    if (const uint64_t dropped = driver_->takeDropped())
        Log::error("MIDI input %s: ring full, %llu messages dropped", portName_.c_str(),
                   static_cast<unsigned long long>(dropped));
    for (uint64_t n = driver_->takeSysexOverflows(); n > 0; --n)
        Log::error("Major error not enough space in sysex temporary buffer!");
}

// MIDI feedback

void MIDIDevice::registerFeedback(MIDIDevice* output, Parameter* p, Parameter* target)
{
    if (!p || !target || !isController(p->getId()))
        return;
    Parameter* q = output->getParameter(p->getId());
    ParameterSource* owner = target->getOwner();
    if (!q || !owner)
        return;
    // The link runs from the controlled parameter to the output's controller of the same id, so
    // the hardware follows the target however it is moved. Type and present value are copied at
    // once, so that both ports use the same 7 or 14 bit form and the hardware need not wait for
    // the next change.
    owner->addLink(target->getId(), q);
    output->setCCType(p->getId(), getCCType(p->getId()));
    output->copyParameterFrom(q, target);
    output->fireParameterUpdate(q, true);
}

// Takes back the link alone; the output's controller keeps the type and value it was given.
void MIDIDevice::unregisterFeedback(MIDIDevice* output, Parameter* p, Parameter* target)
{
    if (!p || !target || !isController(p->getId()))
        return;
    Parameter* q = output->getParameter(p->getId());
    if (q && target->getOwner())
        target->getOwner()->removeLink(target->getId(), q);
}

void MIDIDevice::attachModule(MIDIDevice* output)
{
    // Null, the module itself and an output already attached are ignored; a second entry would
    // register its links twice.
    if (!output || output == this
        || std::find(attachedOutputs_.begin(), attachedOutputs_.end(), output) != attachedOutputs_.end())
        return;
    attachedOutputs_.push_back(output);
    output->attachedTo_.push_back(this);
    std::vector<LinkPair> links;
    // Serves the links that exist already; later ones come through addLink.
    getAllLinks(links);
    for (const auto& [p, t] : links)
        registerFeedback(output, p, t);
}

void MIDIDevice::detachModule(MIDIDevice* output)
{
    auto it = std::find(attachedOutputs_.begin(), attachedOutputs_.end(), output);
    if (it == attachedOutputs_.end())
        return;
    attachedOutputs_.erase(it);
    output->attachedTo_.erase(std::remove(output->attachedTo_.begin(), output->attachedTo_.end(), this),
                              output->attachedTo_.end());
    std::vector<LinkPair> links;
    // The pairs are collected into a local list first, because unregisterFeedback changes links
    // while the loop runs.
    getAllLinks(links);
    for (const auto& [p, t] : links)
        unregisterFeedback(output, p, t);
}

// Only absolute controllers of a device with attached outputs send their
// changes back to the hardware.
bool MIDIDevice::feedsBack(int id) const
{
    if (!isController(id) || attachedOutputs_.empty())
        return false;
    const int32_t type = getCCType(id);
    return type == Absolute7Bit || type == Absolute14Bit;
}

void MIDIDevice::addLink(int id, Parameter* listener)
{
    MIDICCSource::addLink(id, listener);
    if (!feedsBack(id))
        return;
    for (MIDIDevice* output : attachedOutputs_)
        registerFeedback(output, getParameter(id), listener);
}

void MIDIDevice::removeLink(int id, Parameter* listener)
{
    MIDICCSource::removeLink(id, listener);
    if (!feedsBack(id))
        return;
    for (MIDIDevice* output : attachedOutputs_)
        unregisterFeedback(output, getParameter(id), listener);
}

void MIDIDevice::fireParameterUpdateQueued(Parameter* parameter, ParameterWalk& reached)
{
    // reached lists the parameters this update has visited, its origin first. An output port adds
    // its own parameter and goes no further, while other ports use the inherited walk.
    if (direction_ != 1) {
        MIDICCSource::fireParameterUpdateQueued(parameter, reached);
        return;
    }
    // A controller moved on the input port must not echo back to the
    // hardware it came from.
    if (reached.size() > 0 && parameter && reached[0] && dynamic_cast<MIDIDevice*>(reached[0]->getOwnerModule())
        && reached[0]->getId() == parameter->getId())
        return;
    reached.push_back(parameter);
}

} // namespace tarvik
