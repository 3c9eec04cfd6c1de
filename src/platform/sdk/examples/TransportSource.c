/* A transport of its own (4/4 at a tempo of its parameter) that other
 * modules follow; it has no pins, so the host runs it on its clock tick. */
#include "Examples.h"

#include <math.h>
#include <stdlib.h>

enum { TempoId = 0, PlayId = 1 };

/* Both counters are grouped so that they are saved and restored as one block of state. ppq counts
   quarter notes and samples counts frames, each advanced only while playing. */
typedef struct Position {
    double ppq;
    double samples;
} Position;

typedef struct TransportSource {
    NodletSDKInstance base;
    NodletSDKHostRecord* host;
    int64_t blockSize;
    double sampleRate;
    volatile double tempo;
    volatile int32_t play;
    /* The playing flag of the preceding process call, kept to detect a start or stop. */
    int32_t wasPlaying;
    Position position;
} TransportSource;

static int64_t sourceDispatch(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    TransportSource* self = (TransportSource*)instance;
    /* No pins of any kind, so process gets its work from the fields alone and leaves its results
       in syncOut. */
    static const int64_t pins[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (answerPinCount(opcode, p2, pins))
        return 0;
    switch (opcode) {
    case NODLET_SDK_SET_DSP_INFO:
        self->blockSize = ((const NodletSDKDSPInfo*)p1)->blockSize;
        self->sampleRate = ((const NodletSDKDSPInfo*)p1)->sampleRate;
        break;
    case NODLET_SDK_PARAMETERS:
        if (p1) {
            NodletSDKParamInfo* info = (NodletSDKParamInfo*)p1;
            info[0].id = TempoId;
            copyText(info[0].name, sizeof info[0].name, "Tempo");
            info[0].kind = NODLET_SDK_KIND_NUMBER;
            info[0].control = NODLET_SDK_CONTROL_SLIDER;
            info[0].visible = 1;
            info[0].u.number.defaultValue = 120.0;
            copyText(info[0].u.number.unit, sizeof info[0].u.number.unit, "bpm");
            info[0].u.number.decimals = 2;
            info[0].u.number.minimum = 20.0;
            info[0].u.number.maximum = 300.0;
            info[1].id = PlayId;
            copyText(info[1].name, sizeof info[1].name, "Play");
            info[1].kind = NODLET_SDK_KIND_TOGGLE;
            info[1].control = NODLET_SDK_CONTROL_CHECKBOX;
            info[1].visible = 1;
            info[1].u.toggle.defaultOn = 1;
        }
        *(int64_t*)p2 = 2;
        break;
    /* Answers 1 to the question of being a transport source and 0 to others, the counterpart of
       the follower's answer. */
    case NODLET_SDK_CAN_DO:
        *(int32_t*)p1 = *(const int64_t*)p2 == NODLET_SDK_CAN_SYNC_SOURCE;
        break;
    case NODLET_SDK_PARAMETER_CHANGED:
        if (*(int64_t*)p2 == TempoId)
            self->tempo = hostDouble(self->host, TempoId);
        else if (*(int64_t*)p2 == PlayId)
            self->play = hostInt(self->host, PlayId);
        break;
    case NODLET_SDK_GET_STATE:
        *(void**)p1 = &self->position;
        *(int64_t*)p2 = (int64_t)sizeof self->position;
        break;
    case NODLET_SDK_SET_STATE:
        /* Size is the only test: a block that is not exactly one Position is ignored and the
           transport stays where it was. */
        if (*(int64_t*)p2 == (int64_t)sizeof self->position)
            memcpy(&self->position, p1, sizeof self->position);
        break;
    default:
        break;
    }
    return 0;
}

static void sourceProcess(NodletSDKInstance* instance, float** audioIn, float** audioOut, NodletSDKMIDIBuffer* midiIn,
                          NodletSDKMIDIBuffer* midiOut, float*** frequencyIn, float*** frequencyOut,
                          float*** magnitudeIn, float*** magnitudeOut, const NodletSDKSyncInfo* syncIn,
                          NodletSDKSyncInfo* syncOut)
{
    (void)audioIn, (void)audioOut, (void)midiIn, (void)midiOut, (void)frequencyIn, (void)frequencyOut;
    (void)magnitudeIn, (void)magnitudeOut, (void)syncIn;
    TransportSource* self = (TransportSource*)instance;
    /* Only the value 1 counts as playing, and the result is 0 or 1, which the comparison with
       wasPlaying relies on. */
    const int32_t playing = self->play == 1;
    /* One copy serves both the reported tempo and the advance below, so the two agree within a
       block. */
    const double tempo = self->tempo;
    /* The position is reported before it is advanced, so it belongs to the first sample of this
       block. A follower counts its samples on from there; advancing first would put its clicks one
       block early. */
    syncOut->samplePosition = self->position.samples;
    syncOut->sampleRate = self->sampleRate;
    syncOut->systemTimeNanos = 0.0;
    syncOut->ppqPosition = self->position.ppq;
    syncOut->tempo = tempo;
    /* The quarter note on which the current 4/4 bar began: at 9.5, 9.5 / 4 rounds down to 2, which
       gives 8. */
    syncOut->barStart = floor(self->position.ppq / 4.0) * 4.0;
    syncOut->loopStart = 0.0;
    syncOut->loopEnd = 0.0;
    syncOut->numerator = 4;
    syncOut->denominator = 4;
    syncOut->samplesToNextClock = 0;
    syncOut->samplesToNextBar = 0;
    syncOut->playing = (uint8_t)playing;
    syncOut->looping = 0;
    /* Set for one block after each start or stop. wasPlaying begins at 0 and play at 1, so the
       first block of a new instance reports a change unless play was switched off before it. */
    syncOut->changed = (uint8_t)(playing != self->wasPlaying);
    self->wasPlaying = playing;
    /* While stopped the position holds, so playing again goes on from the same place. At 120 bpm
       and 48000 Hz, a block of 512 samples adds 2 * 512 / 48000, about 0.0213 quarter notes. */
    if (playing && self->sampleRate > 0.0) {
        self->position.ppq += tempo / 60.0 * (double)self->blockSize / self->sampleRate;
        self->position.samples += (double)self->blockSize;
    }
}

static NodletSDKInstance* sourceCreate(NodletSDKHostRecord* host)
{
    TransportSource* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->base.dispatcher = sourceDispatch;
    self->base.process = sourceProcess;
    self->host = host;
    /* Tempo and play start at the defaults declared for their parameters, so the transport runs
       before any change is announced. */
    self->tempo = 120.0;
    self->play = 1;
    return &self->base;
}

static void sourceDestroy(NodletSDKInstance* instance)
{
    free(instance);
}

const ExampleType transportSourceType = {"com.tarvik.sdk.TransportSource", "Transport Source",
                                         "SDK Examples\tTransport Source", sourceCreate, sourceDestroy};
