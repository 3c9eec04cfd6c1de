/*
 * Declares the pure virtual classes through which host and plug-in call each other across the
 * shared library boundary. A call is found by its slot in the virtual table, so reordering,
 * inserting or removing a function would send calls to the wrong one. The path starts at the
 * factory, which creates the component; queryInterface with an iid then reaches an object's
 * further interfaces. In the other direction the plug-in receives host objects: the context in
 * initialize, the handler in setComponentHandler, the frame in setFrame and the lists in
 * ProcessData.
 */
#pragma once
#include "platform/vst3/PVst3Base.h"
#include "platform/vst3/PVst3Records.h"

// The VST 3 interfaces the host implements or calls, each with its published
// identifier and its functions in the published order.
//
// Threads: declarations; each caller states its own thread.
namespace tarvik::vst3 {

// The signatures below need these names before, or without, a full definition; IContextMenu stays
// a bare declaration, which is enough for the pointer createContextMenu returns.
class IPlugView;
class IPlugFrame;
class IMessage;
class IAttributeList;
class IComponentHandler;
class IContextMenu;

// Closes each interface with a protected, non-virtual destructor. A virtual one would add entries
// to the virtual table and shift the slots of derived interfaces; a public one would let a caller
// delete an object whose lifetime is governed by addRef and release.
#define NODLET_VST3_INTERFACE(Name)                                                                                    \
protected:                                                                                                             \
    ~Name() = default;                                                                                                 \
                                                                                                                       \
public:

// Shared start and end of life for components and edit controllers. initialize comes before the
// object's other work and hands it the host context; terminate balances it before the last
// release.
class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr Uid iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
    NODLET_VST3_INTERFACE(IPluginBase)
};

// Classes are listed by index from 0 to countClasses() - 1, then created by the cid found in their
// info.
class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // Both ids are typed as strings but point to 16 raw bytes, which may contain zeros, so they
    // must not be treated as text. On success obj holds a reference the caller has to release.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
    static constexpr Uid iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
    NODLET_VST3_INTERFACE(IPluginFactory)
};

// Adds one slot after those of IPluginFactory. A factory may not offer it, so it is asked for with
// queryInterface, and getClassInfo remains the fallback.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr Uid iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
    NODLET_VST3_INTERFACE(IPluginFactory2)
};

// The processing half of a plug-in: buses, activation and saved state. Bus indexes count
// separately for each pair of media type and direction, so audio input 0 and event input 0 are
// different buses.
class IComponent : public IPluginBase {
public:
    // Gives the cid to pass to IPluginFactory::createInstance when the edit controller is a
    // separate object.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(int32 type, int32 dir) = 0;
    virtual tresult getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(int32 type, int32 dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr Uid iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
    NODLET_VST3_INTERFACE(IComponent)
};

// Found by queryInterface on the component. Arrangements and setupProcessing are settled while the
// component is inactive; then come setActive(true), setProcessing(true) and the process calls, and
// stopping runs in the reverse order.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    // Reads back what the plug-in really uses, which matters after setBusArrangements was refused
    // or adapted.
    virtual tresult getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr) = 0;
    // Takes kSample32 or kSample64; the size chosen in ProcessSetup decides which pointer of
    // AudioBusBuffers is used.
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
    static constexpr Uid iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
    NODLET_VST3_INTERFACE(IAudioProcessor)
};

// The parameter and editor half of a plug-in. Values cross this interface normalized to 0..1; the
// plain value is for display and is converted by the controller itself, since the mapping need not
// be linear.
class IEditController : public IPluginBase {
public:
    // Takes the state written by the component, so that the controller shows the same values;
    // setState and getState below deal with the controller's own, separate state.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // An array parameter is passed as a pointer, so the compiler does not check the buffer: it
    // must have room for 128 characters.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The caller owns one reference to the returned view; null means there is no editor of that
    // name.
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr Uid iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
    NODLET_VST3_INTERFACE(IEditController)
};

// Private link between component and controller. Each side is connected to the other, so two
// connect calls are needed, and two disconnect calls before the objects go.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
    static constexpr Uid iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
    NODLET_VST3_INTERFACE(IConnectionPoint)
};

// Lets the host turn a MIDI controller into a parameter change. Pitch bend on the first channel is
// asked for as channel 0, controller 129; a result other than success means no parameter is
// assigned.
class IMidiMapping : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;
    static constexpr Uid iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
    NODLET_VST3_INTERFACE(IMidiMapping)
};

// Units form a tree through their parent ids, and program lists hang off units. A list is
// enumerated by index, but its programs are addressed by list id: getProgramListInfo(0) gives the
// id and programCount, and getProgramName then takes that id with 0 to programCount - 1.
class IUnitInfo : public FUnknown {
public:
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(int32 type, int32 dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
    static constexpr Uid iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
    NODLET_VST3_INTERFACE(IUnitInfo)
};

// Implemented by the host. A user gesture in the editor is beginEdit, any number of performEdit
// calls, then endEdit, all with the same id, so the host can tell where one gesture stops.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    // flags is a set of RestartFlags bits: 12 is kParamValuesChanged (4) plus kLatencyChanged (8),
    // so test bits rather than compare for equality.
    virtual tresult restartComponent(int32 flags) = 0;
    static constexpr Uid iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
    NODLET_VST3_INTERFACE(IComponentHandler)
};

// Derives from FUnknown, not from IComponentHandler, so a plug-in reaches it by queryInterface on
// the handler; a cast would use the wrong table. startGroupEdit and finishGroupEdit pair up.
class IComponentHandler2 : public FUnknown {
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;
    static constexpr Uid iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
    NODLET_VST3_INTERFACE(IComponentHandler2)
};

// paramID is a pointer because it is optional: null asks for a menu that belongs to no parameter.
class IComponentHandler3 : public FUnknown {
public:
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
    static constexpr Uid iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};
    NODLET_VST3_INTERFACE(IComponentHandler3)
};

// The plug-in's reports to the host about units, the counterpart of the host's calls on IUnitInfo.
class IUnitHandler : public FUnknown {
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
    static constexpr Uid iid{0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56};
    NODLET_VST3_INTERFACE(IUnitHandler)
};

// The editor window. The frame is set before attached, so the view can already ask it for a run
// loop or a resize while opening; removed ends what attached began and comes before the parent
// window is destroyed.
class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16_t key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16_t key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The rectangle is in and out: the view may change it to the nearest size it accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr Uid iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
    NODLET_VST3_INTERFACE(IPlugView)
};

// Carries a resize wished by the plug-in: the view calls resizeView, the host resizes its window
// and answers with onSize on that view.
class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr Uid iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
    NODLET_VST3_INTERFACE(IPlugFrame)
};

// The view's platform type on Linux: the parent given to attached is the
// X11 window id (as a pointer-sized integer).
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// The Linux run loop a view asks its frame for (queryInterface on the
// IPlugFrame): descriptor handlers and timers the host serves from its GUI
// loop.
using FileDescriptor = int;
using TimerInterval = uint64;

// Called back by the run loop when the registered descriptor is ready.
class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;
    static constexpr Uid iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
    NODLET_VST3_INTERFACE(IEventHandler)
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
    static constexpr Uid iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
    NODLET_VST3_INTERFACE(ITimerHandler)
};

// Unregistering names the handler alone, so the host must find the registration by that pointer. A
// handler has to stay alive until it is unregistered, or the loop would call a destroyed object.
class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr Uid iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
    NODLET_VST3_INTERFACE(IRunLoop)
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    // Plug-ins use this to get host-made objects such as IMessage; the caller receives a
    // reference.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
    static constexpr Uid iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
    NODLET_VST3_INTERFACE(IHostApplication)
};

// Typed values under string keys, the payload of an IMessage.
class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size is in bytes, not characters: a buffer of 128 two-byte characters is passed as 256.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Hands out a pointer instead of filling a buffer, so the bytes remain the list's and the
    // caller must not free them.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
    static constexpr Uid iid{0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4};
    NODLET_VST3_INTERFACE(IAttributeList)
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
    static constexpr Uid iid{0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613};
    NODLET_VST3_INTERFACE(IMessage)
};

// The changes of one parameter within one block. Offsets count samples from the block's start and
// should rise from point to point.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr Uid iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
    NODLET_VST3_INTERFACE(IParamValueQueue)
};

// One queue per changed parameter. The index runs over the queues present in this block and is not
// the parameter's index in the controller; getParameterId tells which parameter a queue belongs
// to.
class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr Uid iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
    NODLET_VST3_INTERFACE(IParameterChanges)
};

// Events of one block. getEvent fills the caller's record, while text and data inside it are still
// reached through pointers.
class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
    static constexpr Uid iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
    NODLET_VST3_INTERFACE(IEventList)
};

#undef NODLET_VST3_INTERFACE

// The bundle's exported functions.
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using BundleEntryProc = bool (*)(void* bundleRef);
using GetPluginFactoryProc = IPluginFactory* (*)();
// These names are looked up at run time, so a misspelling would show up as an absent function and
// not as a link error.
constexpr const char* kModuleEntryName = "ModuleEntry";
constexpr const char* kBundleEntryName = "bundleEntry";
constexpr const char* kGetPluginFactoryName = "GetPluginFactory";

} // namespace tarvik::vst3
