// VST 3 test plug-ins of our own against the host's interface layer. One
// bundle holds an effect (component with a separate edit controller: units,
// programs, a MIDI mapping, latency and state by TestVst3Control) and an
// instrument whose component is its own controller. Built with
// NODLET_TEST_VST3_CRASH the factory crashes the process; with
// NODLET_TEST_VST3_HANG the module's entry never returns.
#include "TestVst3Control.h"
#include "platform/vst3/PVst3Interfaces.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <stdexcept>
#include <unistd.h>

using namespace tarvik::vst3;
using tarvik::test::TestVst3Control;

namespace {

// One record serves everything this loaded object makes: effect, controller, synth, views and
// factory all read their switches here and add to the same counters. The fields are plain, with no
// lock, and hold the sum over all instances, so reset() between tests also clears what earlier
// instances recorded.
TestVst3Control control;

constexpr Uid kEffectId{0x4E6F644C, 0x54657374, 0x45666665, 0x63743031};
constexpr Uid kEffectControllerId{0x4E6F644C, 0x54657374, 0x43747260, 0x6C657231};
constexpr Uid kSynthId{0x4E6F644C, 0x54657374, 0x53796E74, 0x68303031};

// Each char is widened on its own, which fits the ASCII names used here. The text is cut to room -
// 1 characters and always terminated: with a room of 4, "Gain" becomes "Gai". The room must be at
// least 1.
void copyText(TChar* to, const char* text, size_t room = 128)
{
    size_t i = 0;
    for (; text[i] && i + 1 < room; ++i)
        to[i] = static_cast<TChar>(text[i]);
    to[i] = 0;
}

void copyChars(char* to, const char* text, size_t room)
{
    // strncpy fills the rest with zeros but leaves no terminator when the text takes all the bytes
    // it was given, so the last byte is set by hand.
    std::strncpy(to, text, room - 1);
    to[room - 1] = 0;
}

// Reference counting shared by the plug-in's objects.
class Counted {
public:
    // down() deletes through a Counted pointer, so the destructor has to be virtual for the
    // derived object to be torn down.
    virtual ~Counted() = default;
    uint32 up() { return ++refs_; }
    uint32 down()
    {
        // The count is taken from the decrement itself: only one caller can see 0, and refs_ must
        // not be read again afterwards because another release may already have deleted the
        // object.
        const uint32 left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at 1, the reference of whoever made the object. createInstance gives it back after
    // its queryInterface, while createView hands it to the host.
    std::atomic<uint32> refs_{1};
};

struct ParamSpec {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultValue;
    UnitID unit;
    int32 flags;
};

constexpr int32 kAuto = ParameterInfo::kCanAutomate;
// The host sees the row number as the index and the first column as the id, and the two differ:
// index 3 is id 5. The row with the id above 32 must stay last, because getParameterCount hides it
// by counting one less unless oddIds is set.
const ParamSpec kEffectParams[] = {
    {0, "Gain", "dB", 0, 0.5, kRootUnitId, kAuto},
    {1, "Cutoff", "Hz", 0, 0.25, 2, kAuto},
    {2, "Program", "", 1, 0.0, kRootUnitId, kAuto | ParameterInfo::kIsProgramChange},
    {5, "Mode", "", 4, 0.0, 1, kAuto},
    {12, "Volume", "", 0, 1.0, kRootUnitId, kAuto},
    {3, "Secret", "", 0, 0.0, kRootUnitId, 0},
    {0x80000005u, "High", "", 0, 0.0, 7, kAuto},
};
const ParamSpec kSynthParams[] = {
    {12, "Volume", "", 0, 0.8, kRootUnitId, kAuto},
    {13, "Bend", "", 0, 0.5, kRootUnitId, kAuto},
};

tresult fillParameterInfo(const ParamSpec* specs, int32 count, int32 index, ParameterInfo& info)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    const ParamSpec& p = specs[index];
    std::memset(&info, 0, sizeof info);
    info.id = p.id;
    // The program row takes its steps from the control instead of the table, so they agree with
    // the programSteps + 1 programs getProgramListInfo reports.
    const int32 steps = p.flags & ParameterInfo::kIsProgramChange ? control.programSteps : p.stepCount;
    copyText(info.title, p.title);
    copyText(info.shortTitle, p.title);
    copyText(info.units, p.units);
    info.stepCount = steps;
    info.defaultNormalizedValue = p.defaultValue;
    info.unitId = p.unit;
    info.flags = p.flags;
    return kResultOk;
}

// The value of a queue at sample s: the last point at or before s, else
// the value before the block.
double valueAt(IParamValueQueue* q, int32 s, double before)
{
    // With points (0, 0.2) and (10, 0.8), sample 5 gives 0.2 and sample 10 gives 0.8. If the first
    // point were at 10, sample 5 would give the value passed as before. An empty queue gives that
    // value too.
    double v = before;
    const int32 n = q->getPointCount();
    for (int32 i = 0; i < n; ++i) {
        int32 offset = 0;
        double value = 0.0;
        q->getPoint(i, offset, value);
        // Stopping here relies on the queue holding its points in rising order of offset.
        if (offset > s)
            break;
        v = value;
    }
    return v;
}

void recordPoints(ProcessData& data)
{
    // A block without changes returns before the count is cleared, so the points of an earlier
    // block stay readable after any number of quiet blocks.
    if (!data.inputParameterChanges || data.inputParameterChanges->getParameterCount() == 0)
        return;
    control.pointCount = 0;
    for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
        IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
        // Points past the 32 the arrays hold are dropped, and a queue the host answers as null is
        // passed over.
        for (int32 k = 0; q && k < q->getPointCount() && control.pointCount < 32; ++k) {
            const int32 at = control.pointCount++;
            control.pointIds[at] = q->getParameterId();
            q->getPoint(k, control.pointOffsets[at], control.pointValues[at]);
        }
    }
}

void recordBlock(ProcessData& data)
{
    // Counted before the throw, so a block that fails still shows in processCalls while the rest
    // of the record keeps the values of the block before it.
    ++control.processCalls;
    if (control.throwInProcess)
        throw std::runtime_error("test plug-in process failure");
    control.lastSymbolicSize = data.symbolicSampleSize;
    control.lastProcessMode = data.processMode;
    // Copied by value, since the host's record need not outlive the call. A block without a
    // context leaves the last one in place.
    if (data.processContext)
        control.lastContext = *data.processContext;
    // This is the full number of events, which may exceed the 64 that are kept. A reader of
    // lastEvents has to bound its index by both.
    control.lastEventCount = data.inputEvents ? data.inputEvents->getEventCount() : 0;
    for (int32 i = 0; i < control.lastEventCount && i < 64; ++i)
        data.inputEvents->getEvent(i, control.lastEvents[i]);
    recordPoints(data);
}

template <typename S>
S** channels(AudioBusBuffers& bus)
{
    // The choice has to be made at compile time: the two members have different pointer types, and
    // the branch not taken would not convert to S**.
    if constexpr (sizeof(S) == 4)
        return bus.channelBuffers32;
    else
        return bus.channelBuffers64;
}

// The effect's editor: an X11 window of its own connection, made as a child
// of the parent it is attached to. It serves its connection and a timer
// through the frame's run loop; from the timer it asks the frame once for
// the size the control names, and sends itself a message until its
// connection was found readable.
class TestView : public IPlugView, public ITimerHandler, public IEventHandler, public Counted {
public:
    // Counted here and in the destructor, so a test can compare viewsCreated with viewsReleased to
    // find a view the host did not let go.
    TestView() { ++control.viewsCreated; }
    ~TestView() override
    {
        // Covers a view released without a call of removed(). After removed() it finds loop_ and
        // display_ null and does nothing more.
        close();
        ++control.viewsReleased;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Each interface is a different base inside the object, so the cast decides which address
        // the host gets. FUnknown is answered through IPlugView every time, which keeps one
        // identity for the object however it is asked.
        if (FUnknown::iid.matches(iid) || IPlugView::iid.matches(iid))
            *obj = static_cast<IPlugView*>(this);
        else if (ITimerHandler::iid.matches(iid))
            *obj = static_cast<ITimerHandler*>(this);
        else if (IEventHandler::iid.matches(iid))
            *obj = static_cast<IEventHandler*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        up();
        return kResultOk;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }

    tresult isPlatformTypeSupported(FIDString type) override
    {
        return !control.refuseX11 && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                          : kResultFalse;
    }
    tresult attached(void* parent, FIDString type) override
    {
        ++control.attachedCalls;
        control.attachedParent = reinterpret_cast<uintptr_t>(parent);
        copyChars(control.attachedType, type, sizeof control.attachedType);
        parent_ = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
        // The width decides for both values. From here on getSize answers the new size, and the
        // window below is made with it, so this must come before XCreateSimpleWindow.
        if (control.attachedWidth > 0) {
            width_ = control.attachedWidth;
            height_ = control.attachedHeight;
        }
        // The frame must have been given through setFrame before this, or there is no run loop and
        // neither the timer nor the descriptor is served. The reference queryInterface adds to the
        // loop is kept in loop_ and released in close().
        if (frame_ && frame_->queryInterface(IRunLoop::iid.tuid(), reinterpret_cast<void**>(&loop_)) == kResultOk &&
            loop_) {
            control.gotRunLoop = true;
            loop_->registerTimer(this, 10);
        }
        // Without a parent or an X server the view still reports success. The records and the
        // timer go on working, and display_ stays null, which is what the other methods test
        // before they touch X.
        if (!parent_ || !(display_ = XOpenDisplay(nullptr)))
            return kResultOk;
        window_ = XCreateSimpleWindow(display_, parent_, 0, 0, static_cast<unsigned>(width_),
                                      static_cast<unsigned>(height_), 0, 0, 0x2a8040);
        // Asks the server to tell this connection when the window is mapped, moved or resized, so
        // a later onSize produces something for the run loop to find.
        XSelectInput(display_, window_, StructureNotifyMask);
        XMapWindow(display_, window_);
        // Waits until the server has made the window, so that its id is valid for other
        // connections once it is published in viewWindow. The wait may also pull events into
        // Xlib's own queue, where the run loop cannot see them by watching the descriptor.
        XSync(display_, False);
        control.viewWindow = window_;
        // Comes last because the descriptor exists only once the display is open. The timer above
        // needs no display and is registered even without one.
        if (loop_)
            loop_->registerEventHandler(this, ConnectionNumber(display_));
        return kResultOk;
    }
    tresult removed() override
    {
        ++control.removedCalls;
        // Both windows are looked up before close() destroys ours. XGetWindowAttributes returns 0
        // for a window that is gone, but the error also reaches the process-wide Xlib error
        // handler, whose default ends the process, so a test of that case needs a handler that
        // returns.
        if (display_) {
            XWindowAttributes attributes;
            XSync(display_, False);
            control.parentAliveAtRemoved = XGetWindowAttributes(display_, parent_, &attributes) != 0;
            control.viewAliveAtRemoved = XGetWindowAttributes(display_, window_, &attributes) != 0;
        }
        close();
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16_t, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16_t, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override
    {
        *size = ViewRect{0, 0, width_, height_};
        return kResultOk;
    }
    tresult onSize(ViewRect* size) override
    {
        ++control.onSizeCalls;
        // The size is the difference of the edges, so the position is ignored: a rectangle from
        // (10, 10) to (410, 210) records 400 x 200. It is also what getSize answers from now on.
        control.onSizeWidth = size->right - size->left;
        control.onSizeHeight = size->bottom - size->top;
        width_ = control.onSizeWidth;
        height_ = control.onSizeHeight;
        if (display_) {
            XResizeWindow(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
            // Only flushed: the notification arrives on the connection,
            // which the run loop then finds readable.
            XFlush(display_);
        }
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* frame) override
    {
        // Kept without a reference of its own, so the host has to keep the frame alive until it
        // sets another one or null.
        frame_ = frame;
        return kResultOk;
    }
    tresult canResize() override { return kResultTrue; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    void onTimer() override
    {
        ++control.timerCalls;
        if (display_ && control.descriptorCalls == 0) {
            // Something for the connection to read, until the run loop
            // has found it readable once.
            XEvent note{};
            note.xclient.type = ClientMessage;
            note.xclient.window = window_;
            note.xclient.format = 8;
            // With an empty event mask the X server delivers to the client that created the
            // window, which is this same connection. That makes the descriptor readable without
            // help from any other client.
            XSendEvent(display_, window_, False, NoEventMask, &note);
            XFlush(display_);
        }
        // One size that is not 0 is enough to ask. Without a frame the request is not marked as
        // made, so a later tick can still send it.
        if (asked_ || (control.resizeWidth == 0 && control.resizeHeight == 0) || !frame_)
            return;
        // Set before the call, because the host may answer by calling back into the view, and a
        // timer tick arriving during that must not ask a second time.
        asked_ = true;
        ViewRect wanted{0, 0, control.resizeWidth, control.resizeHeight};
        control.resizeAnswer = frame_->resizeView(this, &wanted);
    }
    void onFDIsSet(FileDescriptor) override
    {
        // The first call also ends the messages onTimer sends, as it sends them only while this
        // count is 0.
        ++control.descriptorCalls;
        // Takes everything at once: Xlib may read several events from the socket in one go, and
        // those left in its queue would not make the descriptor readable again. The events
        // themselves are dropped.
        while (display_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

private:
    void close()
    {
        // The loop is left first, while the descriptor it watches is still open; closing the
        // display before that would leave the loop with a dead descriptor. Setting loop_ and
        // display_ to null is what allows close() to run twice.
        if (loop_) {
            loop_->unregisterTimer(this);
            loop_->unregisterEventHandler(this);
            loop_->release();
            loop_ = nullptr;
        }
        if (display_) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        window_ = 0;
    }

    IPlugFrame* frame_ = nullptr;
    IRunLoop* loop_ = nullptr;
    Display* display_ = nullptr;
    Window parent_ = 0;
    Window window_ = 0;
    // Read from the control when the view is made, so viewWidth and viewHeight must be set before
    // the host calls createView. Later changes reach only the next view.
    int32 width_ = control.viewWidth;
    int32 height_ = control.viewHeight;
    bool asked_ = false;
};

// The audio side both classes share: buses, activation, setup, latency.
class ProcessorBase : public IComponent, public IAudioProcessor, public Counted {
public:
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override
    {
        // Components and controllers share this count: an effect terminated together with its
        // separate controller adds 2, a synth adds 1 for each call.
        ++control.terminateCalls;
        return kResultOk;
    }
    tresult setIoMode(int32) override { return kResultOk; }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32, int32, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool state) override
    {
        // Logged before the callback runs, so whatever onActivate looks at already includes this
        // call. The callback is left out when deactivating.
        control.log(state ? "setActive(true)" : "setActive(false)");
        if (state && control.onActivate)
            control.onActivate();
        return kResultOk;
    }
    // Any arrangement is accepted and none is stored: the channel counts getBusInfo reports do not
    // follow what was set here.
    tresult setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override { return kResultOk; }
    tresult getBusArrangement(int32, int32, SpeakerArrangement& arr) override
    {
        arr = 3;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override
    {
        // Each sample size has its own switch, and any size other than kSample64 is answered as
        // the 32-bit one. With both switches set the plug-in takes neither.
        if (size == kSample64)
            return control.refuse64 ? kResultFalse : kResultOk;
        return control.refuse32 ? kResultFalse : kResultOk;
    }
    // Read from the control at each call, so a change made by a test or by
    // EffectController::setParamNormalized shows at the next query.
    uint32 getLatencySamples() override { return control.latency; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        char text[40];
        // The mode becomes part of the logged text, as in "setupProcessing(0)", so one list shows
        // both the order of the calls and the mode asked for.
        std::snprintf(text, sizeof text, "setupProcessing(%d)", setup.processMode);
        control.log(text);
        blockSize = setup.maxSamplesPerBlock;
        // The synth derives its pitch from this rate. If the host processes without a setup, the
        // 48000 set below is used.
        sampleRate = setup.sampleRate;
        control.setupRate = setup.sampleRate;
        control.setupBlock = setup.maxSamplesPerBlock;
        return kResultOk;
    }
    tresult setProcessing(TBool state) override
    {
        control.log(state ? "setProcessing(true)" : "setProcessing(false)");
        return control.setProcessingAnswer;
    }
    uint32 getTailSamples() override { return 0; }

protected:
    int32 blockSize = 0;
    double sampleRate = 48000.0;
};

// A stereo gain with a mono sidechain, whose controller is a separate object. The two keep their
// own copies of gain and cutoff and never talk to each other: the host carries values across, as
// parameter changes to process() and as a state to setComponentState.
class EffectProcessor : public ProcessorBase, public IConnectionPoint {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // IEditController is refused here, which sends the host to getControllerClassId for the
        // controller.
        if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid))
            *obj = static_cast<IComponent*>(this);
        else if (IAudioProcessor::iid.matches(iid))
            *obj = static_cast<IAudioProcessor*>(this);
        else if (IConnectionPoint::iid.matches(iid))
            *obj = static_cast<IConnectionPoint*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        up();
        return kResultOk;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }

    tresult getControllerClassId(TUID classId) override
    {
        if (control.noController)
            return kResultFalse;
        std::memcpy(classId, kEffectControllerId.bytes, 16);
        return kResultOk;
    }
    int32 getBusCount(int32 type, int32 dir) override
    {
        // A negative audioOutputBuses means the built-in single output, so 0 is a real answer: an
        // effect without audio outputs.
        if (type == kAudio)
            return dir == kInput ? 2 : (control.audioOutputBuses >= 0 ? control.audioOutputBuses : 1);
        return dir == kInput ? (control.twoEventBuses ? 2 : 1) : 1;
    }
    tresult getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus) override
    {
        // Called before the index is checked, so refused queries are slowed or counted as well.
        if (control.onBusInfo)
            control.onBusInfo(control.busInfoContext);
        if (index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        std::memset(&bus, 0, sizeof bus);
        bus.mediaType = type;
        bus.direction = dir;
        bus.busType = index == 0 ? kMain : kAux;
        bus.flags = index == 0 ? uint32(BusInfo::kDefaultActive) : 0u;
        // Event inputs follow the control and event outputs have 16 channels. For audio, only the
        // second input is mono; all the others have 2 channels unless the lines below change an
        // output.
        bus.channelCount = type == kEvent ? (dir == kInput ? control.eventInputChannels : 16)
                                          : (dir == kInput && index == 1 ? 1 : 2);
        if (type == kAudio && dir == kOutput && index == 0 && control.mainOutputChannels != TestVst3Control::kAsBuilt)
            bus.channelCount = control.mainOutputChannels;
        // Applied after the main output's own setting, so it wins when both are set. The marker
        // for "as built" is INT32_MIN rather than -1, which leaves -1 free to be reported as a
        // channel count.
        if (type == kAudio && dir == kOutput && control.everyOutputChannels != TestVst3Control::kAsBuilt)
            bus.channelCount = control.everyOutputChannels;
        copyText(bus.name, index == 0 ? "Main" : "Sidechain");
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        ++control.setStateCalls;
        int32 got = 0;
        double values[2] = {};
        state->read(values, sizeof values, &got);
        // A state shorter than the two doubles is refused before gain or cutoff is touched. The
        // doubles are stored as raw memory, in the byte order of the machine.
        if (got != static_cast<int32>(sizeof values))
            return kResultFalse;
        gain = values[0];
        cutoff = values[1];
        uint8_t rest[16384];
        int32 more = 0;
        state->read(rest, sizeof rest, &more);
        // Only the length of the extra bytes is kept, not their content. With the default
        // stateSize of 64, a state written by getState and read back whole gives 16 + 64 = 80.
        control.lastStateSize = got + more;
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        // pause() returns after a handled signal, so only the loop keeps the call from coming
        // back. Nothing has been written to the stream by then.
        while (control.hangInGetState)
            pause();
        if (control.stateNotImplemented)
            return kNotImplemented;
        double values[2] = {gain, cutoff};
        int32 done = 0;
        state->write(values, sizeof values, &done);
        uint8_t rest[16384];
        // Limited to the size of the buffer, with a negative setting taken as no extra bytes.
        const int32 extra = control.stateSize < 0 ? 0 : (control.stateSize > 16384 ? 16384 : control.stateSize);
        for (int32 i = 0; i < extra; ++i)
            rest[i] = static_cast<uint8_t>(i * 7 + static_cast<int32>(gain * 100));
        state->write(rest, extra, &done);
        return kResultOk;
    }
    tresult process(ProcessData& data) override
    {
        // Comes first because it may throw: the parameters and the output buffers are then as they
        // were before the block.
        recordBlock(data);
        IParamValueQueue* gainQueue = nullptr;
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                if (q && q->getParameterId() == 0)
                    gainQueue = q;
                else if (q && q->getParameterId() == 1 && q->getPointCount() > 0)
                    cutoff = valueAt(q, data.numSamples, cutoff);
            }
        if (data.symbolicSampleSize == kSample64)
            run<double>(data, gainQueue);
        else
            run<float>(data, gainQueue);
        // Must follow run(), which needs the old gain for the samples before the first point. With
        // gain 0.5 and a point of 1.0 at offset 32, samples 0 to 31 play at 0.5; updating earlier
        // would play them at 1.0.
        if (gainQueue)
            gain = valueAt(gainQueue, data.numSamples, gain);
        // reportValue is only a switch, its amount is not sent. The three values of reportPoints
        // go out at offsets 0, 10 and 20, whatever the length of the block.
        if (data.outputParameterChanges && control.reportValue >= 0.0) {
            int32 index = 0;
            IParamValueQueue* q = data.outputParameterChanges->addParameterData(0, index);
            for (int32 k = 0; q && k < 3; ++k)
                q->addPoint(k * 10, control.reportPoints[k], index);
        }
        if (data.outputEvents && data.inputEvents)
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
                Event e{};
                data.inputEvents->getEvent(i, e);
                // The sum is not limited to the block: an event at 5 with a shift of -10 goes out
                // at -5.
                e.sampleOffset += control.outputNoteOffsetShift;
                data.outputEvents->addEvent(e);
            }
        // Sent after the echoed events, so the output list as a whole need not be in order of
        // offset. The limit of 6 is the size of both arrays.
        for (int32 i = 0; data.outputEvents && i < control.legacyOutCount && i < 6; ++i) {
            Event e{};
            e.type = Event::kLegacyMIDICCOutEvent;
            e.sampleOffset = control.legacyOffsets[i];
            e.midiCCOut = control.legacyOut[i];
            data.outputEvents->addEvent(e);
        }
        return kResultOk;
    }
    template <typename S>
    void run(ProcessData& data, IParamValueQueue* gainQueue)
    {
        // A call without audio buffers, as a host makes to pass parameters only, writes no sound
        // but still takes its parameter changes in process().
        if (data.numOutputs < 1 || data.numInputs < 1)
            return;
        S** in = channels<S>(data.inputs[0]);
        S** out = channels<S>(data.outputs[0]);
        S** aux = data.numInputs > 1 ? channels<S>(data.inputs[1]) : nullptr;
        for (int32 s = 0; s < data.numSamples; ++s) {
            const double g = gainQueue ? valueAt(gainQueue, s, gain) : gain;
            for (int32 c = 0; c < 2; ++c) {
                // The factor 2 makes the default gain of 0.5 pass the signal unchanged. An input
                // of 0.4 at gain 0.25 gives 0.2, and a sidechain sample of 0.2 raises the left
                // channel to 0.3 while the right stays at 0.2.
                double v = static_cast<double>(in[c][s]) * g * 2.0;
                if (c == 0 && aux)
                    v += 0.5 * static_cast<double>(aux[0][s]);
                // Written only after the input sample of the same channel was read, so the host
                // may use one buffer for input and output. Both main buses need two channel
                // pointers here.
                out[c][s] = static_cast<S>(v);
            }
        }
    }
    tresult connect(IConnectionPoint*) override
    {
        // The controller adds to the same count, so connecting the pair in both directions gives
        // 2.
        ++control.connectCalls;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        ++control.disconnectCalls;
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    // The same as the defaults in kEffectParams, so a new component and a new controller agree
    // before any state is passed.
    double gain = 0.5;
    double cutoff = 0.25;
};

// The effect's controller. Its values are indexed by parameter id, not by position in the table,
// and it has no access to the component: gain and cutoff reach it through setComponentState or
// setParamNormalized.
class EffectController : public IEditController, public IMidiMapping, public IUnitInfo, public IConnectionPoint,
                         public Counted {
public:
    EffectController()
    {
        for (const ParamSpec& p : kEffectParams)
            if (p.id < 32)
                values[p.id] = p.defaultValue;
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IEditController::iid.matches(iid))
            *obj = static_cast<IEditController*>(this);
        else if (IMidiMapping::iid.matches(iid))
            *obj = static_cast<IMidiMapping*>(this);
        else if (IUnitInfo::iid.matches(iid))
            *obj = static_cast<IUnitInfo*>(this);
        else if (IConnectionPoint::iid.matches(iid))
            *obj = static_cast<IConnectionPoint*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        up();
        return kResultOk;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override
    {
        ++control.terminateCalls;
        return kResultOk;
    }
    tresult setComponentState(IBStream* state) override
    {
        ++control.setComponentStateCalls;
        double v[2] = {};
        int32 got = 0;
        // Takes only the 16 bytes EffectProcessor::getState writes first and leaves the rest of
        // the stream unread. The values are stored directly, without setParamNormalized, so
        // neither its count nor the latency changes.
        state->read(v, sizeof v, &got);
        if (got != static_cast<int32>(sizeof v))
            return kResultFalse;
        values[0] = v[0];
        values[1] = v[1];
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        ++control.controllerSetStateCalls;
        double v[2] = {};
        int32 got = 0;
        state->read(v, sizeof v, &got);
        // The controller's own state holds ids 5 and 12, which the component's state does not
        // carry. A short stream leaves them as they were, yet the answer is still kResultOk.
        if (got == static_cast<int32>(sizeof v)) {
            values[5] = v[0];
            values[12] = v[1];
        }
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        double v[2] = {values[5], values[12]};
        int32 done = 0;
        return state->write(v, sizeof v, &done);
    }
    int32 getParameterCount() override
    {
        if (control.parameterCount >= 0)
            return control.parameterCount;
        // One less drops the last row of the table. A parameterCount of 0 or more replaces this
        // count altogether.
        return static_cast<int32>(std::size(kEffectParams)) - (control.oddIds ? 0 : 1);
    }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        return fillParameterInfo(kEffectParams, getParameterCount(), index, info);
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kNotImplemented; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kNotImplemented; }
    // Plain and normalized values are the same for all parameters, the stepped ones included.
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID id) override { return id < 32 ? values[id] : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        ++control.setParamNormalizedCalls;
        control.lastSetParamId = id;
        control.lastSetParamValue = value;
        if (id < 32)
            values[id] = value;
        if (id == 1 && control.latencyPerCutoff > 0) {
            // Rounded to the nearest sample: a cutoff of 0.25 with 1000 per cutoff gives 250.5,
            // cut to 250.
            const auto latency = static_cast<uint32_t>(value * control.latencyPerCutoff + 0.5);
            // Only a real change is told, so a host that sets the same value again gets no second
            // restart. Without a handler the latency is not changed either.
            if (latency != control.latency && control.handler) {
                // Stored before the call, because the host may ask getLatencySamples from inside
                // restartComponent.
                control.latency = latency;
                static_cast<IComponentHandler*>(control.handler)->restartComponent(kLatencyChanged);
            }
        }
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* h) override
    {
        ++control.handlerSets;
        // Kept without a reference, and shared: the last handler given to any controller or synth
        // replaces the one before. It is stored from an IComponentHandler pointer, which is the
        // type setParamNormalized casts it back to.
        control.handler = h;
        return kResultOk;
    }
    IPlugView* createView(FIDString name) override
    {
        if (control.noView || !name || std::strcmp(name, "editor") != 0)
            return nullptr;
        return new TestView;
    }
    tresult getMidiControllerAssignment(int32 bus, int16, CtrlNumber number, ParamID& id) override
    {
        // Only the first event bus is mapped, even with twoEventBuses set. The channel is not
        // looked at, so each of the channels leads to the same parameter.
        if (bus != 0)
            return kResultFalse;
        if (number == 7) {
            id = 12;
            return kResultOk;
        }
        if (number == kPitchBend) {
            id = 1;
            return kResultOk;
        }
        if (number == kAfterTouch) {
            id = 5;
            return kResultOk;
        }
        if (number == 20) {
            id = 700;  // a parameter the controller does not list
            return kResultOk;
        }
        return kResultFalse;
    }
    // The two extra units name each other as parent, so following parents from unit 7 goes 8, 7, 8
    // and never reaches the root. The other three form a plain chain: Filter, Synth, Root. The
    // parameter "High" sits in unit 7.
    int32 getUnitCount() override { return control.oddIds ? 5 : 3; }
    tresult getUnitInfo(int32 index, UnitInfo& info) override
    {
        static const struct {
            UnitID id, parent;
            const char* name;
            ProgramListID list;
        } units[] = {{0, kNoParentUnitId, "Root", 100}, {1, 0, "Synth", kNoProgramListId},
                     {2, 1, "Filter", kNoProgramListId}, {7, 8, "Loop A", kNoProgramListId},
                     {8, 7, "Loop B", kNoProgramListId}};
        if (index < 0 || index >= getUnitCount())
            return kInvalidArgument;
        info.id = units[index].id;
        info.parentUnitId = units[index].parent;
        copyText(info.name, units[index].name);
        info.programListId = units[index].list;
        return kResultOk;
    }
    int32 getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32 index, ProgramListInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info.id = 100;
        copyText(info.name, "Factory");
        info.programCount = control.programSteps + 1;
        return kResultOk;
    }
    tresult getProgramName(ProgramListID list, int32 index, String128 name) override
    {
        // An index equal to programSteps is valid, as there is one program more than steps. With 2
        // steps the names are "Init", "Soft" and "Program 2".
        if (list != 100 || index < 0 || index > control.programSteps)
            return kInvalidArgument;
        char text[32];
        std::snprintf(text, sizeof text, "Program %d", index);
        copyText(name, index == 0 ? "Init" : index == 1 ? "Soft" : text);
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32, const char8*, String128) override { return kNotImplemented; }
    tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(int32 type, int32 dir, int32 bus, int32, UnitID& unit) override
    {
        // Any channel of the first event input belongs to the root unit, which is also where the
        // program list hangs. Audio buses, outputs and a second event bus have no unit.
        if (type != kEvent || dir != kInput || bus != 0)
            return kResultFalse;
        unit = kRootUnitId;
        return kResultOk;
    }
    tresult setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }
    tresult connect(IConnectionPoint*) override
    {
        ++control.connectCalls;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        ++control.disconnectCalls;
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    double values[32] = {};
};

// An instrument that is its own controller: a saw voice per note on.
class Synth : public ProcessorBase, public IEditController, public IMidiMapping {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Answering IEditController from the same object is how the host learns that no separate
        // controller is needed. FUnknown and IPluginBase are reachable through two bases and are
        // given through IComponent each time.
        if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid))
            *obj = static_cast<IComponent*>(this);
        else if (IAudioProcessor::iid.matches(iid))
            *obj = static_cast<IAudioProcessor*>(this);
        else if (IEditController::iid.matches(iid))
            *obj = static_cast<IEditController*>(this);
        else if (IMidiMapping::iid.matches(iid))
            *obj = static_cast<IMidiMapping*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        up();
        return kResultOk;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    // Defined again although ProcessorBase has them: IEditController brings its own initialize and
    // terminate, which functions of a sibling base do not override.
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override
    {
        ++control.terminateCalls;
        return kResultOk;
    }
    tresult getControllerClassId(TUID) override { return kNotImplemented; }
    int32 getBusCount(int32 type, int32 dir) override
    {
        // There is no audio input and no event output, so run() asks for an output buffer only.
        if (type == kAudio)
            return dir == kOutput ? 1 : 0;
        return dir == kInput ? (control.twoEventBuses ? 2 : 1) : 0;
    }
    tresult getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus) override
    {
        if (index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        std::memset(&bus, 0, sizeof bus);
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = type == kAudio ? 2 : 16;
        bus.flags = BusInfo::kDefaultActive;
        copyText(bus.name, "Out");
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        ++control.setStateCalls;
        double v[2] = {};
        int32 got = 0;
        state->read(v, sizeof v, &got);
        // A short state is refused before either value is changed.
        if (got != static_cast<int32>(sizeof v))
            return kResultFalse;
        volume = v[0];
        bend = v[1];
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        double v[2] = {volume, bend};
        int32 done = 0;
        return state->write(v, sizeof v, &done);
    }
    tresult process(ProcessData& data) override
    {
        recordBlock(data);
        IParamValueQueue* volumeQueue = nullptr;
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                if (q && q->getParameterId() == 12)
                    volumeQueue = q;
                else if (q && q->getParameterId() == 13)
                    bend = valueAt(q, data.numSamples, bend);
            }
        if (data.symbolicSampleSize == kSample64)
            run<double>(data, volumeQueue);
        else
            run<float>(data, volumeQueue);
        // As in the effect, the new volume is stored after run(), which still needs the old one
        // for samples before the first point.
        if (volumeQueue)
            volume = valueAt(volumeQueue, data.numSamples, volume);
        return kResultOk;
    }
    template <typename S>
    void run(ProcessData& data, IParamValueQueue* volumeQueue)
    {
        if (data.numOutputs < 1)
            return;
        S** out = channels<S>(data.outputs[0]);
        int32 next = 0;
        const int32 events = data.inputEvents ? data.inputEvents->getEventCount() : 0;
        for (int32 s = 0; s < data.numSamples; ++s) {
            Event e{};
            // Takes all events due by this sample, so several at one offset act together, and
            // relies on the host sorting them by offset. An event not yet due is fetched again at
            // the next sample, since next moves only when one was used.
            while (next < events && data.inputEvents->getEvent(next, e) == kResultOk && e.sampleOffset <= s) {
                if (e.type == Event::kNoteOnEvent) {
                    // The step is the part of a period one sample covers: pitch 69 is 440 Hz, or
                    // about 0.00917 at 48000, and pitch 81 doubles it. There is a single voice, so
                    // a new note replaces the sounding one, and the phase runs on without a
                    // restart.
                    step = 440.0 * std::pow(2.0, (e.noteOn.pitch - 69) / 12.0) / sampleRate;
                    level = e.noteOn.velocity;
                } else if (e.type == Event::kNoteOffEvent) {
                    // Any note off silences the voice, whichever pitch it names.
                    level = 0.0;
                }
                ++next;
            }
            const double v = volumeQueue ? valueAt(volumeQueue, s, volume) : volume;
            phase += step;
            // One subtraction is enough while the step is below 1; at 48000 Hz even pitch 127
            // gives only about 0.26.
            if (phase >= 1.0)
                phase -= 1.0;
            // The phase from 0 to 1 becomes a ramp from -1 to 1. At phase 0.75, velocity 0.8 and
            // volume 0.5 the sample is 0.5 * 0.8 * 0.5 = 0.2.
            const double sample = (2.0 * phase - 1.0) * level * v;
            out[0][s] = static_cast<S>(sample);
            out[1][s] = static_cast<S>(sample);
        }
    }
    tresult setComponentState(IBStream*) override
    {
        // The stream is left unread: component and controller are one object, so setState has
        // already given it these values.
        ++control.setComponentStateCalls;
        return kResultOk;
    }
    int32 getParameterCount() override { return static_cast<int32>(std::size(kSynthParams)); }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        return fillParameterInfo(kSynthParams, getParameterCount(), index, info);
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kNotImplemented; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID id) override { return id == 12 ? volume : (id == 13 ? bend : 0.0); }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        // Only recorded. The volume and bend that getParamNormalized answers change through
        // process() or setState.
        ++control.setParamNormalizedCalls;
        control.lastSetParamId = id;
        control.lastSetParamValue = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* h) override
    {
        ++control.handlerSets;
        control.handler = h;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }
    tresult getMidiControllerAssignment(int32 bus, int16 channel, CtrlNumber number, ParamID& id) override
    {
        // Volume is mapped on the first channel only, pitch bend on any channel, so a host has to
        // ask per channel instead of reusing the first answer.
        if (bus == 0 && channel == 0 && number == 7) {
            id = 12;
            return kResultOk;
        }
        if (bus == 0 && number == kPitchBend) {
            id = 13;
            return kResultOk;
        }
        return kResultFalse;
    }

private:
    double volume = 0.8;
    double bend = 0.5;
    double phase = 0.0;
    double step = 0.0;
    double level = 0.0;
};

// The one factory is a static object that lives as long as the module. Its reference count is
// therefore a constant 1, and a release by the host never deletes it.
class Factory : public IPluginFactory2 {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknown::iid.matches(iid) || IPluginFactory::iid.matches(iid) || IPluginFactory2::iid.matches(iid)) {
            *obj = static_cast<IPluginFactory2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        copyChars(info->vendor, "Tarvik Tests", sizeof info->vendor);
        copyChars(info->url, "http://localhost/", sizeof info->url);
        copyChars(info->email, "tests@localhost", sizeof info->email);
        return kResultOk;
    }
    int32 countClasses() override
    {
#ifdef NODLET_TEST_VST3_CRASH
        std::raise(SIGSEGV);
#endif
        // Must match the indexes getClassInfo2 knows, 0 to 2.
        return 3;
    }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        PClassInfo2 full{};
        // Built from the longer record, so the two listings cannot disagree. The copies below take
        // the size of the target fields, which must not be larger than those of PClassInfo2.
        if (getClassInfo2(index, &full) != kResultOk)
            return kInvalidArgument;
        std::memcpy(info->cid, full.cid, 16);
        info->cardinality = full.cardinality;
        std::memcpy(info->category, full.category, sizeof info->category);
        std::memcpy(info->name, full.name, sizeof info->name);
        return kResultOk;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        std::memset(info, 0, sizeof *info);
        const Uid* id = index == 0 ? &kEffectId : index == 1 ? &kEffectControllerId : index == 2 ? &kSynthId : nullptr;
        // The record was already cleared above, so a refused index leaves it all zero.
        if (!id)
            return kInvalidArgument;
        std::memcpy(info->cid, id->bytes, 16);
        info->cardinality = 0x7FFFFFFF;
        // The controller gets a category of its own, so a host that looks for audio effects finds
        // the effect and the synth but not this class.
        copyChars(info->category, index == 1 ? "Component Controller Class" : kVstAudioEffectClass,
                  sizeof info->category);
        copyChars(info->name, index == 0 ? "Test Effect" : index == 1 ? "Test Effect Controller" : "Test Synth",
                  sizeof info->name);
        copyChars(info->subCategories, index == 2 ? "Instrument|Synth" : "Fx", sizeof info->subCategories);
        info->classFlags = index == 2 ? kSimpleModeSupported : 0;
        copyChars(info->version, "1.0.0", sizeof info->version);
        copyChars(info->sdkVersion, "Nodlet test", sizeof info->sdkVersion);
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        // Raised before the class id is looked at, so asking for the controller or an unknown
        // class crashes as well.
        if (control.crashInCreate)
            std::raise(SIGSEGV);
        *obj = nullptr;
        FUnknown* made = nullptr;
        if (kEffectId.matches(cid))
            made = static_cast<IComponent*>(new EffectProcessor());
        else if (kEffectControllerId.matches(cid))
            made = static_cast<IEditController*>(new EffectController());
        else if (kSynthId.matches(cid))
            made = static_cast<IComponent*>(new Synth());
        if (!made)
            return kResultFalse;
        const tresult r = made->queryInterface(iid, obj);
        // Gives up the reference the object was born with. If queryInterface succeeded, the
        // caller's reference is the only one left; if it failed, this deletes the object and obj
        // stays null.
        made->release();
        return r;
    }
};

Factory factory;

void takeFaultFromEnvironment()
{
    if (const char* perCutoff = std::getenv("NODLET_TEST_VST3_LATENCY_PER_CUTOFF"))
        control.latencyPerCutoff = static_cast<uint32_t>(std::atoi(perCutoff));
    const char* fault = std::getenv("NODLET_TEST_VST3_FAULT");
    if (!fault)
        return;
    const std::string f = fault;
    // Once the variable exists both flags are written, so any other fault name clears what a test
    // had set in them. Without the variable the function has already returned and the control is
    // untouched.
    control.crashInCreate = f == "crash-create";
    control.hangInGetState = f == "hang-state";
    if (f == "parameters")
        control.parameterCount = 0x7FFFFFFF;
    if (f == "buses")
        control.audioOutputBuses = 100000;
    if (f == "channels")
        control.mainOutputChannels = 100000;
    if (f == "negative-channels")
        control.mainOutputChannels = -1;
    if (f == "wide-side") {
        control.audioOutputBuses = 2;
        control.everyOutputChannels = 1024;
    }
}

} // namespace

extern "C" {

// C linkage keeps the name plain for a lookup by dlsym, and the attribute exports it even when the
// build hides symbols by default.
__attribute__((visibility("default"))) TestVst3Control* nodletTestVst3Control()
{
    return &control;
}

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
#ifdef NODLET_TEST_VST3_HANG
    for (;;)
        pause();
#endif
    // Counted before the answer, so a refused entry shows too. The environment is read again at
    // each entry, before the host can reach the factory through a successful load.
    ++control.entryCalls;
    takeFaultFromEnvironment();
    return !control.entryFails;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    // The control is not reset here, so the records can still be read for as long as the shared
    // object stays loaded.
    return true;
}

__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory()
{
    return &factory;
}
}
