/*
 * Declares the records, function types and numbers that host and plug-in must agree on byte for
 * byte. A plug-in's entry function receives the host callback and returns an AEffect; from then on
 * the host calls through the function pointers in that record, and the plug-in calls back through
 * the callback, each naming its request by an opcode. The opcode enums also give the sizes of the
 * name tables behind the two lookup functions. Static assertions stop the build when a field
 * offset, an opcode count or a key number drifts.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// The binary interface of a VST 2.x plug-in as this host speaks it: the
// effect record, the entry point, the host callback and the opcodes, in the
// published layout and numbering so that plug-ins built by others load.
// Plain records only; nothing here allocates or calls anything.
//
// Threads: records are shared with the plug-in; who may touch them when is
// said by the host module that owns them.
namespace tarvik::vst2 {

// Declared ahead because the function types below take a pointer to the record, while the record
// itself holds pointers of those types.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);
// "VSTPluginMain" (or the older "main"): makes one effect, or answers null.
using EntryProc = AEffect* (*)(HostCallback host);

// Packs four characters into one number, the first in the highest byte. Each goes through uint8_t
// first, so a character above 127 cannot spread its sign bit over the other bytes, and the shifts
// are done unsigned so that they cannot overflow a signed integer.
constexpr int32_t fourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// 'V', 's', 't', 'P' are 0x56, 0x73, 0x74 and 0x50, which gives 0x56737450.
constexpr int32_t kEffectMagic = fourCC('V', 's', 't', 'P');

// The plug-in creates this record and both sides read it in memory, so the order and width of the
// fields are fixed. The compiler adds 4 bytes of padding after magic and after flags to align the
// pointers that follow; the assertions at the end of the file check the result.
struct AEffect {
    // Equals kEffectMagic in a real effect; compare it before relying on the other fields.
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // accumulating; only without effFlagsCanReplacing
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;  // the host's: its module
    intptr_t resvd2;
    // The plug-in's latency in samples.
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    // Meant for use only when effFlagsCanDoubleReplacing is set.
    ProcessDoubleProc processDoubleReplacing;
    // Reserve that brings the record to its full size: it starts at 136, and 136 + 56 = 192.
    char future[56];
};

// Single bits that combine in AEffect::flags, so test each with a mask. A synth with an editor
// that replaces its output has 1 + 16 + 256 = 273.
enum EffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    // The plug-in saves its state as an opaque block through effGetChunk and effSetChunk, not as
    // single parameter values.
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes, 0 to 79 in their published order.
enum EffectOpcode : int32_t {
    // Just the first value is written out; the rest count up from it. A name inserted or removed
    // in the middle would renumber all that follow, and plug-ins would then take one request for
    // another.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
    kEffectOpcodeCount
};
// Catches a lost or added opcode, but not two that changed places.
static_assert(kEffectOpcodeCount == 80);

// Host callback opcodes, 0 to 49 in their published order (5 has no name).
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    // Keeps number 5 occupied so that audioMasterWantMidi stays 6.
    audioMasterUnnamed5,
    audioMasterWantMidi,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement,
    // One past the last opcode; it sizes the host name table and bounds its lookup.
    kHostOpcodeCount
};
static_assert(kHostOpcodeCount == 50);

// The two values for effSetProcessPrecision: 32-bit or 64-bit samples.
constexpr intptr_t kVstProcessPrecision32 = 0;
constexpr intptr_t kVstProcessPrecision64 = 1;
// Answers to audioMasterGetCurrentProcessLevel: the call comes from the realtime audio thread, or
// from offline rendering.
constexpr int32_t kVstProcessLevelRealtime = 2;
constexpr int32_t kVstProcessLevelOffline = 4;
constexpr int32_t kVstLangEnglish = 1;

// Published text sizes (terminating zero included).
constexpr size_t kVstMaxProgNameLen = 24;
// With the terminating zero counted, this leaves 7 characters of text.
constexpr size_t kVstMaxParamStrLen = 8;
constexpr size_t kVstMaxVendorStrLen = 64;
constexpr size_t kVstMaxProductStrLen = 64;

// The editor's virtual keys (value of effEditKeyDown and effEditKeyUp) and
// its modifier bits (opt), by their published numbers.
enum VirtualKey : int32_t {
    // Counting starts at 1, so 0 is none of these keys; the others follow by position.
    VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE, VKEY_NEXT, VKEY_END,
    VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_PAGEUP, VKEY_PAGEDOWN, VKEY_SELECT, VKEY_PRINT,
    VKEY_ENTER, VKEY_SNAPSHOT, VKEY_INSERT, VKEY_DELETE, VKEY_HELP, VKEY_NUMPAD0, VKEY_NUMPAD1, VKEY_NUMPAD2,
    VKEY_NUMPAD3, VKEY_NUMPAD4, VKEY_NUMPAD5, VKEY_NUMPAD6, VKEY_NUMPAD7, VKEY_NUMPAD8, VKEY_NUMPAD9,
    VKEY_MULTIPLY, VKEY_ADD, VKEY_SEPARATOR, VKEY_SUBTRACT, VKEY_DECIMAL, VKEY_DIVIDE, VKEY_F1, VKEY_F2, VKEY_F3,
    VKEY_F4, VKEY_F5, VKEY_F6, VKEY_F7, VKEY_F8, VKEY_F9, VKEY_F10, VKEY_F11, VKEY_F12, VKEY_NUMLOCK,
    VKEY_SCROLL, VKEY_SHIFT, VKEY_CONTROL, VKEY_ALT, VKEY_EQUALS,
};
// Three anchors along the list: a name lost before VKEY_NUMPAD0 would make it 23 and stop the
// build. Names swapped between two anchors would go unnoticed.
static_assert(VKEY_EQUALS == 57 && VKEY_NUMPAD0 == 24 && VKEY_F1 == 40);

// Bits that add up: shift with control is 1 + 8 = 9.
enum KeyModifier : int32_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

// The published names of both opcode sets, for log lines; "" outside.
const char* effectOpcodeName(int32_t opcode);
const char* hostOpcodeName(int32_t opcode);

// The offsets below assume 8-byte pointers, so a 32-bit build stops here with a readable message.
static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
// flags ends at 60, and the pointer-sized field needs a multiple of 8, hence 64.
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
// Also covers the two quality fields before it, which take 84 and 88 and have no check of their
// own.
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(sizeof(AEffect) == 192);

} // namespace tarvik::vst2
