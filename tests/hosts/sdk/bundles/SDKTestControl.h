/* The switches and records of the scripted test bundle, shared by the
 * bundle (C) and the tests (C++), which reach it through the bundle's
 * exported sdkTestControl(). */
#ifndef SDK_TEST_CONTROL_H
#define SDK_TEST_CONTROL_H

#include "NodletSDK.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { SDKTestMaxParams = 16, SDKTestMaxOpcodes = 2048, SDKTestMaxChanged = 512 };

typedef struct SDKTestControl {
    /* Set by the test before the instance is made. */
    int64_t pinCounts[8];
    int32_t answerOnlyFirstCount; /* opcode 2 answers, 3 to 9 leave the slot alone */
    int32_t accept;               /* the answer to opcode 0 during setup */
    int32_t failNewInstance;
    int32_t canFollow;
    int32_t canSource;
    int64_t paramCount;           /* answer to the first opcode 12 */
    int64_t paramCountLowered;    /* when > 0, written back by the second opcode 12 */
    NodletSDKParamInfo params[SDKTestMaxParams];
    int32_t columns;
    char inputNames[4][NODLET_SDK_NAME_SIZE];
    char outputNames[4][NODLET_SDK_NAME_SIZE];
    int64_t nameCountAnswer;      /* when > 0, written to the name count slot */
    uint8_t state[256];
    int64_t stateSize;            /* answer to opcode 18 */
    float outValue;               /* written to every audio output sample */
    NodletSDKMIDIEvent outEvents[600];
    uint64_t outCount;            /* written as midiOut[0].count (not clamped) */
    NodletSDKSyncInfo syncOutValue;
    int32_t setDuringProcess;     /* host callback 3 from inside process */
    int64_t setId;
    double setValue;
    /* Recorded by the bundle. */
    NodletSDKHostRecord* host;
    NodletSDKInstance* instance;
    int32_t opcodes[SDKTestMaxOpcodes];
    uint8_t p1Null[SDKTestMaxOpcodes];
    int32_t opcodeCount;
    int64_t changedIds[SDKTestMaxChanged];
    int32_t changedCount;
    int64_t choiceIds[SDKTestMaxParams];
    int32_t choiceCount;
    int32_t processCalls;
    float firstInput;
    uint64_t midiInCount;
    NodletSDKMIDIEvent midiIn[NODLET_SDK_MAX_MIDI_EVENTS];
    int32_t syncInGiven;
    NodletSDKSyncInfo syncIn;
    NodletSDKDSPInfo dspInfo;
    uint8_t received[256];
    int64_t receivedSize;
    int32_t deleted;
    /* Spectral frames made so far: bin 0 of each output frame is its number
     * (counted from 1, every output's frame f of a block alike), bin 1 bin 0
     * of the frame the first input of its kind held. */
    int64_t framesMade;
} SDKTestControl;

typedef SDKTestControl* (*SDKTestControlProc)(void);

#ifdef __cplusplus
}
#endif

#endif
