/*
 * Sets up and tears down one instance of the patch engine, and carries requests from other threads
 * over to the GUI thread. init() settles the audio settings, builds the parts that depend on them
 * and then opens a document; the destructor stops playback before it releases those parts.
 * pushEvent() sets a flag, acts at once or queues a record, depending on the kind of event and the
 * calling thread. OnIdle() moves queued records to workQueue_ and passes them to carryOut(), which
 * looks modules up by uid at that moment. init() has to come first, because it records the thread
 * that pushEvent() takes for the GUI thread.
 */
#include "engine/NodletInstance.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "engine/services/CanvasLink.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/context/Clock.h"
#include "engine/services/CommandProcessor.h"
#include "model/context/DSPInfo.h"
#include "engine/services/DeviceControl.h"
#include "model/dsp/FFTReal.h"
#include "model/context/FFTSync.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/GroupAccess.h"
#include "model/groups/NodletGroup.h"
#include "engine/idle/GuiIdleList.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/MainWindowLink.h"
#include "engine/services/MediaFiles.h"
#include "engine/idle/NonGuiIdleList.h"
#include "engine/services/PatchDocument.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/threads/ThreadRole.h"
#include "util/threads/MutexOLD.h"
#include "platform/preferences/Settings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tarvik {

namespace {

// Handed to openDocument() with the default layout; a document opened by path gets a null pointer
// in its place.
constexpr const char* kUntitled = "Untitled";

// The text fields of an event have a fixed size and may be full to the last byte with no
// terminator, so the scan stops at max. With max 4, the bytes "abcd" give "abcd", and "a" followed
// by a zero gives "a".
std::string textOf(const char* text, size_t max)
{
    return std::string(text, ::strnlen(text, max));
}

} // namespace

// Only stores the services; the working parts do not exist until init() has run.
NodletInstance::NodletInstance(InstanceServices services) : services_(std::move(services))
{
}

NodletInstance::~NodletInstance()
{
    Log::info("NodletInstance::dtor() 0x%llx in", addressOf(this));
    DeviceControl* devices = DeviceControl::installed();
    // Playback has to end before anything else goes, since the release of the schedules further
    // down relies on no block running.
    if (devices && devices->isPlaying(this, true))
        devices->playStop(this, false);
    if (mainWindow_) {
        Log::error("oh oh! closing plugin before closing UI!");
        // A veto cannot be honoured any more.
        mainWindow_->onClose(true);
    }
    // Undoes the two registrations made in init(), before the lists that the idle callbacks work
    // on are released.
    if (HostGUITimer* timer = HostGUITimer::existing()) {
        timer->removeGuiIdleListener(this);
        timer->removeNonGuiIdleListener(this);
    }
    // No block runs any more: the schedules may go before the modules.
    runner_.reset();
    freeRetired(false);
    freeFencedCables();
    // Modules still on this list belong to the instance. One taken off by removeReplacedNodlet()
    // is not deleted here.
    for (Nodlet* module : replaced_)
        delete module;
    replaced_.clear();
    // The document was given ownership of the command processor in init(), and commands_ is just a
    // plain pointer to it, so the pointer is cleared together with the document.
    document_.reset();
    commands_ = nullptr;
    // The clock holds a plain pointer to fftSync_ and is itself released later, so the listener is
    // taken off before the object goes.
    if (clock_ && fftSync_)
        clock_->removePostClockListener(fftSync_.get());
    fftSync_.reset();
    fft_.reset();
    dspInfo_.reset();
    syncSources_.reset();
    guiIdleList_.reset();
    nonGuiIdleList_.reset();
    clock_.reset();
    if (devices)
        devices->unregisterInstance(this);
    graphLock_.reset();
    Log::info("NodletInstance::dtor() 0x%llx out", addressOf(this));
}

// Both sizes accept -1 for "not given". A non-empty path takes precedence over loadDefault; with
// an empty path and loadDefault false no document is opened, though one is still created if the
// services can make it.
void NodletInstance::init(int sampleRate, int blockSize, const std::string& path, bool loadDefault)
{
    Log::info("NodletInstance::init() 0x%llx in", addressOf(this));
    // onGuiThread() compares against this id, so init() must be called on the GUI thread. From any
    // other thread, pushEvent() would act directly on the wrong one.
    guiThread_ = std::this_thread::get_id();

    // Later sources win: these starting values, then the settings, then the Info.plist entries,
    // then the arguments. With DSP.bufferSize at 512, no BufferSize entry and a blockSize argument
    // of 128, block goes 256, 512, 128; with an argument of -1 it stays at 512.
    int32_t fftSize = 512, fftOverlap = 2, higherPrecision = 0, rate = 44100, block = 256;
    readConfigIntValue("DSP.FFTSize", fftSize);
    readConfigIntValue("DSP.FFTOverlap", fftOverlap);
    readConfigIntValue("DSP.FFTHigherPrecision", higherPrecision);
    readConfigIntValue("DSP.sampleRate", rate);
    readConfigIntValue("DSP.bufferSize", block);
    if (readInfoPlistIntValue("SampleRate", rate))
        Log::info("instance override sample rate : %d", rate);
    if (readInfoPlistIntValue("BufferSize", block))
        Log::info("instance override buffer size : %d", block);
    if (readInfoPlistIntValue("FFTSize", fftSize))
        Log::info("instance override FFT size : %d", fftSize);
    if (readInfoPlistIntValue("FFTOverlap", fftOverlap))
        Log::info("instance override FFT overlap : %d", fftOverlap);
    if (sampleRate != -1)
        rate = sampleRate;
    if (blockSize != -1)
        block = blockSize;

    // The vector paths follow what this processor offers. Written only when
    // that changes them: the blocks of a patch already playing read them.
    if (const ProcessorFeatures found = ProcessorFeatures::detect(); !(found == ProcessorFeatures::current()))
        ProcessorFeatures::set(found);
    // Must exist before the next steps: the FFT objects take their sizes from dspInfo_ and not
    // from the local variables, and applyAudioSettings() reads it without a null test.
    dspInfo_ = std::make_unique<DSPInfo>(rate, block, fftSize, fftOverlap, higherPrecision, 0);
    dspInfo_->offline = isOffline() ? 1 : 0;
    fftSync_ = std::make_unique<FFTSync>(dspInfo_->fftSize, dspInfo_->fftOverlap, dspInfo_->bufferSize);
    fft_ = std::make_unique<FFTReal>(dspInfo_->fftSize);
    applyAudioSettings();

    char name[64];
    // The address in the name tells the locks of instances living at the same time apart.
    std::snprintf(name, sizeof name, "Graph%p", static_cast<void*>(this));
    graphLock_ = std::make_unique<HandoverMutex>(name);
    loading_.store(0, std::memory_order_release);
    runner_ = std::make_unique<BlockRunner>();

    if (DeviceControl* devices = DeviceControl::installed())
        devices->registerInstance(this);
    HostGUITimer* timer = HostGUITimer::instance();
    timer->addGuiIdleListener(this);
    timer->addNonGuiIdleListener(this);

    // Held in a local pointer until the document takes it over. A factory that is absent or
    // returns null leaves the instance without commands, which is why users of commands_ test it
    // first.
    std::unique_ptr<CommandProcessor> commands;
    if (services_.makeCommandProcessor) {
        commands = services_.makeCommandProcessor();
        if (commands)
            commands->setRedoAccelerator("\tCtrl+Shift+Z");
    }
    syncSources_ = std::make_unique<SyncSourceManager>();
    guiIdleList_ = std::make_unique<GuiIdleList>(60.0);
    nonGuiIdleList_ = std::make_unique<NonGuiIdleList>();
    clock_ = std::make_unique<Clock>();
    // Registered with the clock directly, and matched by the removal in the destructor.
    clock_->addPostClockListener(fftSync_.get());

    // The plain pointer is taken before the move below, because afterwards the local commands is
    // empty and get() would return null.
    commands_ = commands.get();
    if (services_.makeDocument)
        document_ = services_.makeDocument(*this, std::move(commands));
    // With no document nothing keeps the processor alive. If makeDocument is not set, for
    // instance, the local pointer deletes it when init() returns, and commands_ would be left
    // dangling.
    if (!document_)
        commands_ = nullptr;

    // Comes last, so that the clock, the locks, the lists and commands_ are in place while the
    // document loads. A default layout that fails to open is logged and init() still completes.
    if (document_) {
        if (!path.empty()) {
            document_->openDocument(path, nullptr);
        } else if (loadDefault) {
            Log::info("NodletDocument looking for default.nodlet");
            std::string defaultPath = document_->getDefaultLayoutPath(true);
            std::string untitled = kUntitled;
            if (!document_->openDocument(defaultPath, &untitled))
                Log::error("Default document not found:%s", defaultPath.c_str());
        }
    }
    Log::info("NodletInstance::init() 0x%llx out", addressOf(this));
}

// Tells the devices the rate and block size that dspInfo_ holds, so dspInfo_ must be up to date
// before the call.
void NodletInstance::applyAudioSettings()
{
    if (DeviceControl* devices = DeviceControl::installed())
        devices->audioSettingsChanged(int(dspInfo_->intSampleRate), int(dspInfo_->bufferSize));
}

// Listener lists

void NodletInstance::addGuiIdleListener(GuiIdleListener* listener)
{
    // The list exists from init() until the destructor; outside that span the listener is silently
    // not added.
    if (guiIdleList_)
        guiIdleList_->add(listener);
}

bool NodletInstance::removeGuiIdleListener(GuiIdleListener* listener)
{
    return guiIdleList_ && guiIdleList_->remove(listener);
}

void NodletInstance::addNonGuiIdleListener(NonGuiIdleListener* listener)
{
    if (nonGuiIdleList_)
        nonGuiIdleList_->add(listener);
}

bool NodletInstance::removeNonGuiIdleListener(NonGuiIdleListener* listener)
{
    return nonGuiIdleList_ && nonGuiIdleList_->remove(listener);
}

// Each accepted listener goes both to fftSync_ and to fftListeners_. Adding the same one twice
// gives two entries in fftListeners_, of which one removal erases one.
void NodletInstance::addFFTSyncListener(FFTSyncListener* listener)
{
    if (!listener || !fftSync_)
        return;
    fftSync_->addListener(listener);
    fftListeners_.push_back(listener);
}

bool NodletInstance::removeFFTSyncListener(FFTSyncListener* listener)
{
    if (!listener || !fftSync_)
        return false;
    auto it = std::find(fftListeners_.begin(), fftListeners_.end(), listener);
    if (it != fftListeners_.end())
        fftListeners_.erase(it);
    // The result is the answer of fftSync_; whether fftListeners_ held an entry does not affect
    // it.
    return fftSync_->removeListener(listener);
}

void NodletInstance::addPreClockListener(ClockListener* listener)
{
    if (clock_)
        clock_->addPreClockListener(listener);
}

// A module ticked after the block gathers its inputs there: the walk gathers
// them for it (NodletRunState::ticksAfterBlock), so the tick pulls nothing.
void NodletInstance::addPostClockListener(ClockListener* listener)
{
    if (!clock_)
        return;
    clock_->addPostClockListener(listener);
    // Not every clock listener is a module, so the cast picks out those that have a run state to
    // mark.
    if (auto* module = dynamic_cast<Nodlet*>(listener))
        NodletRunState::of(*module).ticksAfter = true;
    // The set of modules ticked after the block has changed, so fences worked out for the earlier
    // set are dropped.
    fenceableGroups_.clear();
}

bool NodletInstance::removePreClockListener(ClockListener* listener)
{
    return clock_ && clock_->removePreClockListener(listener);
}

bool NodletInstance::removePostClockListener(ClockListener* listener)
{
    // The flag and the fences are touched only once the clock confirms the removal, so a call for
    // a listener it does not know changes nothing.
    if (!clock_ || !clock_->removePostClockListener(listener))
        return false;
    if (auto* module = dynamic_cast<Nodlet*>(listener))
        NodletRunState::of(*module).ticksAfter = false;
    // The fences kept for its group's steps name it (fenceGroupTicks).
    fenceableGroups_.clear();
    return true;
}

SyncSourceManager* NodletInstance::getSyncSourceManager()
{
    return syncSources_.get();
}

DSPInfo* NodletInstance::getDSPInfo()
{
    return dspInfo_.get();
}

HandoverMutex* NodletInstance::getGraphLock()
{
    return graphLock_.get();
}

std::string NodletInstance::getDocumentPath()
{
    return document_ ? document_->getPath() : std::string();
}

void NodletInstance::onNonGuiIdle()
{
    if (nonGuiIdleList_)
        nonGuiIdleList_->runIdle();
}

// Hands the module to the instance: unless it is taken off the list again, the destructor deletes
// it.
void NodletInstance::addReplacedNodlet(Nodlet* module)
{
    replaced_.push_back(module);
}

// After a true result the destructor no longer deletes the module, so its lifetime is up to the
// caller. False means it was not on the list.
bool NodletInstance::removeReplacedNodlet(Nodlet* module)
{
    auto it = std::find(replaced_.begin(), replaced_.end(), module);
    if (it == replaced_.end())
        return false;
    replaced_.erase(it);
    return true;
}

// Numbers travel in the bytes of text, four to a slot, so slot 2 is bytes 8 to 11. The copy is
// needed because those bytes need not be aligned for an int32_t. The caller keeps slot within the
// field.
int32_t NodletInstance::eventInt(const InstanceEvent& event, int slot)
{
    int32_t value = 0;
    std::memcpy(&value, event.text + slot * sizeof(int32_t), sizeof value);
    return value;
}

// The counterpart of eventInt(). A slot overwrites whatever characters lie in its four bytes, so
// text and numbers in one event must not overlap.
void NodletInstance::setEventInt(InstanceEvent& event, int slot, int32_t value)
{
    std::memcpy(event.text + slot * sizeof(int32_t), &value, sizeof value);
}

// Events

bool NodletInstance::onGuiThread() const
{
    return std::this_thread::get_id() == guiThread_;
}

// Takes one of three ways: Redraw and Modified set a flag, most other kinds run at once on the GUI
// thread, and the rest, along with whatever comes from other threads, is queued for OnIdle(). The
// event is copied into a record, so the caller's object need not outlive the call.
void NodletInstance::pushEvent(unsigned kind, const InstanceEvent* event)
{
    // Off the GUI thread nothing here logs: lines owed to the poster are
    // written when the event pass takes the record over. A real-time poster
    // neither waits nor allocates (the lock-free ring); threads that may
    // wait use the unbounded list, so their bursts are never dropped.
    const bool gui = onGuiThread();
    // Chooses between the two queues for the rest of the call. A thread not marked Background
    // counts as one that may not wait, so it uses the ring, where an event can be dropped;
    // OnIdle() reports how many were.
    const bool mayWait = gui || ThreadRole::current() == ThreadRole::Background;
    using Note = InstanceEventQueue::Note;
    auto post = [this, mayWait](const InstanceEvent& r, Note note = InstanceEventQueue::Plain) {
        if (mayWait)
            posted_.pushUnbounded(r, note);
        else
            posted_.push(r, note);
    };
    InstanceEvent record;
    record.kind = kind;

    switch (kind) {
    case InstanceEvent::Redraw:
        // A flag merges repeats: ten redraw requests before the next look at it leave a single 1,
        // and take no room in the queue.
        redraw_.store(1, std::memory_order_release);
        return;
    case InstanceEvent::Modified:
        modified_.store(1, std::memory_order_relaxed);
        return;
    case InstanceEvent::Crash:
        // Queued even on the GUI thread, so the alert in handleCrash() opens from the idle pass
        // and not inside the caller.
        post(record);
        return;
    case InstanceEvent::Stop:
    case InstanceEvent::Start:
        if (!gui) {
            // The pass asks the devices whether the request still applies.
            post(record);
            return;
        }
        // Nothing to do if the state is already the wanted one: Start while playing compares true
        // with true and returns, Start while stopped goes on.
        if (isPlaying() == (kind == InstanceEvent::Start))
            return;
        startStop(kind == InstanceEvent::Start, false);
        return;
    case InstanceEvent::ErrorMessage:
    case InstanceEvent::LoadMedia:
    case InstanceEvent::ShowWindow:
    case InstanceEvent::HideWindow:
    case InstanceEvent::Rename:
    case InstanceEvent::ReplaceDevice:
    case InstanceEvent::ModuleCommand:
    case InstanceEvent::PinsChanged:
    case InstanceEvent::ShowGroup:
    case InstanceEvent::ShowRootGroup:
    case InstanceEvent::ConfigChanged:
    case InstanceEvent::MIDIDeviceAdded:
    case InstanceEvent::MIDIDeviceRemoved:
    case InstanceEvent::MIDIDeviceRenamed:
    case InstanceEvent::ErrorLine: {
        // ShowRootGroup needs no data, so a null event is accepted for it; the other kinds in this
        // group are refused without one.
        const bool needsRecord = kind != InstanceEvent::ShowRootGroup;
        if (needsRecord && !event) {
            if (gui)
                Log::error("bad event:%u", kind);
            else
                post(record, InstanceEventQueue::BadEvent);
            return;
        }
        if (event) {
            record = *event;
            // The kind argument decides, whatever kind the caller's event held.
            record.kind = kind;
        }
        if (gui) {
            carryOut(record, false);
            return;
        }
        post(record, kind == InstanceEvent::ErrorMessage ? InstanceEventQueue::LogPosted : InstanceEventQueue::Plain);
        return;
    }
    // Kinds not named above, DSPChange among them, are queued on the GUI thread too and so take
    // effect in the idle pass, not in the middle of the caller's work.
    default:
        if (!event) {
            if (gui)
                Log::error("bad event:%u", kind);
            else
                post(record, InstanceEventQueue::BadEvent);
            return;
        }
        record = *event;
        record.kind = kind;
        if (gui) {
            Log::info("NodletInstance::pushEvent() id:%u", kind);
            post(record);
        } else {
            post(record, InstanceEventQueue::LogPosted);
        }
        return;
    }
}

// Works in two stages: first the posted records are taken over and their log lines written, then
// the work queue is carried out in order. What a handler posts in the second stage stays in
// posted_ until the next pass, so a handler that keeps posting cannot hold this one forever.
void NodletInstance::OnIdle(double)
{
    // Carrying out an event can lead to another idle call; the nested call returns here, so events
    // are not run inside one another.
    if (inOnIdle_)
        return;
    inOnIdle_ = true;
    // Nothing is published or collected while a hold is open. Loading blocks just the publishing;
    // collect() still runs.
    if (runner_ && holds_ == 0) {
        if (getLoading() == 0)
            publishPending();
        runner_->collect();
    }

    InstanceEvent record;
    InstanceEventQueue::Note note;
    while (posted_.pop(record, note)) {
        if (note == InstanceEventQueue::BadEvent) {
            Log::error("bad event:%u", record.kind);
            continue;
        }
        if (note == InstanceEventQueue::LogPosted)
            Log::info("NodletInstance::pushEvent() id:%u", record.kind);
        workQueue_.push_back(record);
    }
    if (uint64_t dropped = posted_.takeDropped())
        Log::error("NodletInstance: event queue full, %llu events dropped", (unsigned long long)dropped);

    while (!workQueue_.empty()) {
        // Copied and removed before it is carried out, so the queue no longer holds the event
        // while its handler runs.
        record = workQueue_.front();
        workQueue_.pop_front();
        carryOut(record, true);
    }
    inOnIdle_ = false;
}

// Without an installed device control the instance counts as stopped.
bool NodletInstance::isPlaying()
{
    DeviceControl* devices = DeviceControl::installed();
    return devices && devices->isPlaying(this, true);
}

void NodletInstance::togglePlayback(bool play)
{
    if (mainWindow_) {
        // The window is not told which state is wanted, so play has no effect on this path.
        // Callers therefore compare isPlaying() with the wanted state first.
        mainWindow_->onPlayKey();
        return;
    }
    if (DeviceControl* devices = DeviceControl::installed())
        devices->playStop(this, play);
}

void NodletInstance::startStop(bool play, bool queued)
{
    const char* what = play ? "start" : "stop";
    if (queued) {
        // Time passes between posting and the idle pass, so the state is compared again: a Stop
        // queued while playing is dropped if playback has ended since. For a direct call
        // pushEvent() has just made this test.
        if (isPlaying() == play)
            return;
        Log::info("OnIdle: %s request apply in", what);
    }
    togglePlayback(play);
    if (queued)
        Log::info("OnIdle: %s request apply out", what);
}

void NodletInstance::handleCrash()
{
    Log::error("OnIdle: Got Audio Thread crash flag, stopping audio!!");
    // Audio is stopped before the alert, so it is not left running while the dialog waits for the
    // user.
    if (isPlaying())
        togglePlayback(false);
    UserMessenger::alert("We strongly encourage you to save your work now and restart Nodlet.",
                         "Audio thread processing error!", UserMessenger::Error);
    Log::info("OnIdle: user has dismissed crash dialog");
}

// Appends to out without clearing it, and leaves it as it was when there is no document or root
// group. The pin modules come after the children, and only on request.
void NodletInstance::collectRootMembers(std::vector<Nodlet*>& out, bool withPins)
{
    GroupAccess* root = document_ ? document_->getRootGroup() : nullptr;
    if (!root)
        return;
    root->getChildren(out);
    if (!withPins)
        return;
    if (Nodlet* in = root->getInputPinModule())
        out.push_back(in);
    if (Nodlet* outPin = root->getOutputPinModule())
        out.push_back(outPin);
}

// Runs on the GUI thread, either straight from pushEvent() or, with queued true, from OnIdle().
// The flag makes a difference just for Start, Stop and ShowRootGroup.
void NodletInstance::carryOut(const InstanceEvent& event, bool queued)
{
    const unsigned kind = event.kind;
    const std::string uid = textOf(event.uid, sizeof event.uid);
    // The lookup runs when the event is carried out, not when it was posted, and only for the
    // kinds that call it. If no module is found for the uid, the event is dropped.
    auto module = [&]() -> Nodlet* { return findNodletByUID(uid); };

    switch (kind) {
    case InstanceEvent::Redraw:
    case InstanceEvent::Modified:
        Log::error("this event (%u) shouldn't get here", kind);
        return;
    case InstanceEvent::Crash:
        handleCrash();
        return;
    case InstanceEvent::Stop:
    case InstanceEvent::Start:
        startStop(kind == InstanceEvent::Start, queued);
        return;
    case InstanceEvent::DSPChange:
        Log::info("OnIdle: DSP change request apply in");
        // The two numbers of the request are in slots 0 and 1 of text.
        resetStaticDSP(eventInt(event, 0), eventInt(event, 1), 0, 0, -1, true);
        Log::info("OnIdle: DSP change request apply out");
        return;
    case InstanceEvent::ErrorMessage:
        // An error message writes its own "E:" line when it is shown.
        UserMessenger::message(std::string(event.longText()), UserMessenger::Error, UserMessenger::ButtonOK, false);
        return;
    case InstanceEvent::LoadMedia:
        if (MediaFiles* pool = MediaFiles::installed())
            pool->loadFile(std::string(event.longText()));  // runs on into text2
        return;
    case InstanceEvent::ShowWindow:
    case InstanceEvent::HideWindow:
    case InstanceEvent::Rename:
    case InstanceEvent::ReplaceDevice:
    case InstanceEvent::ModuleCommand:
    case InstanceEvent::PinsChanged:
    case InstanceEvent::ShowGroup:
        if (Nodlet* m = module())
            carryOutOn(m, event);
        return;
    case InstanceEvent::ShowRootGroup: {
        // At once only while no patch is loading; from the queue always.
        if (!queued && getLoading() != 0)
            return;
        GroupAccess* root = document_ ? document_->getRootGroup() : nullptr;
        // Needs the canvas, a root group and the command processor; if one is absent the request
        // is ignored.
        if (canvas_ && root && commands_)
            commands_->submitChangeGroup(canvas_->getShownGroup(), root->asGroupNodlet());
        return;
    }
    case InstanceEvent::ConfigChanged: {
        std::vector<Nodlet*> children;
        // Goes to the children of the root group; its input and output pin modules are left out.
        collectRootMembers(children, false);
        std::string key = textOf(event.text, sizeof event.text);
        std::string value = textOf(event.text2, sizeof event.text2);
        for (Nodlet* child : children)
            child->configChanged(key, value);
        return;
    }
    case InstanceEvent::MIDIDeviceAdded:
    case InstanceEvent::MIDIDeviceRemoved:
    case InstanceEvent::MIDIDeviceRenamed:
        carryOutDeviceChange(event);
        return;
    case InstanceEvent::ErrorLine:
        // The text is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        Log::error("%s", textOf(event.text, sizeof event.text).c_str());
        return;
    default:
        Log::error("Unknown event! (%u)", kind);
        return;
    }
}

// The events about one module, found by its uid.
void NodletInstance::carryOutOn(Nodlet* m, const InstanceEvent& event)
{
    switch (event.kind) {
    case InstanceEvent::ShowWindow:
        m->showGUI(mainWindow_ ? mainWindow_->getWindowHandle() : nullptr);
        return;
    case InstanceEvent::HideWindow:
        m->hideGUI();
        return;
    case InstanceEvent::Rename:
        m->rename(std::string(event.longText()));
        // A redraw is asked for only if the canvas shows the group that holds the module, while
        // the document counts as modified in either case. Both calls just set flags, so calling
        // back into pushEvent() from here queues nothing.
        if (canvas_ && canvas_->showsParentOf(m))
            pushEvent(InstanceEvent::Redraw, nullptr);
        pushEvent(InstanceEvent::Modified, nullptr);
        return;
    case InstanceEvent::ReplaceDevice: {
        GroupAccess* group = GroupAccess::parentOf(m);
        // A module without a parent group cannot be replaced, and the request is then ignored.
        if (commands_ && group)
            commands_->submitReplaceNodlet(group->asGroupNodlet(), m, textOf(event.text, sizeof event.text));
        return;
    }
    case InstanceEvent::ModuleCommand:
        m->executeCommand(textOf(event.text, sizeof event.text), textOf(event.text2, sizeof event.text2));
        return;
    case InstanceEvent::PinsChanged: {
        // As an edit: the rest of the patch plays on through the walks
        // compiled before, and the patch compiles once at the end.
        GraphChangeHold hold(this);
        // The canvas takes the four numbers in slots 0 to 3, bytes 0 to 15 of text. Without a
        // canvas they are not used: a module that implements IOChangeRelinker renews its links
        // itself, and for other modules nothing is done.
        if (canvas_)
            canvas_->rebuildNodlet(m, eventInt(event, 0), eventInt(event, 1), eventInt(event, 2),
                                   eventInt(event, 3));
        else if (auto* relinker = dynamic_cast<IOChangeRelinker*>(m))
            relinker->relinkAfterIOChange();
        return;
    }
    case InstanceEvent::ShowGroup: {
        // The cast gives null if the uid belongs to a module that is not a group. A read-only
        // group is not opened either.
        auto* group = dynamic_cast<GroupAccess*>(m);
        if (group && canvas_ && commands_ && !group->isReadOnly())
            commands_->submitChangeGroup(canvas_->getShownGroup(), group->asGroupNodlet());
        return;
    }
    default:
        return;
    }
}

void NodletInstance::carryOutDeviceChange(const InstanceEvent& event)
{
    DeviceControl* devices = DeviceControl::installed();
    if (!devices)
        return;
    const unsigned kind = event.kind;
    // The device number fills bytes 0 to 3 of text. For a rename the new name starts right behind
    // it at byte 4 and is read up to its terminator or 255 characters.
    int32_t number = eventInt(event, 0);
    if (kind == InstanceEvent::MIDIDeviceAdded)
        devices->addMIDIDevice(number);
    else if (kind == InstanceEvent::MIDIDeviceRemoved)
        devices->removeMIDIDevice(number);
    else
        devices->renameMIDIDevice(number, textOf(event.text + sizeof(int32_t), 255));
}

} // namespace tarvik
