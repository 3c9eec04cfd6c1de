/*
 * NodletSDK.h: the C interface between Nodlet and module bundles.
 *
 * A bundle is a folder "<Name>.bundle" holding "Contents/Info.plist" and
 * "Contents/x86_64-linux/<Name>.so". It exports four C functions:
 *
 *   int64_t getNumNodlets(void);
 *   int32_t fillNodletInfo(uint32_t index, char* info);   0 = success
 *   NodletSDKInstance* newInstance(const char* typeId, NodletSDKHostRecord* host);
 *   void deleteInstance(NodletSDKInstance* instance);
 *
 * Nodlet lists the types of the bundles in "<base folder>/plugins" (at any
 * depth), creates an instance when a type is added to a patch, and then
 * talks to it through the instance's dispatcher and process function; the
 * instance answers back through the host callback of its host record.
 *
 * Plain C99 with nothing but the standard headers. Every record keeps the
 * byte layout checked by the assertions at the end (x86-64 Linux:
 * little-endian, natural alignment, 8-byte pointers); a build for a target
 * with other layout rules stops there.
 *
 * Threads: setup, DSP changes, opcodes 15 to 18 and 20 come from the main
 * thread; the process function runs on a processing thread; opcode 14 comes
 * from whichever thread changed the parameter (the main thread, the OSC
 * receive thread); opcodes 10 and 11 also from the thread that sends host
 * callback 8. The host takes no lock around any call: a bundle protects what
 * opcode 14, its idle tick and its process function share.
 */
#ifndef NODLET_SDK_H
#define NODLET_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define NODLET_SDK_EXPORT __attribute__((visibility("default")))
#else
#define NODLET_SDK_EXPORT
#endif

/* Sizes of the fixed text fields and buffers. */
#define NODLET_SDK_INFO_SIZE 1536
#define NODLET_SDK_INFO_FIELD 512          /* type id, display name, palette path */
#define NODLET_SDK_NAME_SIZE 128           /* pin names, choice texts, parameter names, units */
#define NODLET_SDK_MAX_MIDI_EVENTS 512     /* events per MIDI pin and block */
#define NODLET_SDK_MEDIA_CHANNELS 32       /* channel pointers of a media file */
/* Values of text parameters never exceed this many bytes; host callback 1
 * writes at most NODLET_SDK_TEXT_BUFFER bytes (the text and its NUL). */
#define NODLET_SDK_TEXT_MAX 1023
#define NODLET_SDK_TEXT_BUFFER 1024

/* Dispatcher opcodes (host to bundle). */
enum {
    NODLET_SDK_ACCEPT = 0,          /* p1: int32* preset to 1 (null after a DSP change) */
    NODLET_SDK_SET_DSP_INFO = 1,    /* p1: NodletSDKDSPInfo* */
    NODLET_SDK_AUDIO_INPUTS = 2,    /* p2: int64* count slot, opcodes 2 to 9 */
    NODLET_SDK_AUDIO_OUTPUTS = 3,
    NODLET_SDK_MIDI_INPUTS = 4,
    NODLET_SDK_MIDI_OUTPUTS = 5,
    NODLET_SDK_FREQUENCY_INPUTS = 6,
    NODLET_SDK_FREQUENCY_OUTPUTS = 7,
    NODLET_SDK_MAGNITUDE_INPUTS = 8,
    NODLET_SDK_MAGNITUDE_OUTPUTS = 9,
    NODLET_SDK_INPUT_NAMES = 10,    /* p1: n x 128 bytes, p2: int64* n (may be lowered) */
    NODLET_SDK_OUTPUT_NAMES = 11,
    NODLET_SDK_PARAMETERS = 12,     /* first p1 null: count; then p1: NodletSDKParamInfo[count] */
    NODLET_SDK_CAN_DO = 13,         /* p1: int32* answer preset to 0, p2: int64* capability */
    NODLET_SDK_PARAMETER_CHANGED = 14, /* p2: int64* parameter id */
    NODLET_SDK_START = 15,
    NODLET_SDK_STOP = 16,
    NODLET_SDK_SET_STATE = 17,      /* p1: the bytes, p2: int64* count */
    NODLET_SDK_GET_STATE = 18,      /* p1: void** preset to null, p2: int64* count preset to 0 */
    NODLET_SDK_CHOICES = 19,        /* p1: count x 128 bytes, p2: int64* parameter id */
    NODLET_SDK_IDLE = 20,
    NODLET_SDK_COLUMNS = 21         /* p2: int64* preset to 1 */
};

/* Capability codes of NODLET_SDK_CAN_DO. */
enum {
    NODLET_SDK_CAN_SYNC_SOURCE = 2,   /* the module is a transport source */
    NODLET_SDK_CAN_SYNC_LISTENER = 4  /* the module follows a transport source */
};

/* Host callback opcodes (bundle to host). */
enum {
    NODLET_SDK_HOST_GET_DOUBLE = 0,   /* ptr: double* */
    NODLET_SDK_HOST_GET_TEXT = 1,     /* ptr: char[NODLET_SDK_TEXT_BUFFER] */
    NODLET_SDK_HOST_GET_INT = 2,      /* ptr: int32* */
    NODLET_SDK_HOST_SET_DOUBLE = 3,   /* ptr: const double*; no opcode 14 for it */
    NODLET_SDK_HOST_SET_TEXT = 4,     /* ptr: const char*, cut to NODLET_SDK_TEXT_MAX bytes */
    NODLET_SDK_HOST_SET_INT = 5,      /* ptr: const int32* */
    NODLET_SDK_HOST_SET_ENABLED = 6,  /* ptr: const int32*, 1 enables the control */
    NODLET_SDK_HOST_MEDIA_FILE = 7,   /* ptr: NodletSDKMediaFileInfo* with its name filled */
    NODLET_SDK_HOST_PIN_NAMES = 8,    /* ask again for the pin names */
    NODLET_SDK_HOST_RENAME = 9,       /* ptr: const char* new instance name */
    NODLET_SDK_HOST_USER_RANGE = 10   /* ptr: const double[2] minimum, maximum; sends opcode 14 */
};

/* Parameter kinds, GUI controls and scaling curves of NodletSDKParamInfo. */
enum {
    NODLET_SDK_KIND_NUMBER = 0,
    NODLET_SDK_KIND_TEXT = 1,
    NODLET_SDK_KIND_TOGGLE = 2,
    NODLET_SDK_KIND_CHOICE = 3,
    NODLET_SDK_KIND_MEDIA_FILE = 4
};
enum {
    NODLET_SDK_CONTROL_NONE = 0,
    NODLET_SDK_CONTROL_SLIDER = 1,
    NODLET_SDK_CONTROL_CHECKBOX = 2,
    NODLET_SDK_CONTROL_CHOICE = 3,
    NODLET_SDK_CONTROL_TEXT_BOX = 4,
    NODLET_SDK_CONTROL_TEXT_AREA = 5,
    NODLET_SDK_CONTROL_BUTTON = 6,
    NODLET_SDK_CONTROL_MEDIA_POOL_SHORTCUT = 7,
    NODLET_SDK_CONTROL_LABEL = 8,
    NODLET_SDK_CONTROL_LED = 9
};
enum {
    NODLET_SDK_CURVE_LINEAR = 0,
    NODLET_SDK_CURVE_SQUARE = 1,
    NODLET_SDK_CURVE_CUBE = 2,
    NODLET_SDK_CURVE_DECIBEL = 3   /* as cube, shown in decibels */
};

typedef struct NodletSDKHostRecord NodletSDKHostRecord;
typedef struct NodletSDKInstance NodletSDKInstance;

typedef int64_t (*NodletSDKHostCallback)(NodletSDKHostRecord* host, int32_t opcode, int64_t parameterId, void* ptr);

/* Owned by the host for the whole life of the instance; pass its address
 * as the callback's first argument and leave "host" alone. */
struct NodletSDKHostRecord {
    NodletSDKHostCallback callback;
    void* host;
};

typedef struct NodletSDKMIDIEvent {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t data3;
    int32_t offset; /* sample offset within the block */
    float cents;
} NodletSDKMIDIEvent;

/* One per MIDI pin. Inputs are refilled before every process call; the
 * bundle writes every output's count in every call (0 without events).
 * The host sorts output events by offset, keeping the order of equals. */
typedef struct NodletSDKMIDIBuffer {
    uint64_t count; /* 0 to NODLET_SDK_MAX_MIDI_EVENTS */
    NodletSDKMIDIEvent events[NODLET_SDK_MAX_MIDI_EVENTS];
} NodletSDKMIDIBuffer;

typedef struct NodletSDKSyncInfo {
    double samplePosition;
    double sampleRate;
    double systemTimeNanos;
    double ppqPosition;
    double tempo;
    double barStart;
    double loopStart;
    double loopEnd;
    int64_t numerator;
    int64_t denominator;
    int64_t samplesToNextClock;
    int64_t samplesToNextBar;
    uint8_t playing;
    uint8_t looping;
    uint8_t changed;
    uint8_t unused[5];
} NodletSDKSyncInfo;

typedef void (*NodletSDKProcess)(NodletSDKInstance* instance, float** audioIn, float** audioOut,
                                 NodletSDKMIDIBuffer* midiIn, NodletSDKMIDIBuffer* midiOut, float*** frequencyIn,
                                 float*** frequencyOut, float*** magnitudeIn, float*** magnitudeOut,
                                 const NodletSDKSyncInfo* syncIn, NodletSDKSyncInfo* syncOut);
typedef int64_t (*NodletSDKDispatcher)(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2);

/* Owned by the bundle from newInstance until deleteInstance. */
struct NodletSDKInstance {
    void* user; /* the bundle's; the host never reads it */
    NodletSDKDispatcher dispatcher;
    NodletSDKProcess process;
};

typedef struct NodletSDKDSPInfo {
    double sampleRate;
    int64_t intSampleRate;
    double samplePeriod;
    int64_t blockSize;
    double blockDuration;
    double invBlockSize;
    double nyquist;
    int64_t samplesIn6ms;
    int64_t fftSize;
    int64_t fftBins;         /* floats per spectral frame */
    int64_t fftOverlap;
    int64_t framesPerBlock;  /* spectral frames per block, at least 1 */
    uint8_t hasMMX;
    uint8_t hasSSE;
    uint8_t hasSSE2;
    uint8_t hasSSE3;
    uint8_t reserved;
    uint8_t unused[3];
} NodletSDKDSPInfo;

typedef struct NodletSDKNumberInfo {
    double defaultValue;
    char unit[NODLET_SDK_NAME_SIZE];
    int32_t decimals;
    int32_t unused;
    double minimum;
    double maximum;
    int32_t curve;
} NodletSDKNumberInfo;

typedef struct NodletSDKToggleInfo {
    int32_t defaultOn;       /* 1 = on */
    int32_t fullValueSwitch; /* 1 = a normalised value switches on only above 0.9999 */
} NodletSDKToggleInfo;

typedef struct NodletSDKChoiceInfo {
    int32_t defaultIndex;
    int32_t count;
} NodletSDKChoiceInfo;

typedef struct NodletSDKParamInfo {
    int64_t id;   /* 0 or more, unique */
    char name[NODLET_SDK_NAME_SIZE];
    int32_t kind;
    int32_t control;
    int32_t visible;       /* 1 = listed in panels (numbers and toggles) */
    int32_t marksModified; /* 1 = a change marks the patch modified */
    union {
        NodletSDKNumberInfo number;
        char defaultText[NODLET_SDK_TEXT_BUFFER];
        NodletSDKToggleInfo toggle;
        NodletSDKChoiceInfo choice;
    } u;
} NodletSDKParamInfo;

typedef struct NodletSDKMediaFileInfo {
    char name[NODLET_SDK_NAME_SIZE];  /* filled by the bundle: the media pool's name */
    char path[NODLET_SDK_TEXT_BUFFER]; /* filled by the host; empty: no such audio file */
    int32_t channels;
    int32_t sampleBytes; /* 8: the channels hold doubles, 4: floats */
    int64_t frames;
    int64_t sampleRate;
    /* The first 32 channels' samples: doubles in Nodlet64, floats in Nodlet32.
     * Valid until the same parameter asks for another name or the module goes. */
    void* channelData[NODLET_SDK_MEDIA_CHANNELS];
} NodletSDKMediaFileInfo;

typedef int64_t (*NodletSDKGetNumNodlets)(void);
typedef int32_t (*NodletSDKFillNodletInfo)(uint32_t index, char* info);
typedef NodletSDKInstance* (*NodletSDKNewInstance)(const char* typeId, NodletSDKHostRecord* host);
typedef void (*NodletSDKDeleteInstance)(NodletSDKInstance* instance);

#if defined(__cplusplus)
#define NODLET_SDK_ASSERT(condition, what) static_assert(condition, what)
#else
#define NODLET_SDK_ASSERT(condition, what) _Static_assert(condition, what)
#endif

NODLET_SDK_ASSERT(sizeof(void*) == 8, "pointers are 8 bytes");
NODLET_SDK_ASSERT(sizeof(NodletSDKHostRecord) == 16, "host record");
NODLET_SDK_ASSERT(offsetof(NodletSDKHostRecord, callback) == 0, "host record");
NODLET_SDK_ASSERT(offsetof(NodletSDKHostRecord, host) == 8, "host record");
NODLET_SDK_ASSERT(sizeof(NodletSDKInstance) == 24, "instance");
NODLET_SDK_ASSERT(offsetof(NodletSDKInstance, user) == 0, "instance");
NODLET_SDK_ASSERT(offsetof(NodletSDKInstance, dispatcher) == 8, "instance");
NODLET_SDK_ASSERT(offsetof(NodletSDKInstance, process) == 16, "instance");

NODLET_SDK_ASSERT(sizeof(NodletSDKDSPInfo) == 104, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, sampleRate) == 0, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, intSampleRate) == 8, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, samplePeriod) == 16, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, blockSize) == 24, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, blockDuration) == 32, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, invBlockSize) == 40, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, nyquist) == 48, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, samplesIn6ms) == 56, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, fftSize) == 64, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, fftBins) == 72, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, fftOverlap) == 80, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, framesPerBlock) == 88, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, hasMMX) == 96, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, hasSSE) == 97, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, hasSSE2) == 98, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, hasSSE3) == 99, "DSP info");
NODLET_SDK_ASSERT(offsetof(NodletSDKDSPInfo, reserved) == 100, "DSP info");

NODLET_SDK_ASSERT(sizeof(NodletSDKParamInfo) == 1176, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, id) == 0, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, name) == 8, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, kind) == 136, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, control) == 140, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, visible) == 144, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, marksModified) == 148, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u) == 152, "parameter info");
NODLET_SDK_ASSERT(sizeof(((NodletSDKParamInfo*)0)->u) == 1024, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.defaultValue) == 152, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.unit) == 160, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.decimals) == 288, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.minimum) == 296, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.maximum) == 304, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.number.curve) == 312, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.defaultText) == 152, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.toggle.defaultOn) == 152, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.toggle.fullValueSwitch) == 156, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.choice.defaultIndex) == 152, "parameter info");
NODLET_SDK_ASSERT(offsetof(NodletSDKParamInfo, u.choice.count) == 156, "parameter info");

NODLET_SDK_ASSERT(sizeof(NodletSDKMIDIEvent) == 12, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, status) == 0, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, data1) == 1, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, data2) == 2, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, data3) == 3, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, offset) == 4, "MIDI event");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIEvent, cents) == 8, "MIDI event");
NODLET_SDK_ASSERT(sizeof(NodletSDKMIDIBuffer) == 6152, "MIDI buffer");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIBuffer, count) == 0, "MIDI buffer");
NODLET_SDK_ASSERT(offsetof(NodletSDKMIDIBuffer, events) == 8, "MIDI buffer");

NODLET_SDK_ASSERT(sizeof(NodletSDKSyncInfo) == 104, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, samplePosition) == 0, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, sampleRate) == 8, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, systemTimeNanos) == 16, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, ppqPosition) == 24, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, tempo) == 32, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, barStart) == 40, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, loopStart) == 48, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, loopEnd) == 56, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, numerator) == 64, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, denominator) == 72, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, samplesToNextClock) == 80, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, samplesToNextBar) == 88, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, playing) == 96, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, looping) == 97, "sync info");
NODLET_SDK_ASSERT(offsetof(NodletSDKSyncInfo, changed) == 98, "sync info");

NODLET_SDK_ASSERT(sizeof(NodletSDKMediaFileInfo) == 1432, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, name) == 0, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, path) == 128, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, channels) == 1152, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, sampleBytes) == 1156, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, frames) == 1160, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, sampleRate) == 1168, "media file info");
NODLET_SDK_ASSERT(offsetof(NodletSDKMediaFileInfo, channelData) == 1176, "media file info");

NODLET_SDK_ASSERT(NODLET_SDK_INFO_SIZE == 3 * NODLET_SDK_INFO_FIELD, "info buffer");

#ifdef __cplusplus
}
#endif

#endif
