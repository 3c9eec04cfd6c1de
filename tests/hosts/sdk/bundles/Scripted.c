/* A test bundle whose every answer the test sets and whose every call it
 * can read back (SDKTestControl.h). One type: "com.tarvik.test.sdk.Scripted". */
#include "SDKTestControl.h"

#include <stdlib.h>
#include <string.h>

/* One record for the whole library, shared by all instances made from it. */
static SDKTestControl control;

NODLET_SDK_EXPORT SDKTestControl* sdkTestControl(void)
{
    return &control;
}

/* Keeps the opcode and whether p1 was null under the same index. Calls after the first 2048 are
   still answered but not recorded. */
static void record(int32_t opcode, void* p1)
{
    if (control.opcodeCount < SDKTestMaxOpcodes) {
        control.opcodes[control.opcodeCount] = opcode;
        control.p1Null[control.opcodeCount] = p1 == NULL;
        ++control.opcodeCount;
    }
}

/* Copies at most four names, limited by the count passed in. The count is overwritten only after
   the copy, so a test can report a number that differs from the names written. */
static void names(char* entries, int64_t* count, char source[4][NODLET_SDK_NAME_SIZE])
{
    for (int64_t i = 0; i < *count && i < 4; ++i)
        memcpy(entries + i * NODLET_SDK_NAME_SIZE, source[i], NODLET_SDK_NAME_SIZE);
    if (control.nameCountAnswer > 0)
        *count = control.nameCountAnswer;
}

static int64_t dispatcher(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    (void)instance;
    /* Recorded before the opcode is looked at, so opcodes without a case show up too. */
    record(opcode, p1);
    /* The eight pin count opcodes are consecutive and index pinCounts directly: opcode 2 reads
       entry 0, opcode 9 entry 7. */
    if (opcode >= NODLET_SDK_AUDIO_INPUTS && opcode <= NODLET_SDK_MAGNITUDE_OUTPUTS) {
        if (!control.answerOnlyFirstCount || opcode == NODLET_SDK_AUDIO_INPUTS)
            *(int64_t*)p2 = control.pinCounts[opcode - NODLET_SDK_AUDIO_INPUTS];
        return 0;
    }
    switch (opcode) {
    case NODLET_SDK_ACCEPT:
        if (p1)
            *(int32_t*)p1 = control.accept;
        break;
    case NODLET_SDK_SET_DSP_INFO:
        control.dspInfo = *(const NodletSDKDSPInfo*)p1;
        break;
    case NODLET_SDK_INPUT_NAMES:
        names((char*)p1, (int64_t*)p2, control.inputNames);
        break;
    case NODLET_SDK_OUTPUT_NAMES:
        names((char*)p1, (int64_t*)p2, control.outputNames);
        break;
    case NODLET_SDK_PARAMETERS:
        /* Asked twice: without a buffer for the count, then with one to be filled with up to n
           records. */
        if (!p1) {
            *(int64_t*)p2 = control.paramCount;
        } else {
            int64_t n = *(int64_t*)p2;
            NodletSDKParamInfo* out = (NodletSDKParamInfo*)p1;
            for (int64_t i = 0; i < n && i < SDKTestMaxParams; ++i)
                out[i] = control.params[i];
            /* Written after the records, so the host sees a smaller count than it made room for. */
            if (control.paramCountLowered > 0)
                *(int64_t*)p2 = control.paramCountLowered;
        }
        break;
    case NODLET_SDK_CHOICES: {
        const int64_t id = *(int64_t*)p2;
        /* Noted before the search, so an id without a matching choice parameter is recorded as
           well. */
        if (control.choiceCount < SDKTestMaxParams)
            control.choiceIds[control.choiceCount++] = id;
        for (int i = 0; i < SDKTestMaxParams; ++i) {
            if (control.params[i].id != id || control.params[i].kind != NODLET_SDK_KIND_CHOICE)
                continue;
            for (int32_t c = 0; c < control.params[i].u.choice.count; ++c) {
                char* entry = (char*)p1 + c * NODLET_SDK_NAME_SIZE;
                /* One-letter names that wrap after Z: choice 0 is "A", choice 25 "Z", choice 26
                   "A" again. */
                entry[0] = (char)('A' + c % 26);
                entry[1] = 0;
            }
        }
        break;
    }
    case NODLET_SDK_CAN_DO: {
        /* The question comes in through p2 and the answer goes out through p1. */
        const int64_t code = *(const int64_t*)p2;
        *(int32_t*)p1 = (code == NODLET_SDK_CAN_SYNC_LISTENER && control.canFollow) ||
                        (code == NODLET_SDK_CAN_SYNC_SOURCE && control.canSource);
        break;
    }
    case NODLET_SDK_PARAMETER_CHANGED:
        if (control.changedCount < SDKTestMaxChanged)
            control.changedIds[control.changedCount++] = *(int64_t*)p2;
        break;
    /* Hands out a pointer into the control record, not a copy, so the host must not free it. */
    case NODLET_SDK_GET_STATE:
        *(void**)p1 = control.state;
        *(int64_t*)p2 = control.stateSize;
        break;
    case NODLET_SDK_SET_STATE: {
        const int64_t n = *(int64_t*)p2;
        /* The full size is kept even when only the first 256 bytes are. */
        control.receivedSize = n;
        memcpy(control.received, p1, n < 256 ? (size_t)n : 256);
        break;
    }
    case NODLET_SDK_COLUMNS:
        *(int64_t*)p2 = control.columns;
        break;
    default:
        break;
    }
    return 0;
}

/* Numbers the frames on from earlier blocks: with 4 made and 4 per block, these are 5 to 8. Bin 1
   echoes the first input, or 0 when there is none. Needs at least two bins, else nothing is
   written. */
static void writeFrames(float*** in, float*** out, int64_t outputs)
{
    const int64_t frames = control.dspInfo.framesPerBlock;
    for (int64_t p = 0; out && control.dspInfo.fftBins >= 2 && p < outputs; ++p)
        for (int64_t f = 0; f < frames; ++f) {
            out[p][f][0] = (float)(control.framesMade + f + 1);
            out[p][f][1] = in ? in[0][f][0] : 0.0f;
        }
}

static void process(NodletSDKInstance* instance, float** audioIn, float** audioOut, NodletSDKMIDIBuffer* midiIn,
                    NodletSDKMIDIBuffer* midiOut, float*** frequencyIn, float*** frequencyOut, float*** magnitudeIn,
                    float*** magnitudeOut, const NodletSDKSyncInfo* syncIn, NodletSDKSyncInfo* syncOut)
{
    (void)instance;
    ++control.processCalls;
    /* Entries 5 and 7 are the frequency and magnitude output counts. */
    writeFrames(frequencyIn, frequencyOut, control.pinCounts[5]);
    writeFrames(magnitudeIn, magnitudeOut, control.pinCounts[7]);
    /* Advanced only after both calls, so frequency and magnitude frames of one block carry the
       same numbers. */
    control.framesMade += control.dspInfo.framesPerBlock;
    if (audioIn)
        control.firstInput = audioIn[0][0];
    for (int64_t c = 0; audioOut && c < control.pinCounts[1]; ++c)
        for (int64_t i = 0; i < control.dspInfo.blockSize; ++i)
            audioOut[c][i] = control.outValue;
    if (midiIn) {
        control.midiInCount = midiIn[0].count;
        /* Copies the whole array whatever the count, so entries past midiInCount are just what the
           buffer held. */
        memcpy(control.midiIn, midiIn[0].events, sizeof control.midiIn);
    }
    if (midiOut) {
        /* Two limits apply: the 600 scripted events and the capacity of the host's buffer. The
           count written below may exceed both. */
        const uint64_t n = control.outCount < 600 ? control.outCount : 600;
        for (uint64_t i = 0; i < n && i < NODLET_SDK_MAX_MIDI_EVENTS; ++i)
            midiOut[0].events[i] = control.outEvents[i];
        midiOut[0].count = control.outCount;
    }
    /* Calls the host from inside its own process call, after the audio and MIDI outputs are
       written. */
    if (control.setDuringProcess)
        control.host->callback(control.host, NODLET_SDK_HOST_SET_DOUBLE, control.setId, &control.setValue);
    /* Set anew in each call, while syncIn keeps the last record that was given. */
    control.syncInGiven = syncIn != NULL;
    if (syncIn)
        control.syncIn = *syncIn;
    *syncOut = control.syncOutValue;
}

NODLET_SDK_EXPORT int64_t getNumNodlets(void)
{
    return 1;
}

NODLET_SDK_EXPORT int32_t fillNodletInfo(uint32_t index, char* info)
{
    if (index != 0)
        return 1;
    strcpy(info, "com.tarvik.test.sdk.Scripted");
    strcpy(info + NODLET_SDK_INFO_FIELD, "Scripted");
    strcpy(info + 2 * NODLET_SDK_INFO_FIELD, "Tests\tScripted");
    return 0;
}

NODLET_SDK_EXPORT NodletSDKInstance* newInstance(const char* typeId, NodletSDKHostRecord* host)
{
    /* Null stands for failure, whether scripted or caused by an unknown type id, and leaves the
       recorded pointers alone. */
    if (control.failNewInstance || strcmp(typeId, "com.tarvik.test.sdk.Scripted") != 0)
        return NULL;
    NodletSDKInstance* made = calloc(1, sizeof *made);
    made->dispatcher = dispatcher;
    made->process = process;
    /* Needed later by process() for its callback, and by tests that call the host themselves. */
    control.host = host;
    control.instance = made;
    return made;
}

NODLET_SDK_EXPORT void deleteInstance(NodletSDKInstance* instance)
{
    ++control.deleted;
    /* Deleting an older instance leaves the newest one on record. */
    if (control.instance == instance)
        control.instance = NULL;
    free(instance);
}
