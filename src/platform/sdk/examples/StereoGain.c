/* Two channels through a gain set in decibels. */
#include "Examples.h"

#include <math.h>
#include <stdlib.h>

enum { GainId = 0 };

typedef struct StereoGain {
    NodletSDKInstance base;
    NodletSDKHostRecord* host;
    /* Zero until NODLET_SDK_SET_DSP_INFO arrives; a process call before that writes no samples. */
    int64_t blockSize;
    /* Written by opcode 14 on one thread, read by process on another: an
     * aligned float store is atomic on the targets this interface runs on. */
    volatile float factor;
    /* Kept beside the factor because this is the value saved as state; the factor can be worked
       out again from it. */
    double decibels;
} StereoGain;

/* The one place that writes both fields, so they stay in step. 0 dB gives a factor of 1, 12 dB
   about 3.98 and -60 dB 0.001. The pow call is made here, so process needs just one multiplication
   per sample. */
static void setDecibels(StereoGain* self, double decibels)
{
    self->decibels = decibels;
    self->factor = (float)pow(10.0, decibels / 20.0);
}

static int64_t gainDispatch(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    StereoGain* self = (StereoGain*)instance;
    static const int64_t pins[8] = {2, 2, 0, 0, 0, 0, 0, 0};
    if (answerPinCount(opcode, p2, pins))
        return 0;
    switch (opcode) {
    case NODLET_SDK_SET_DSP_INFO:
        self->blockSize = ((const NodletSDKDSPInfo*)p1)->blockSize;
        break;
    case NODLET_SDK_PARAMETERS:
        if (p1) {
            NodletSDKParamInfo* info = (NodletSDKParamInfo*)p1;
            info->id = GainId;
            copyText(info->name, sizeof info->name, "Gain");
            info->kind = NODLET_SDK_KIND_NUMBER;
            info->control = NODLET_SDK_CONTROL_SLIDER;
            info->visible = 1;
            info->u.number.defaultValue = 0.0;
            copyText(info->u.number.unit, sizeof info->u.number.unit, "dB");
            info->u.number.decimals = 1;
            info->u.number.minimum = -60.0;
            info->u.number.maximum = 12.0;
            info->u.number.curve = NODLET_SDK_CURVE_LINEAR;
        }
        *(int64_t*)p2 = 1;
        break;
    case NODLET_SDK_PARAMETER_CHANGED:
        if (*(int64_t*)p2 == GainId)
            setDecibels(self, hostDouble(self->host, GainId));
        break;
    /* Hands out the address of the instance's own field, not a copy, so the pointer is good only
       while the instance lives. */
    case NODLET_SDK_GET_STATE:
        *(void**)p1 = &self->decibels;
        *(int64_t*)p2 = (int64_t)sizeof self->decibels;
        break;
    case NODLET_SDK_SET_STATE:
        /* A block of another size is not taken for a double, and the current gain stays. */
        if (*(int64_t*)p2 == (int64_t)sizeof self->decibels) {
            double decibels;
            /* Copied as bytes, so p1 need not be aligned for a double. Going through setDecibels
               also renews the factor, which is not part of the state. */
            memcpy(&decibels, p1, sizeof decibels);
            setDecibels(self, decibels);
        }
        break;
    default:
        break;
    }
    return 0;
}

static void gainProcess(NodletSDKInstance* instance, float** audioIn, float** audioOut, NodletSDKMIDIBuffer* midiIn,
                        NodletSDKMIDIBuffer* midiOut, float*** frequencyIn, float*** frequencyOut,
                        float*** magnitudeIn, float*** magnitudeOut, const NodletSDKSyncInfo* syncIn,
                        NodletSDKSyncInfo* syncOut)
{
    (void)midiIn, (void)midiOut, (void)frequencyIn, (void)frequencyOut, (void)magnitudeIn, (void)magnitudeOut;
    (void)syncIn, (void)syncOut;
    StereoGain* self = (StereoGain*)instance;
    /* One read for the whole block gives both channels the same gain even if the parameter changes
       meanwhile. */
    const float factor = self->factor;
    for (int c = 0; c < 2; ++c)
        for (int64_t i = 0; i < self->blockSize; ++i)
            audioOut[c][i] = audioIn[c][i] * factor;
}

static NodletSDKInstance* gainCreate(NodletSDKHostRecord* host)
{
    StereoGain* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->base.dispatcher = gainDispatch;
    self->base.process = gainProcess;
    self->host = host;
    /* calloc leaves the factor at 0, which would mute the signal until the first parameter change;
       0 dB passes it unaltered. */
    setDecibels(self, 0.0);
    return &self->base;
}

static void gainDestroy(NodletSDKInstance* instance)
{
    free(instance);
}

const ExampleType stereoGainType = {"com.tarvik.sdk.StereoGain", "Stereo Gain", "SDK Examples\tStereo Gain",
                                    gainCreate, gainDestroy};
