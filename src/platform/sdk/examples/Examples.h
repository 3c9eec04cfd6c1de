/* The module types of the example bundle: each file offers one type through
 * a row of this table; Bundle.c exports them. */
#ifndef NODLET_EXAMPLES_H
#define NODLET_EXAMPLES_H

#include "NodletSDK.h"

#include <stdint.h>
#include <string.h>

typedef struct ExampleType {
    const char* typeId;
    const char* name;
    const char* palettePath;
    NodletSDKInstance* (*create)(NodletSDKHostRecord* host);
    void (*destroy)(NodletSDKInstance* instance);
} ExampleType;

extern const ExampleType stereoGainType;
extern const ExampleType midiTransposeType;
extern const ExampleType samplePlayerType;
extern const ExampleType transportFollowerType;
extern const ExampleType transportSourceType;

static inline double hostDouble(NodletSDKHostRecord* host, int64_t id)
{
    double value = 0.0;
    host->callback(host, NODLET_SDK_HOST_GET_DOUBLE, id, &value);
    return value;
}

static inline int32_t hostInt(NodletSDKHostRecord* host, int64_t id)
{
    int32_t value = 0;
    host->callback(host, NODLET_SDK_HOST_GET_INT, id, &value);
    return value;
}

static inline void copyText(char* to, size_t size, const char* from)
{
    size_t n = 0;
    while (n + 1 < size && from[n])
        ++n;
    memcpy(to, from, n);
    to[n] = 0;
}

/* Answers a pin-count opcode (2 to 9) from a table of eight counts. */
static inline int answerPinCount(int32_t opcode, void* slot, const int64_t counts[8])
{
    if (opcode < NODLET_SDK_AUDIO_INPUTS || opcode > NODLET_SDK_MAGNITUDE_OUTPUTS || !slot)
        return 0;
    *(int64_t*)slot = counts[opcode - NODLET_SDK_AUDIO_INPUTS];
    return 1;
}

#endif
