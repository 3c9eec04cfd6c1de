/*
 * Turns opcode numbers of the plug-in interface into their names. Two constant tables, one for
 * each direction of calls, are indexed directly by the opcode, and two lookup functions guard the
 * index and answer an empty string outside the range. The tables must follow the enums in the
 * header entry by entry, since nothing but the position ties a name to its number.
 */
#include "platform/vst2/PVst2Effect.h"

namespace tarvik::vst2 {

namespace {

// Entry n names opcode n, so effCanDo stands at index 51. The fixed size makes a surplus name a
// compile error, but a missing one would shift those after it and leave a null pointer at the end.
const char* const kEffectNames[kEffectOpcodeCount] = {
    "effOpen", "effClose", "effSetProgram", "effGetProgram", "effSetProgramName", "effGetProgramName",
    "effGetParamLabel", "effGetParamDisplay", "effGetParamName", "effGetVu", "effSetSampleRate",
    "effSetBlockSize", "effMainsChanged", "effEditGetRect", "effEditOpen", "effEditClose", "effEditDraw",
    "effEditMouse", "effEditKey", "effEditIdle", "effEditTop", "effEditSleep", "effIdentify", "effGetChunk",
    "effSetChunk", "effProcessEvents", "effCanBeAutomated", "effString2Parameter",
    "effGetNumProgramCategories", "effGetProgramNameIndexed", "effCopyProgram", "effConnectInput",
    "effConnectOutput", "effGetInputProperties", "effGetOutputProperties", "effGetPlugCategory",
    "effGetCurrentPosition", "effGetDestinationBuffer", "effOfflineNotify", "effOfflinePrepare",
    "effOfflineRun", "effProcessVarIo", "effSetSpeakerArrangement", "effSetBlockSizeAndSampleRate",
    "effSetBypass", "effGetEffectName", "effGetErrorText", "effGetVendorString", "effGetProductString",
    "effGetVendorVersion", "effVendorSpecific", "effCanDo", "effGetTailSize", "effIdle", "effGetIcon",
    "effSetViewPosition", "effGetParameterProperties", "effKeysRequired", "effGetVstVersion",
    "effEditKeyDown", "effEditKeyUp", "effSetEditKnobMode", "effGetMidiProgramName",
    "effGetCurrentMidiProgram", "effGetMidiProgramCategory", "effHasMidiProgramsChanged",
    "effGetMidiKeyName", "effBeginSetProgram", "effEndSetProgram", "effGetSpeakerArrangement",
    "effShellGetNextPlugin", "effStartProcess", "effStopProcess", "effSetTotalSampleToProcess",
    "effSetPanLaw", "effBeginLoadBank", "effBeginLoadProgram", "effSetProcessPrecision",
    "effGetNumMidiInputChannels", "effGetNumMidiOutputChannels",
};

// The empty entry at index 5 holds the place of the opcode without a name; without it
// audioMasterWantMidi would move from 6 to 5.
const char* const kHostNames[kHostOpcodeCount] = {
    "audioMasterAutomate", "audioMasterVersion", "audioMasterCurrentId", "audioMasterIdle",
    "audioMasterPinConnected", "", "audioMasterWantMidi", "audioMasterGetTime", "audioMasterProcessEvents",
    "audioMasterSetTime", "audioMasterTempoAt", "audioMasterGetNumAutomatableParameters",
    "audioMasterGetParameterQuantization", "audioMasterIOChanged", "audioMasterNeedIdle",
    "audioMasterSizeWindow", "audioMasterGetSampleRate", "audioMasterGetBlockSize",
    "audioMasterGetInputLatency", "audioMasterGetOutputLatency", "audioMasterGetPreviousPlug",
    "audioMasterGetNextPlug", "audioMasterWillReplaceOrAccumulate", "audioMasterGetCurrentProcessLevel",
    "audioMasterGetAutomationState", "audioMasterOfflineStart", "audioMasterOfflineRead",
    "audioMasterOfflineWrite", "audioMasterOfflineGetCurrentPass", "audioMasterOfflineGetCurrentMetaPass",
    "audioMasterSetOutputSampleRate", "audioMasterGetSpeakerArrangement", "audioMasterGetVendorString",
    "audioMasterGetProductString", "audioMasterGetVendorVersion", "audioMasterVendorSpecific",
    "audioMasterSetIcon", "audioMasterCanDo", "audioMasterGetLanguage", "audioMasterOpenWindow",
    "audioMasterCloseWindow", "audioMasterGetDirectory", "audioMasterUpdateDisplay", "audioMasterBeginEdit",
    "audioMasterEndEdit", "audioMasterOpenFileSelector", "audioMasterCloseFileSelector",
    "audioMasterEditFile", "audioMasterGetChunkFile", "audioMasterGetInputSpeakerArrangement",
};

} // namespace

// Plug-ins and hosts may send numbers outside the table, negative ones included, so both ends are
// tested before indexing. 51 gives "effCanDo", 80 gives "". The text is static: it is not to be
// freed, and it is not null.
const char* effectOpcodeName(int32_t opcode)
{
    return opcode >= 0 && opcode < kEffectOpcodeCount ? kEffectNames[opcode] : "";
}

// Same guard as effectOpcodeName. An empty answer has two meanings here: opcode 5, or a number
// outside 0 to 49.
const char* hostOpcodeName(int32_t opcode)
{
    return opcode >= 0 && opcode < kHostOpcodeCount ? kHostNames[opcode] : "";
}

} // namespace tarvik::vst2
