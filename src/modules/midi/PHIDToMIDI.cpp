/*
 * Turns the movements of a HID device into MIDI events. selectDevice attaches this module to a
 * device, which then reports through elementUpdated; that updates the matching parameter and
 * appends the value to a ring buffer. process takes the values out, and translate makes a note,
 * controller or pitch bend event of each. queueLock_ guards the ring buffer between the two sides,
 * and values are queued only between start and stop. Logging of lost values and renaming of
 * parameters wait for onNonGuiIdle.
 */
#include "modules/midi/PHIDToMIDI.h"

#include "devices/hid/PHIDDevice.h"
#include "devices/hid/PHIDManager.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/tables/MIDINoteNames.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tarvik {

namespace {

// The largest 14-bit value, 127 * 128 + 127, as a pitch bend message carries two 7-bit halves.
constexpr int32_t kPitchBendTop = 16383;

// How far an element's value is along its range, 0..1. A range with a
// negative minimum is measured from the minimum; otherwise from 0 to the
// maximum. A maximum that gives no range (0 or below) falls back to on/off:
// any value above 0 reads 1.
bool hasRange(int64_t minimum, int64_t maximum)
{
    return minimum < 0 ? maximum > minimum : maximum > 0;
}

float fraction(int64_t value, int64_t minimum, int64_t maximum)
{
    if (!hasRange(minimum, maximum))
        return value > 0 ? 1.0f : 0.0f;
    // In a range of -127..127 the value 0 gives 127 / 254 = 0.5; in 0..255 the value 51 gives 0.2.
    const double r = minimum < 0 ? double(value - minimum) / double(maximum - minimum) : double(value) / double(maximum);
    return float(std::clamp(r, 0.0, 1.0));
}

// With a range only the maximum counts as pressed: in 0..255 a value of 128 is still a release,
// although fraction gives about 0.5 for it.
bool pressed(int64_t value, int64_t minimum, int64_t maximum)
{
    return hasRange(minimum, maximum) ? value >= maximum : value > 0;
}

// Capped so that the narrowing to int cannot wrap. Callers pass values above 0 only.
int steps(int64_t value)
{
    return int(std::min<int64_t>(value, std::numeric_limits<int>::max()));
}

// Positions start at 1. An empty string stands for a position without a device.
std::string hidDeviceChoice(size_t position)
{
    const PHIDManager* manager = PHIDManager::existing();
    const PHIDDevice* d = manager ? manager->device(position) : nullptr;
    return d ? d->name() : std::string();
}

} // namespace

PHIDToMIDI::PHIDToMIDI()
{
    declare(kTypeId, "HID Data Extractor (MIDI)");
    pins(SignalMIDI, 0, 1);

    // The manager lists the devices once; a later module tries again only
    // while none was found.
    PHIDManager* manager = PHIDManager::instance();
    if (manager && !manager->devicesAvailable() && manager->init())
        manager->start();
    // "None" takes choice 0, so the number of a choice is also the manager's position of that
    // device, and selectDevice can use it directly.
    std::vector<std::string> choices{"None"};
    for (size_t i = 1; manager && i <= manager->deviceCount(); ++i)
        choices.push_back(hidDeviceChoice(i));

    param(HIDDevice, "HID Device").choices(choices);
    boolParam(AxisOnePitchBend, "Axis1->PitchBend").value(1);
    textParam(FixedMIDIMapping, "Fixed MIDI Mapping").text(kNoDevice).control(Control::TextArea).visible(false);
    char name[32];
    for (int k = 0; k < kAxes; ++k) {
        std::snprintf(name, sizeof name, "Axis%u", unsigned(k + 1));
        param(FirstAxis + k, name).range(0, 1).step(0.01).decimals(3).control(Control::None);
    }
    for (int k = 0; k < kButtons; ++k) {
        std::snprintf(name, sizeof name, "Button%u", unsigned(k + 1));
        param(FirstButton + k, name).range(0, 1).step(0.01).decimals(3).control(Control::None);
    }
    boolParam(ButtonsAreTriggers, "Buttons Are Triggers");
    // The pitch bend switch selects the device again because the mapping text lists axis 0 either
    // as Pitch Bend or as a controller.
    onChange({HIDDevice, AxisOnePitchBend, ButtonsAreTriggers}, [this] { selectDevice(param(HIDDevice).integer()); });
}

// Undoes the three registrations with the manager, the idle context and the device, so that none
// of them calls a destroyed module.
PHIDToMIDI::~PHIDToMIDI()
{
    if (PHIDManager* manager = PHIDManager::existing())
        manager->removeListener(this);
    if (idleContext_)
        idleContext_->removeNonGuiIdleListener(this);
    leaveDevice();
}

bool PHIDToMIDI::init(NodletContext* context, DSPInfo* dsp)
{
    PHIDManager* manager = PHIDManager::instance();
    // The flag keeps a repeated init from registering twice. Joining comes before the device
    // check, so a module whose init answers false is registered too.
    if (manager && !joinedManager_) {
        manager->addListener(this);
        joinedManager_ = true;
    }
    const bool built = DeclaredNodlet::init(context, dsp);
    if (!manager || !manager->devicesAvailable()) {
        Log::error("PHIDToMIDI::init() HID failure, returning false!");
        return false;
    }
    // The context is remembered because the destructor has to leave the same one.
    if (context && !idleContext_) {
        context->addNonGuiIdleListener(this);
        idleContext_ = context;
    }
    return built;
}

// A block of 32 samples reserves 64 events, a block of 256 reserves 256. process stops adding at
// the capacity, so this must run before it for events to get out.
void PHIDToMIDI::reserveOutput()
{
    // One event per sample at most: the output never grows in process().
    if (!midiPorts().outputs().empty())
        midiPorts().out(0).reserve(std::max<size_t>(blockSize(), 64));
}

void PHIDToMIDI::leaveDevice()
{
    // A device the manager no longer lists is being replaced or is gone:
    // it is not touched (restart deletes it once every listener moved on).
    PHIDManager* manager = PHIDManager::existing();
    if (device_ && manager && manager->positionOf(device_) > 0)
        device_->removeListener(this);
    // Cleared in either case, so a second call finds nothing to leave.
    device_ = nullptr;
}

// Sets the text and tells listeners about it. This parameter is not among those that select the
// device, so announcing it does not start another selection.
void PHIDToMIDI::announceMapping(const std::string& text)
{
    if (Parameter* p = getParameter(FixedMIDIMapping)) {
        setParameterString(p, text);
        fireParameterUpdate(p, true);
    }
}

// Leaves the old device first, then attaches the one at this position and lists what its elements
// will send. If the position is empty, it looks for another device of the saved type.
void PHIDToMIDI::selectDevice(int position)
{
    leaveDevice();
    if (position <= 0) {
        announceMapping(kNoDevice);
        return;
    }
    PHIDManager* manager = PHIDManager::existing();
    PHIDDevice* d = manager ? manager->device(size_t(position)) : nullptr;
    if (!d) {
        Log::info("This device is no longer there");
        // prepareSave wrote this property. Without it, or with a type other than these two, there
        // is nothing to search for.
        const std::string type = hasProperty("deviceType") ? getProperty("deviceType") : std::string();
        const int wanted = type == "Mouse" ? PHIDDevice::Mouse : type == "Keyboard" ? PHIDDevice::Keyboard : -1;
        if (wanted < 0 || !manager)
            return;
        for (size_t i = 1; i <= manager->deviceCount(); ++i)
            if (manager->device(i)->type() == wanted) {
                Log::info("Found an equivalent device");
                if (Parameter* p = getParameter(HIDDevice)) {
                    // Announcing it runs this selection again, which attaches it.
                    setParameterInt(p, int(i));
                    fireParameterUpdate(p, true);
                }
                // The selection started by the announcement has done the work, so this outer call
                // must not go on.
                return;
            }
        Log::info("Didn't find any equivalent device");
        return;
    }

    device_ = d;
    // The pointer does not survive a rebuilt device list; the identity lets devicesChanged find
    // the same device again.
    deviceIdentity_ = PHIDManager::identityOf(d);
    const bool pitchBend = param(AxisOnePitchBend).flag();
    std::string text;
    char line[256];
    // Each line shows the cookie in hex, the name cut or padded to 16 characters, and the target.
    // A relative axis with index 2 ends in "CC: 2(rel)". A button index above 127 reads WRAP
    // because translate keeps only the low seven bits.
    for (const auto& [cookie, e] : d->elements()) {
        const char* how = e.absolute ? "(abs)" : "(rel)";
        if (e.kind == PHIDElement::Axis && e.index == 0 && pitchBend)
            std::snprintf(line, sizeof line, "%04lX %-16.16s Pitch Bend%s\n", static_cast<unsigned long>(cookie),
                          e.name.c_str(), how);
        else if (e.kind == PHIDElement::Axis)
            std::snprintf(line, sizeof line, "%04lX %-16.16s CC:%2ld%s\n", static_cast<unsigned long>(cookie),
                          e.name.c_str(), static_cast<long>(e.index), how);
        else
            std::snprintf(line, sizeof line, "%04lX %-16.16s NOTE:%s\n", static_cast<unsigned long>(cookie),
                          e.name.c_str(), e.index > 127 ? "WRAP" : MIDINoteNames::name(uint8_t(e.index)));
        text += line;
    }
    announceMapping(text);
    Log::info("%s", text.c_str());
    // Parameter names follow later, when onNonGuiIdle sees this flag.
    mappingChanged_ = true;
    d->addListener(this);
}

void PHIDToMIDI::devicesChanged()
{
    // The list was built anew: the device followed so far keeps being
    // followed at its new position when it is still there.
    PHIDManager* manager = PHIDManager::existing();
    // 0 means that the device is no longer in the list.
    const size_t moved = manager ? manager->positionOfIdentity(deviceIdentity_) : 0;
    Parameter* p = getParameter(HIDDevice);
    if (device_ && moved > 0 && p && int(moved) != param(HIDDevice).integer()) {
        // Cleared before the new position is announced, because the selection that follows starts
        // with leaveDevice and would otherwise look up the old pointer.
        device_ = nullptr;
        setParameterInt(p, int(moved));
        fireParameterUpdate(p, true);
        return;
    }
    // The old device is not touched: the manager deletes it after this call.
    device_ = nullptr;
    // Covers a device that is gone as well as one at an unchanged position: the selection runs
    // again with the number the parameter already has.
    parameterChanged(HIDDevice, p);
}

// Saves the kind of device so that selectDevice can settle for an equivalent one later. With no
// device attached, the property from an earlier save stays.
void PHIDToMIDI::prepareSave()
{
    DeclaredNodlet::prepareSave();
    if (!device_)
        return;
    if (device_->type() == PHIDDevice::Mouse)
        setProperty("deviceType", "Mouse");
    else if (device_->type() == PHIDDevice::Keyboard)
        setProperty("deviceType", "Keyboard");
}

// Shows the value on its parameter, then queues it for process. An element whose index is past the
// last parameter skips the first part but is still queued.
void PHIDToMIDI::elementUpdated(const PHIDElement& e, int32_t, int64_t value)
{
    if (e.kind == PHIDElement::Axis) {
        Parameter* p = e.index < kAxes ? getParameter(FirstAxis + int(e.index)) : nullptr;
        if (e.absolute) {
            // A value above the maximum is dropped whole: in 0..255 a report of 300 neither moves
            // the parameter nor reaches the queue.
            if (hasRange(e.minimum, e.maximum) && value > e.maximum)
                return;
            if (p) {
                setParameterFloat(p, fraction(value, e.minimum, e.maximum));
                fireParameterUpdate(p, true);
            }
        } else if (p && value > 0) {
            // Relative axes report movement, not position, so a value of 3 asks for three steps
            // up.
            fireParameterStepUp(p, steps(value));
        } else if (p && value < 0) {
            // Negating the smallest int64_t would overflow, so the largest one takes its place;
            // steps caps either to the int range.
            fireParameterStepDown(p, steps(value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -value));
        }
    } else if (e.kind == PHIDElement::Button) {
        Parameter* p = e.index < kButtons ? getParameter(FirstButton + int(e.index)) : nullptr;
        const float r = fraction(value, e.minimum, e.maximum);
        // With triggers on, a value of 0 leaves the parameter alone. The entry is still queued,
        // and translate decides what a release sends.
        if (p && (r != 0.0f || !param(ButtonsAreTriggers).flag())) {
            setParameterFloat(p, r);
            fireParameterUpdate(p, true);
        }
    } else {
        return;
    }
    // The entry takes its own copy of the range, so translate needs neither the element nor its
    // device.
    append({e.kind, e.index, e.absolute, e.minimum, e.maximum, value});
}

// Adds to the ring buffer while running. Values that arrive before start or after stop are
// discarded.
void PHIDToMIDI::append(const Entry& entry)
{
    if (!queueLock_.lock())
        return;
    if (running_) {
        if (count_ == kQueueCapacity) {
            // The oldest entry that is not a button release goes (all
            // releases: the oldest one).
            size_t drop = 0;
            for (size_t i = 0; i < count_; ++i) {
                const Entry& q = queue_[(head_ + i) % kQueueCapacity];
                // Releases are passed over because losing one could leave its note sounding. With
                // a release, an axis move and a press queued in that order, the axis move goes.
                if (q.kind != PHIDElement::Button || pressed(q.value, q.minimum, q.maximum)) {
                    drop = i;
                    break;
                }
            }
            // Closes the gap by moving each later entry one place towards the head, which keeps
            // the order of the rest.
            for (size_t i = drop; i + 1 < count_; ++i)
                queue_[(head_ + i) % kQueueCapacity] = queue_[(head_ + i + 1) % kQueueCapacity];
            --count_;
            ++droppedWhenFull_;
        }
        // The write place wraps round: with head_ on the last slot and one entry queued, the new
        // one goes into slot 0.
        queue_[(head_ + count_) % kQueueCapacity] = entry;
        ++count_;
    }
    queueLock_.unlock();
}

size_t PHIDToMIDI::queuedCount()
{
    // Also the answer when the lock cannot be taken.
    size_t n = 0;
    if (queueLock_.lock()) {
        n = count_;
        queueLock_.unlock();
    }
    return n;
}

void PHIDToMIDI::start()
{
    if (queueLock_.lock()) {
        running_ = true;
        // Starts with an empty queue, so no value from an earlier run is played.
        head_ = count_ = 0;
        queueLock_.unlock();
    }
    Log::info("PHIDToMIDI::start()");
}

void PHIDToMIDI::stop()
{
    clearTypedBuffers(Outputs, kAllSignalTypes);
    if (queueLock_.lock()) {
        // From here on append adds nothing; what was still waiting is thrown away with the reset
        // below.
        running_ = false;
        head_ = count_ = 0;
        queueLock_.unlock();
    }
    Log::info("PHIDToMIDI::stop()");
}

// Makes the event for one queued value and answers false when there is nothing to send. The
// relative positions it keeps between calls mean that entries must be handled in the order they
// arrived.
bool PHIDToMIDI::translate(const Entry& e, MIDIEvent& event)
{
    if (e.kind == PHIDElement::Button) {
        // Indexes above 127 wrap: button 130 plays note 2.
        const uint8_t note = uint8_t(e.index & 0x7F);
        if (pressed(e.value, e.minimum, e.maximum)) {
            event.status = 0x90;
            event.data1 = note;
            event.data2 = 127;
            return true;
        }
        // Triggers send the note-on alone; the release gives no note-off.
        if (param(ButtonsAreTriggers).flag())
            return false;
        event.status = 0x80;
        event.data1 = note;
        event.data2 = 0;
        return true;
    }
    if (e.kind != PHIDElement::Axis)
        return false;
    if (e.index == 0 && param(AxisOnePitchBend).flag()) {
        int32_t b = 0;
        if (e.absolute) {
            // Halfway along the range gives 8191, sent below as low part 127 and high part 63,
            // since 63 * 128 + 127 = 8191.
            b = int32_t(fraction(e.value, e.minimum, e.maximum) * kPitchBendTop);
        } else {
            // The movement is limited before it is added, so the sum cannot overflow however large
            // the report is.
            const int64_t moved = std::clamp<int64_t>(e.value, -kPitchBendTop, kPitchBendTop);
            b = int32_t(std::clamp<int64_t>(relativePitchBend_ + moved, 0, kPitchBendTop));
            // At either end further movement changes nothing and sends no repeated event.
            if (b == relativePitchBend_)
                return false;
            relativePitchBend_ = b;
        }
        event.status = 0xE0;
        event.data1 = uint8_t(b & 0x7F);
        event.data2 = uint8_t(b >> 7);
        return true;
    }
    int32_t c = 0;
    if (e.absolute) {
        c = int32_t(fraction(e.value, e.minimum, e.maximum) * 127);
    } else {
        // Relative values are kept for the first 16 axes only; the others
        // send nothing.
        if (e.index < 0 || e.index >= kAxes)
            return false;
        uint8_t& stored = relativeControllers_[size_t(e.index)];
        const int64_t moved = std::clamp<int64_t>(e.value, -127, 127);
        // From 120 a movement of +10 stops at 127 and is sent; another +10 leaves it at 127 and
        // sends nothing.
        c = int32_t(std::clamp<int64_t>(stored + moved, 0, 127));
        if (c == stored)
            return false;
        stored = uint8_t(c);
    }
    event.status = 0xB0;
    // The controller number is the axis index, wrapped to seven bits like the button notes.
    event.data1 = uint8_t(e.index & 0x7F);
    event.data2 = uint8_t(c);
    return true;
}

void PHIDToMIDI::process()
{
    // The GUI side holds the lock for one append at a time; when it is busy
    // the values wait for the next block.
    if (!queueLock_.tryLock())
        return;
    std::vector<MIDIEvent>& out = midiOutput(MIDIOutput);
    const uint32_t samples = blockSize();
    uint32_t position = 0;
    uint32_t dropped = 0;
    while (count_ > 0) {
        const Entry e = queue_[head_];
        head_ = (head_ + 1) % kQueueCapacity;
        --count_;
        // Entries beyond one per sample are taken out and counted, not kept for later: 70 entries
        // in a block of 64 samples lose the last 6.
        if (position >= samples) {
            ++dropped;
            continue;
        }
        MIDIEvent event;
        if (translate(e, event)) {
            event.offset = int32_t(position);
            // Staying within the reserved capacity keeps push_back from allocating here.
            if (out.size() < out.capacity())
                out.push_back(event);
        }
        // Advances even when translate gave no event, so each entry uses up one sample.
        ++position;
    }
    queueLock_.unlock();
    // process only counts; onNonGuiIdle writes the log lines.
    if (dropped)
        tooMany_.fetch_add(dropped, std::memory_order_relaxed);
}

void PHIDToMIDI::renameParameters()
{
    // Sized to one past the last button id, so parameter ids index it directly.
    std::vector<bool> named(size_t(FirstButton + kButtons), false);
    if (device_) {
        for (const auto& [cookie, e] : device_->elements()) {
            const int64_t first = e.kind == PHIDElement::Axis ? FirstAxis : FirstButton;
            const int64_t limit = e.kind == PHIDElement::Axis ? kAxes : kButtons;
            if (e.index < 0 || e.index >= limit)
                continue;
            const int id = int(first + e.index);
            if (Parameter* p = getParameter(id)) {
                // Axes and buttons beyond the available parameters were skipped above and keep
                // just their line in the mapping text.
                p->setName(e.name);
                named[size_t(id)] = true;
            }
        }
    }
    char name[32];
    for (int id = FirstAxis; id < FirstButton + kButtons; ++id) {
        // Ids without an element get their numbered name back, so no name of an earlier device
        // stays behind.
        if (named[size_t(id)])
            continue;
        // The offsets repeat the constructor's numbering from 1 as long as FirstAxis is 3 and
        // FirstButton is 19: id 3 is Axis1 and id 19 is Button1. Moving those ids means changing
        // both offsets.
        if (id < FirstButton)
            std::snprintf(name, sizeof name, "Axis%u", unsigned(id - 2));
        else
            std::snprintf(name, sizeof name, "Button%u", unsigned(id - 18));
        if (Parameter* p = getParameter(id))
            p->setName(name);
    }
}

void PHIDToMIDI::onNonGuiIdle()
{
    // The exchange reads and resets the counter in one step, so a count that process adds
    // meanwhile is kept for the next idle call. One line is logged for each lost value.
    for (uint32_t n = tooMany_.exchange(0, std::memory_order_relaxed); n > 0; --n)
        Log::info("PHIDToMIDI::process() too many events!!!");
    if (droppedWhenFull_ > 0) {
        Log::info("PHIDToMIDI: %llu HID values dropped, the queue was full",
                  static_cast<unsigned long long>(droppedWhenFull_));
        droppedWhenFull_ = 0;
    }
    if (mappingChanged_) {
        renameParameters();
        mappingChanged_ = false;
    }
}

} // namespace tarvik
