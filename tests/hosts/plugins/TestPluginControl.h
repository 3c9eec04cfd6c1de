#pragma once
#include "platform/vst2/PVst2Effect.h"
#include "platform/vst2/PVst2Records.h"

#include <cstdint>

namespace tarvik::test {

// The switches and records of the test plug-in (TestPlugin.cpp), shared by
// every effect one loaded copy makes. A test reaches them through the
// exported nodletTestPluginControl() of the same shared object, sets the
// behaviour before the module loads the plug-in and reads what the plug-in
// was asked afterwards.
struct TestPluginControl {
    // What the next effect reports and does.
    int32_t numInputs = 2;
    int32_t numOutputs = 2;
    int32_t numParams = 3;
    int32_t numPrograms = 2;
    int32_t flags = vst2::effFlagsCanReplacing | vst2::effFlagsCanDoubleReplacing;
    int32_t initialDelay = 0;
    int32_t lateDelay = 0;            // > 0: the latency once a block was processed (not told)
    // > 0: every block sets the latency to parameter 2 times this (not told),
    // as a plug-in whose latency is one of its parameters.
    int32_t delayPerParameter = 0;
    int32_t uniqueID = 4242;
    int32_t version = 1;
    int32_t initialProgram = 0;
    bool throwOnTail = false;
    bool throwOnEvents = false;
    bool throwInEntry = false;
    bool throwInProcess = false;
    bool throwOnSetProgram = false;  // only for effSetProgram with a value of 1
    bool acceptArrangements = true;
    bool echoMidi = false;            // sends every event it receives back to the host
    bool sendMidi = true;             // canDo "sendVstMidiEvent"
    bool receiveMidi = true;          // canDo "receiveVstMidiEvent"
    bool noReplacing = false;         // clears processReplacing (accumulating only)
    intptr_t precisionAnswer = 1;
    intptr_t identifyAnswer = 0;
    // After loading: a setParameter of index 0 above this value makes the
    // effect report four outputs and call audioMasterIOChanged.
    float ioChangeAbove = 2.0f;
    // effIdle answers in turn (0 after the last).
    intptr_t idleAnswers[4] = {1, 1, 0, 0};
    bool receiveTime = false;  // canDo "receiveVstTimeInfo"
    // canDo "sendVstTimeInfo"; every block then reports this record.
    bool sendTime = false;
    vst2::VstTimeInfo sentTime = {};
    // With effFlagsProgramChunks: effGetChunk gives this many bytes (at most
    // 4096; 0 refuses), byte i being chunkSeed + 7 * i + index.
    int32_t chunkSize = 0;
    // When above 0, the size effGetChunk answers in place of chunkSize (the
    // bytes given stay chunkSize): a state too large to keep.
    intptr_t claimedChunkSize = 0;
    uint8_t chunkSeed = 3;
    // What the probe reads: names (empty: not answered), category (10 is a
    // shell naming shellIds, each "Sub <id>", then 0), versions, and which
    // speaker arrangements are accepted: acceptMask bit n for the n-th
    // effSetSpeakerArrangement call (with acceptArrangements on), none with
    // a 5.1 input when refuse51Input is set.
    char effectName[32] = "TestGain";
    char productName[32] = "Test Product";
    char vendorName[32] = "Test Vendor";
    intptr_t category = 1;
    int32_t shellIds[8] = {};
    int32_t shellCount = 0;
    int32_t shellCalls = 0;
    intptr_t vstVersion = 2400;
    intptr_t vendorVersion = 1;
    uint32_t acceptMask = 0xffffffffu;
    bool refuse51Input = false;
    bool shellNeverEnds = false;  // answers 99 to every effShellGetNextPlugin
    bool throwInOpen = false;
    // The gain is derived from parameter 0 at every setParameter of it and
    // made another way (a little louder) with the effect: a set of the value
    // it already holds changes its sound, as with some instruments.
    bool derivedGain = false;
    // Outputs past the inputs carry (c + 1) / 128 times the gain, not 0.25.
    bool distinctOutputs = false;
    // When set: every effGetInputProperties and effGetOutputProperties calls
    // it first with pinQueryContext, as a plug-in slow to name its pins.
    void (*onPinQuery)(void* context) = nullptr;
    void* pinQueryContext = nullptr;
    // When set: every effConnectInput and effConnectOutput calls it first
    // with pinQueryContext, as a plug-in slow to hear of a cable.
    void (*onConnect)(void* context) = nullptr;

    // With effFlagsHasEditor: an Xlib editor of this size made as a child of
    // the window the host hands to effEditOpen. On its first idle call it
    // asks the host for resizeWidth x resizeHeight (audioMasterSizeWindow)
    // when those are set; with badXRequest it also makes one request the
    // X server refuses (on its own connection) while opening.
    int16_t editorWidth = 320;
    int16_t editorHeight = 180;
    int32_t resizeWidth = 0;
    int32_t resizeHeight = 0;
    bool badXRequest = false;

    // When 0 to 3: the next effEditIdle asks the host for a file (0 load, 1
    // save, 2 several files) or a folder (3) with audioMasterOpenFileSelector,
    // titled fileRequestTitle, offering "Wave" (wav) and "AIFF" (aif), starting
    // in fileRequestFolder; the answer and the paths chosen are kept below,
    // the selector is closed again and fileRequest goes back to -1.
    int32_t fileRequest = -1;
    char fileRequestTitle[64] = "Load a sample";
    char fileRequestFolder[256] = {};
    intptr_t fileAnswer = -1;
    int32_t chosenCount = 0;
    char chosenPaths[4][256] = {};

    // What was asked.
    int32_t editorOpenCalls = 0;
    int32_t editorCloseCalls = 0;
    int32_t editorIdleCalls = 0;
    unsigned long editorParent = 0;
    unsigned long editorWindow = 0;
    // At effEditClose: the editor's window still existed (its parent had
    // not been destroyed under it).
    bool viewAliveAtClose = false;
    intptr_t sizeWindowAnswer = -1;
    int32_t keyDownCalls = 0;
    int32_t keyUpCalls = 0;
    int32_t lastKeyIndex = -1;
    int32_t lastKeyValue = -1;
    float lastKeyModifier = -1.0f;
    int32_t processEventsCalls = 0;
    int32_t lastNumEvents = 0;
    vst2::VstMidiEvent lastEvents[64] = {};
    int32_t setParameterCalls = 0;
    float params[64] = {};
    int32_t arrangementCalls = 0;
    int32_t arrangementTypes[8][2] = {};
    int32_t arrangementChannels[8][2] = {};
    int32_t processCalls = 0;
    int32_t doubleProcessCalls = 0;
    int32_t accumulatingCalls = 0;
    int32_t closeCalls = 0;
    int32_t idleCalls = 0;
    int32_t setProgramCalls = 0;
    int32_t lastTimeFlags = 0;
    double lastTempo = 0.0;
    vst2::HostCallback host = nullptr;
    vst2::AEffect* lastEffect = nullptr;
    int32_t setChunkCalls = 0;
    int32_t setChunkIndex = -1;
    int32_t receivedChunkSize = 0;
    uint8_t receivedChunk[4096] = {};
    char lastProgramName[32] = {};
    // The last rate and block size told, and effMainsChanged's last value.
    float toldRate = 0.0f;
    intptr_t toldBlock = 0;
    bool resumed = false;

    void reset() { *this = TestPluginControl(); }
};

using ControlProc = TestPluginControl* (*)();

} // namespace tarvik::test
