#pragma once
#include <cstddef>
#include <cstdint>

// The unit layer's records and the C interface between the host and a unit's
// code. A unit is a bundle "<Name>.component/" whose "Contents/Info.plist"
// lists its components under "AudioComponents" (dictionaries with "type",
// "subtype", "manufacturer" as four characters, "name" as "Maker: Unit",
// "version" and "factoryFunction") and whose "Contents/x86_64-linux/*.so"
// exports each component's factory function (PAUFactoryProc).
//
// Records follow the published binary layout (sizes checked below), so
// units built by others against the same layout load as well as ours.
// Plain data; any thread.
namespace tarvik::au {

constexpr uint32_t fourCC(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

// Component types.
constexpr uint32_t kTypeEffect = fourCC("aufx");
constexpr uint32_t kTypeMusicDevice = fourCC("aumu");
constexpr uint32_t kTypeMusicEffect = fourCC("aumf");
constexpr uint32_t kTypePanner = fourCC("aupn");
constexpr uint32_t kTypeGenerator = fourCC("augn");
constexpr uint32_t kTypeMIDIProcessor = fourCC("aumi");

// Scopes.
constexpr uint32_t kScopeGlobal = 0;
constexpr uint32_t kScopeInput = 1;
constexpr uint32_t kScopeOutput = 2;
constexpr uint32_t kScopeGroup = 3;
constexpr uint32_t kScopePart = 4;

// Property ids.
enum Property : uint32_t {
    kPropertyClassInfo = 0,
    kPropertyMakeConnection = 1,
    kPropertySampleRate = 2,
    kPropertyParameterList = 3,
    kPropertyParameterInfo = 4,
    kPropertyStreamFormat = 8,
    kPropertyElementCount = 11,
    kPropertyLatency = 12,
    kPropertySupportedNumChannels = 13,
    kPropertyMaximumFramesPerSlice = 14,
    kPropertyParameterValueStrings = 16,
    kPropertyTailTime = 20,
    kPropertySetRenderCallback = 23,
    kPropertyFactoryPresets = 24,
    kPropertyContextName = 25,
    kPropertyHostCallbacks = 27,
    kPropertyCurrentPreset = 28,
    kPropertyParameterClumpName = 35,
    kPropertyPresentPreset = 36,
    kPropertyOfflineRender = 37,
    kPropertyParameterStringFromValue = 33,
    kPropertyAUHostIdentifier = 46,
    kPropertyMIDIOutputCallbackInfo = 47,
    kPropertyMIDIOutputCallback = 48,
    // The unit's own view as an X11 child window (PAUX11View, global scope,
    // element 0): its property information tells that the unit has one.
    kPropertyX11View = 4100,
};

// Results.
constexpr int32_t kNoErr = 0;
constexpr int32_t kErrParam = -50;
constexpr int32_t kErrInvalidProperty = -10879;
constexpr int32_t kErrInvalidParameter = -10878;
constexpr int32_t kErrInvalidElement = -10877;
constexpr int32_t kErrNoConnection = -10876;
constexpr int32_t kErrFailedInitialization = -10875;
constexpr int32_t kErrFormatNotSupported = -10868;
constexpr int32_t kErrCannotDoInCurrentContext = -10863;
constexpr int32_t kErrInitialized = -10849;
constexpr int32_t kErrInvalidPropertyValue = -10851;
constexpr int32_t kErrPropertyNotWritable = -10865;
constexpr int32_t kErrUnauthorized = -10847;
constexpr int32_t kErrComponentNotFound = -2005;

// Parameter-information flags and unit codes.
constexpr uint32_t kParameterFlagCFNameRelease = 1u << 4;
constexpr uint32_t kParameterFlagHasClump = 1u << 20;
constexpr uint32_t kParameterFlagValuesHaveStrings = 1u << 21;
constexpr uint32_t kParameterFlagHasCFNameString = 1u << 27;
enum ParameterUnit : uint32_t {
    kUnitGeneric = 0,
    kUnitIndexed = 1,
    kUnitBoolean = 2,
    kUnitDecibels = 13,
};

constexpr uint32_t kAnyParameter = 0xFFFFFFFFu;
constexpr uint32_t kRenderOutputIsSilence = 16;
constexpr uint32_t kTimeStampSampleTimeValid = 1;
constexpr uint32_t kFormatLinearPCM = fourCC("lpcm");
constexpr uint32_t kFormatFlagsFloatPackedNonInterleaved = 41;

struct PAUComponentDesc {
    uint32_t type = 0;
    uint32_t subType = 0;
    uint32_t manufacturer = 0;
    uint32_t flags = 0;
    uint32_t flagsMask = 0;
};
static_assert(sizeof(PAUComponentDesc) == 20);

struct PAUStreamFormat {
    double sampleRate = 0.0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(PAUStreamFormat) == 40);
static_assert(offsetof(PAUStreamFormat, channelsPerFrame) == 28);

struct PAUChannelInfo {
    int16_t inChannels = 0;
    int16_t outChannels = 0;
};
static_assert(sizeof(PAUChannelInfo) == 4);

struct PAUBuffer {
    uint32_t numberChannels = 0;
    uint32_t dataByteSize = 0;
    void* data = nullptr;
};
static_assert(sizeof(PAUBuffer) == 16);

struct PAUBufferList {
    uint32_t numberBuffers = 0;
    PAUBuffer buffers[1];
};
static_assert(offsetof(PAUBufferList, buffers) == 8);

// Bytes of a buffer list with n buffers.
constexpr size_t bufferListBytes(uint32_t n)
{
    return offsetof(PAUBufferList, buffers) + sizeof(PAUBuffer) * (n == 0 ? 1 : n);
}

struct PAUTimeStamp {
    double sampleTime = 0.0;
    uint64_t hostTime = 0;
    double rateScalar = 0.0;
    uint64_t wordClockTime = 0;
    uint8_t smpteTime[24] = {};
    uint32_t flags = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(PAUTimeStamp) == 64);

// A preset: its number and its name (owned by whoever filled the record;
// the reader copies it at once).
struct PAUPreset {
    int32_t presetNumber = 0;
    const char* presetName = nullptr;
};
static_assert(sizeof(PAUPreset) == 16);

struct PAUParameterInfo {
    char name[52] = {};
    const char* unitName = nullptr;
    uint32_t clumpID = 0;
    const char* cfNameString = nullptr;  // UTF-8 with kParameterFlagHasCFNameString
    uint32_t unit = 0;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    uint32_t flags = 0;
};
static_assert(sizeof(PAUParameterInfo) == 104);

// The query record of kPropertyParameterClumpName (inID is the clump id)
// and kPropertyParameterStringFromValue (inID is the parameter id; without
// hasValue the unit uses the current value). The unit writes the text.
struct PAUTextQuery {
    uint32_t inID = 0;
    int32_t desiredLength = -1;
    float value = 0.0f;
    uint8_t hasValue = 0;
    char text[1024] = {};
};

// kPropertyX11View: set with a parent window to open the view in it (the
// unit makes the child on its own display connection), with 0 to close it;
// get gives the parent and the view's current size.
struct PAUX11View {
    uint64_t parentWindow = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
static_assert(sizeof(PAUX11View) == 16);

using PAURenderProc = int32_t (*)(void* refCon, uint32_t* actionFlags, const PAUTimeStamp* timeStamp,
                                  uint32_t bus, uint32_t frames, PAUBufferList* data);
struct PAURenderCallback {
    PAURenderProc inputProc = nullptr;
    void* inputProcRefCon = nullptr;
};
static_assert(sizeof(PAURenderCallback) == 16);

#pragma pack(push, 4)
struct PAUMIDIPacket {
    uint64_t timeStamp = 0;
    uint16_t length = 0;
    uint8_t data[256] = {};
};
struct PAUMIDIPacketList {
    uint32_t numPackets = 0;
    PAUMIDIPacket packet[1];
};
#pragma pack(pop)
static_assert(offsetof(PAUMIDIPacket, data) == 10);
static_assert(offsetof(PAUMIDIPacketList, packet) == 4);

// The packet after p in a list (packets lie one after the other, 4-aligned).
inline const PAUMIDIPacket* nextPacket(const PAUMIDIPacket* p)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(p->data) + p->length;
    return reinterpret_cast<const PAUMIDIPacket*>((end + 3) & ~uintptr_t(3));
}

using PAUMIDIOutputProc = int32_t (*)(void* userData, const PAUTimeStamp* timeStamp, uint32_t midiOutNum,
                                      const PAUMIDIPacketList* packets);
struct PAUMIDIOutputCallback {
    PAUMIDIOutputProc midiOutputCallback = nullptr;
    void* userData = nullptr;
};
static_assert(sizeof(PAUMIDIOutputCallback) == 16);

using PAUBeatAndTempoProc = int32_t (*)(void* userData, double* currentBeat, double* currentTempo);
using PAUMusicalTimeLocationProc = int32_t (*)(void* userData, uint32_t* deltaSampleOffsetToNextBeat,
                                                float* timeSigNumerator, uint32_t* timeSigDenominator,
                                                double* currentMeasureDownBeat);
using PAUTransportStateProc = int32_t (*)(void* userData, uint8_t* isPlaying, uint8_t* transportStateChanged,
                                           double* currentSampleInTimeLine, uint8_t* isCycling,
                                           double* cycleStartBeat, double* cycleEndBeat);
struct PAUHostCallbacks {
    void* hostUserData = nullptr;
    PAUBeatAndTempoProc beatAndTempoProc = nullptr;
    PAUMusicalTimeLocationProc musicalTimeLocationProc = nullptr;
    PAUTransportStateProc transportStateProc = nullptr;
    void* transportStateProc2 = nullptr;
};
static_assert(sizeof(PAUHostCallbacks) == 40);

struct PAUHostIdentifier {
    const char* hostName = nullptr;
    uint8_t hostVersion[4] = {};
};
static_assert(sizeof(PAUHostIdentifier) == 16);

// What a unit calls back: its own property and parameter changes (the
// layer delivers them to the listeners on the GUI thread).
struct PAUHostProcs {
    void* host = nullptr;
    void (*propertyChanged)(void* host, uint32_t property, uint32_t scope, uint32_t element) = nullptr;
    void (*parameterChanged)(void* host, uint32_t id, uint32_t scope, uint32_t element, float value) = nullptr;
};

// The unit's entry points; self is handed back on every call. A get with
// data null answers only the size; properties holding texts answer them as
// UTF-8 strings one after the other, each ended by a zero; the class info
// is the text of an XML property list.
struct PAUUnitProcs {
    void* self = nullptr;
    int32_t (*getPropertyInfo)(void* self, uint32_t id, uint32_t scope, uint32_t element, uint32_t* size,
                               uint8_t* writable) = nullptr;
    int32_t (*getProperty)(void* self, uint32_t id, uint32_t scope, uint32_t element, void* data,
                           uint32_t* size) = nullptr;
    int32_t (*setProperty)(void* self, uint32_t id, uint32_t scope, uint32_t element, const void* data,
                           uint32_t size) = nullptr;
    int32_t (*initialize)(void* self) = nullptr;
    int32_t (*uninitialize)(void* self) = nullptr;
    int32_t (*reset)(void* self, uint32_t scope, uint32_t element) = nullptr;
    int32_t (*render)(void* self, uint32_t* actionFlags, const PAUTimeStamp* timeStamp, uint32_t bus,
                      uint32_t frames, PAUBufferList* data) = nullptr;
    int32_t (*midiEvent)(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset) = nullptr;
    int32_t (*getParameter)(void* self, uint32_t id, uint32_t scope, uint32_t element, float* value) = nullptr;
    int32_t (*setParameter)(void* self, uint32_t id, uint32_t scope, uint32_t element, float value,
                            uint32_t offset) = nullptr;
    void (*dispose)(void* self) = nullptr;
};

// A component's factory: a new unit for the description, or null.
using PAUFactoryProc = const PAUUnitProcs* (*)(const PAUComponentDesc* desc, const PAUHostProcs* host);

} // namespace tarvik::au
