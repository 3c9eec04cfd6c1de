/* Writes known values through the records' fields, compiled as C, so the
 * host side can check each value at its documented byte offset. */
#include "NodletSDK.h"

#include <string.h>

/* Fields not set here, such as the id of text, keep what the caller passed, so the caller zeroes
   the records first. Each value is repeated in SDKLayoutTest.cpp and has to change there too. */
void sdkLayoutFixture(NodletSDKDSPInfo* dsp, NodletSDKParamInfo* number, NodletSDKParamInfo* text,
                      NodletSDKParamInfo* toggle, NodletSDKParamInfo* choice, NodletSDKMIDIBuffer* midi,
                      NodletSDKSyncInfo* sync, NodletSDKMediaFileInfo* media, NodletSDKHostRecord* host,
                      NodletSDKInstance* instance)
{
    dsp->sampleRate = 48000.0;
    dsp->intSampleRate = 48000;
    dsp->samplePeriod = 1.0 / 48000.0;
    dsp->blockSize = 64;
    dsp->blockDuration = 64.0 / 48000.0;
    dsp->invBlockSize = 1.0 / 64.0;
    dsp->nyquist = 24000.0;
    dsp->samplesIn6ms = 288;
    dsp->fftSize = 512;
    dsp->fftBins = 256;
    dsp->fftOverlap = 4;
    dsp->framesPerBlock = 1;
    /* Numbered 1 to 5 instead of plain flags, to tell the single bytes apart. */
    dsp->hasMMX = 1;
    dsp->hasSSE = 2;
    dsp->hasSSE2 = 3;
    dsp->hasSSE3 = 4;
    dsp->reserved = 5;

    /* Eight different bytes, so a truncated or shifted id can't pass. */
    number->id = 0x0102030405060708LL;
    strcpy(number->name, "Number");
    number->kind = 0;
    number->control = 7;
    number->visible = 1;
    number->marksModified = 1;
    number->u.number.defaultValue = 0.25;
    strcpy(number->u.number.unit, "dB");
    number->u.number.decimals = 3;
    number->u.number.minimum = -1.5;
    number->u.number.maximum = 2.5;
    number->u.number.curve = 3;

    /* The kind says which union member holds the default; the members share their storage, so each
       kind needs a record of its own. */
    text->kind = 1;
    strcpy(text->u.defaultText, "default text");
    toggle->kind = 2;
    toggle->u.toggle.defaultOn = 1;
    toggle->u.toggle.fullValueSwitch = 1;
    choice->kind = 3;
    choice->u.choice.defaultIndex = 2;
    choice->u.choice.count = 5;

    midi->count = 2;
    /* Event 0 is left alone: the second one is what shows the distance between events. */
    midi->events[1].status = 0x91;
    midi->events[1].data1 = 60;
    midi->events[1].data2 = 100;
    midi->events[1].data3 = 9;
    midi->events[1].offset = 17;
    midi->events[1].cents = 12.5f;
    /* The last of the 512 entries, to pin the far end of the array. */
    midi->events[511].offset = 511;

    /* The values count from 1 to 15 across the doubles, integers and bytes, so each field has its
       own number. */
    sync->samplePosition = 1.0;
    sync->sampleRate = 2.0;
    sync->systemTimeNanos = 3.0;
    sync->ppqPosition = 4.0;
    sync->tempo = 5.0;
    sync->barStart = 6.0;
    sync->loopStart = 7.0;
    sync->loopEnd = 8.0;
    sync->numerator = 9;
    sync->denominator = 10;
    sync->samplesToNextClock = 11;
    sync->samplesToNextBar = 12;
    sync->playing = 13;
    sync->looping = 14;
    sync->changed = 15;

    strcpy(media->name, "kick.wav");
    strcpy(media->path, "/a/kick.wav");
    media->channels = 40;
    media->sampleBytes = 8;
    media->frames = 1234567;
    media->sampleRate = 44100;
    /* A record's own address is a pointer value the caller can check without another object; the
       host and instance records below do the same. */
    media->channelData[31] = media;

    host->host = host;
    instance->user = instance;
}
