/* Notes moved by a chosen number of semitones; other messages pass. */
#include "Examples.h"

#include <stdio.h>
#include <stdlib.h>

/* The parameter is a choice index from 0 to 24, and index 12 means no shift. Index 0 is 12
   semitones down and index 24 is 12 up. */
enum { ShiftId = 0, Choices = 25, Unshifted = 12 };

typedef struct MIDITranspose {
    /* Must stay the first member: the dispatcher and process cast the base pointer back to
       MIDITranspose, and destroy frees that same address. */
    NodletSDKInstance base;
    NodletSDKHostRecord* host;
    /* Semitones, already centred: choice index 15 is stored as 3. The zero from calloc equals the
       default choice. */
    volatile int32_t shift;
} MIDITranspose;

static int64_t transposeDispatch(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    MIDITranspose* self = (MIDITranspose*)instance;
    static const int64_t pins[8] = {0, 0, 1, 1, 0, 0, 0, 0};
    if (answerPinCount(opcode, p2, pins))
        return 0;
    switch (opcode) {
    case NODLET_SDK_PARAMETERS:
        if (p1) {
            NodletSDKParamInfo* info = (NodletSDKParamInfo*)p1;
            info->id = ShiftId;
            copyText(info->name, sizeof info->name, "Semitones");
            info->kind = NODLET_SDK_KIND_CHOICE;
            info->u.choice.defaultIndex = Unshifted;
            info->u.choice.count = Choices;
        }
        *(int64_t*)p2 = 1;
        break;
    case NODLET_SDK_CHOICES:
        /* p1 is one block of 25 rows, NODLET_SDK_NAME_SIZE bytes apart. Row 0 reads "-12", row 12
           "+0" and row 24 "+12". */
        for (int i = 0; i < Choices; ++i)
            snprintf((char*)p1 + i * NODLET_SDK_NAME_SIZE, NODLET_SDK_NAME_SIZE, "%+d", i - Unshifted);
        break;
    case NODLET_SDK_PARAMETER_CHANGED:
        if (*(int64_t*)p2 == ShiftId)
            self->shift = hostInt(self->host, ShiftId) - Unshifted;
        break;
    default:
        break;
    }
    return 0;
}

static void transposeProcess(NodletSDKInstance* instance, float** audioIn, float** audioOut,
                             NodletSDKMIDIBuffer* midiIn, NodletSDKMIDIBuffer* midiOut, float*** frequencyIn,
                             float*** frequencyOut, float*** magnitudeIn, float*** magnitudeOut,
                             const NodletSDKSyncInfo* syncIn, NodletSDKSyncInfo* syncOut)
{
    (void)audioIn, (void)audioOut, (void)frequencyIn, (void)frequencyOut, (void)magnitudeIn, (void)magnitudeOut;
    (void)syncIn, (void)syncOut;
    MIDITranspose* self = (MIDITranspose*)instance;
    /* Read once, so a parameter change in the middle of a block cannot shift its events by
       different amounts. */
    const int32_t shift = self->shift;
    uint64_t out = 0;
    for (uint64_t i = 0; i < midiIn[0].count && i < NODLET_SDK_MAX_MIDI_EVENTS; ++i) {
        NodletSDKMIDIEvent e = midiIn[0].events[i];
        const uint8_t kind = e.status & 0xF0;
        /* Note off, note on and polyphonic aftertouch carry a note number in data1; the mask drops
           the channel bits. A controller also uses data1, but for its own number, so it must not
           be shifted. */
        if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
            const int note = e.data1 + shift;
            /* A note pushed out of the MIDI range is dropped, not clamped: 120 shifted by 12 would
               be 132. Because of such drops, out counts separately from i and leaves no gaps. */
            if (note < 0 || note > 127)
                continue;
            e.data1 = (uint8_t)note;
        }
        midiOut[0].events[out++] = e;
    }
    midiOut[0].count = out;
}

static NodletSDKInstance* transposeCreate(NodletSDKHostRecord* host)
{
    MIDITranspose* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->base.dispatcher = transposeDispatch;
    self->base.process = transposeProcess;
    self->host = host;
    return &self->base;
}

static void transposeDestroy(NodletSDKInstance* instance)
{
    free(instance);
}

const ExampleType midiTransposeType = {"com.tarvik.sdk.MIDITranspose", "MIDI Transpose",
                                       "SDK Examples\tMIDI Transpose", transposeCreate, transposeDestroy};
