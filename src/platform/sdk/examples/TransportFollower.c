/* Follows a transport source: a click of 1 at the first sample of every
 * beat while the transport plays, silence otherwise. */
#include "Examples.h"

#include <math.h>
#include <stdlib.h>

typedef struct TransportFollower {
    NodletSDKInstance base;
    NodletSDKHostRecord* host;
    int64_t blockSize;
    double sampleRate;
} TransportFollower;

static int64_t followerDispatch(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    TransportFollower* self = (TransportFollower*)instance;
    static const int64_t pins[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    if (answerPinCount(opcode, p2, pins))
        return 0;
    switch (opcode) {
    case NODLET_SDK_SET_DSP_INFO:
        self->blockSize = ((const NodletSDKDSPInfo*)p1)->blockSize;
        self->sampleRate = ((const NodletSDKDSPInfo*)p1)->sampleRate;
        break;
    case NODLET_SDK_PARAMETERS:
        *(int64_t*)p2 = 0;
        break;
    /* The question comes as a 64-bit value in p2 and the answer goes out as 32 bits through p1: 1
       for listening to a transport, 0 for other abilities. */
    case NODLET_SDK_CAN_DO:
        *(int32_t*)p1 = *(const int64_t*)p2 == NODLET_SDK_CAN_SYNC_LISTENER;
        break;
    default:
        break;
    }
    return 0;
}

static void followerProcess(NodletSDKInstance* instance, float** audioIn, float** audioOut,
                            NodletSDKMIDIBuffer* midiIn, NodletSDKMIDIBuffer* midiOut, float*** frequencyIn,
                            float*** frequencyOut, float*** magnitudeIn, float*** magnitudeOut,
                            const NodletSDKSyncInfo* syncIn, NodletSDKSyncInfo* syncOut)
{
    (void)audioIn, (void)midiIn, (void)midiOut, (void)frequencyIn, (void)frequencyOut, (void)magnitudeIn;
    (void)magnitudeOut, (void)syncOut;
    TransportFollower* self = (TransportFollower*)instance;
    float* out = audioOut[0];
    memset(out, 0, (size_t)self->blockSize * sizeof(float));
    /* The output is already silent here. The sample rate is 0 until NODLET_SDK_SET_DSP_INFO has
       come, and the division below needs it positive. */
    if (!syncIn || !syncIn->playing || self->sampleRate <= 0.0)
        return;
    /* Beats per sample: 120 bpm at 48000 Hz gives 1/24000, so a beat lasts 24000 samples. */
    const double perSample = syncIn->tempo / 60.0 / self->sampleRate;
    const double start = syncIn->ppqPosition;
    for (int64_t i = 0; i < self->blockSize; ++i) {
        const double here = start + perSample * (double)i;
        /* A click falls where the whole beat number differs from that of the sample before. From
           3.99 at the rate above, beat 4 comes about 240 samples in. For the first sample, before
           lies in the preceding block, so a beat on the block border is found without keeping
           anything between calls. */
        const double before = here - perSample;
        if (floor(here) != floor(before) || here == floor(here))
            out[i] = 1.0f;
    }
}

static NodletSDKInstance* followerCreate(NodletSDKHostRecord* host)
{
    TransportFollower* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->base.dispatcher = followerDispatch;
    self->base.process = followerProcess;
    self->host = host;
    return &self->base;
}

static void followerDestroy(NodletSDKInstance* instance)
{
    free(instance);
}

const ExampleType transportFollowerType = {"com.tarvik.sdk.TransportFollower", "Transport Follower",
                                           "SDK Examples\tTransport Follower", followerCreate, followerDestroy};
