/* Plays an audio file of the media pool on two outputs, looped or once;
 * a note on starts it again from the beginning. */
#include "Examples.h"

#include <pthread.h>
#include <stdlib.h>

enum { SampleId = 0, LoopId = 1 };

typedef struct SamplePlayer {
    NodletSDKInstance base;
    NodletSDKHostRecord* host;
    int64_t blockSize;
    /* The file and the position, shared by opcode 14 and process: process
     * only tries the lock and plays silence while it is busy. */
    pthread_mutex_t lock;
    NodletSDKMediaFileInfo file;
    /* The next frame to play. It equals file.frames once an unlooped run has ended. */
    int64_t position;
    volatile int32_t loop;
} SamplePlayer;

/* Reads one sample in the file's own format: 8-byte samples as double, other sizes as float.
   Nothing is checked here, so the caller must pass an existing channel and a frame below
   file.frames, and hold the lock. */
static double sampleAt(const SamplePlayer* self, int channel, int64_t frame)
{
    if (self->file.sampleBytes == 8)
        return ((const double*)self->file.channelData[channel])[frame];
    return ((const float*)self->file.channelData[channel])[frame];
}

static void chooseFile(SamplePlayer* self)
{
    /* The host is asked into a local record before the lock is taken. The lock then covers just
       the copy, which keeps the time short in which process finds it busy and plays silence. */
    NodletSDKMediaFileInfo file;
    memset(&file, 0, sizeof file);
    char name[NODLET_SDK_TEXT_BUFFER];
    self->host->callback(self->host, NODLET_SDK_HOST_GET_TEXT, SampleId, name);
    copyText(file.name, sizeof file.name, name);
    self->host->callback(self->host, NODLET_SDK_HOST_MEDIA_FILE, SampleId, &file);
    pthread_mutex_lock(&self->lock);
    self->file = file;
    /* The position survives a change of file if it still fits: at frame 40000, a new file of 30000
       frames starts from 0, while one of 50000 frames goes on from 40000. */
    if (self->position >= file.frames)
        self->position = 0;
    pthread_mutex_unlock(&self->lock);
}

static int64_t playerDispatch(NodletSDKInstance* instance, int32_t opcode, void* p1, void* p2)
{
    SamplePlayer* self = (SamplePlayer*)instance;
    static const int64_t pins[8] = {0, 2, 1, 0, 0, 0, 0, 0};
    if (answerPinCount(opcode, p2, pins))
        return 0;
    switch (opcode) {
    case NODLET_SDK_SET_DSP_INFO:
        self->blockSize = ((const NodletSDKDSPInfo*)p1)->blockSize;
        break;
    case NODLET_SDK_PARAMETERS:
        if (p1) {
            NodletSDKParamInfo* info = (NodletSDKParamInfo*)p1;
            info[0].id = SampleId;
            copyText(info[0].name, sizeof info[0].name, "Sample");
            info[0].kind = NODLET_SDK_KIND_MEDIA_FILE;
            info[1].id = LoopId;
            copyText(info[1].name, sizeof info[1].name, "Loop");
            info[1].kind = NODLET_SDK_KIND_TOGGLE;
            info[1].control = NODLET_SDK_CONTROL_CHECKBOX;
            info[1].visible = 1;
            info[1].u.toggle.defaultOn = 1;
        }
        *(int64_t*)p2 = 2;
        break;
    case NODLET_SDK_PARAMETER_CHANGED:
        if (*(int64_t*)p2 == SampleId)
            chooseFile(self);
        else if (*(int64_t*)p2 == LoopId)
            self->loop = hostInt(self->host, LoopId);
        break;
    case NODLET_SDK_GET_STATE:
        *(void**)p1 = &self->position;
        *(int64_t*)p2 = (int64_t)sizeof self->position;
        break;
    case NODLET_SDK_SET_STATE:
        /* State of another size is ignored and leaves the position as it was. A position past the
           end needs no test here, since process compares it with the length before each read; a
           negative one would pass that comparison, so it becomes 0. */
        if (*(int64_t*)p2 == (int64_t)sizeof self->position) {
            pthread_mutex_lock(&self->lock);
            memcpy(&self->position, p1, sizeof self->position);
            if (self->position < 0)
                self->position = 0;
            pthread_mutex_unlock(&self->lock);
        }
        break;
    default:
        break;
    }
    return 0;
}

static void playerProcess(NodletSDKInstance* instance, float** audioIn, float** audioOut, NodletSDKMIDIBuffer* midiIn,
                          NodletSDKMIDIBuffer* midiOut, float*** frequencyIn, float*** frequencyOut,
                          float*** magnitudeIn, float*** magnitudeOut, const NodletSDKSyncInfo* syncIn,
                          NodletSDKSyncInfo* syncOut)
{
    (void)audioIn, (void)midiOut, (void)frequencyIn, (void)frequencyOut, (void)magnitudeIn, (void)magnitudeOut;
    (void)syncIn, (void)syncOut;
    SamplePlayer* self = (SamplePlayer*)instance;
    /* Silence goes in first, so that a busy lock, an empty file or the end of an unlooped run can
       simply stop writing. */
    memset(audioOut[0], 0, (size_t)self->blockSize * sizeof(float));
    memset(audioOut[1], 0, (size_t)self->blockSize * sizeof(float));
    if (pthread_mutex_trylock(&self->lock) != 0)
        return;
    /* A note on with velocity 0 counts as a note off in MIDI and does not restart. The restart
       takes effect from the first sample of the block, wherever the event lies in it. */
    for (uint64_t i = 0; i < midiIn[0].count && i < NODLET_SDK_MAX_MIDI_EVENTS; ++i)
        if ((midiIn[0].events[i].status & 0xF0) == 0x90 && midiIn[0].events[i].data2 > 0)
            self->position = 0;
    const NodletSDKMediaFileInfo* file = &self->file;
    /* Without the test for frames, a looped empty file would wrap to frame 0 and read a sample
       that does not exist. */
    if (file->channels > 0 && file->frames > 0) {
        /* A mono file plays its single channel on both outputs; channels beyond the second are not
           heard. */
        const int right = file->channels > 1 ? 1 : 0;
        for (int64_t i = 0; i < self->blockSize; ++i) {
            /* The end is tested before the read, so the wrap happens inside a block: with 3
               frames, a looped run reads 0, 1, 2, 0, 1. Unlooped, the position stays at the end
               and later blocks are silent until a note on or looping moves it. */
            if (self->position >= file->frames) {
                if (!self->loop)
                    break;
                self->position = 0;
            }
            audioOut[0][i] = (float)sampleAt(self, 0, self->position);
            audioOut[1][i] = (float)sampleAt(self, right, self->position);
            ++self->position;
        }
    }
    pthread_mutex_unlock(&self->lock);
}

static NodletSDKInstance* playerCreate(NodletSDKHostRecord* host)
{
    SamplePlayer* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    if (pthread_mutex_init(&self->lock, NULL) != 0) {
        free(self);
        return NULL;
    }
    self->base.dispatcher = playerDispatch;
    self->base.process = playerProcess;
    self->host = host;
    /* Matches the default declared for the Loop parameter, so an instance loops before the first
       change arrives. */
    self->loop = 1;
    return &self->base;
}

static void playerDestroy(NodletSDKInstance* instance)
{
    SamplePlayer* self = (SamplePlayer*)instance;
    pthread_mutex_destroy(&self->lock);
    free(self);
}

const ExampleType samplePlayerType = {"com.tarvik.sdk.SamplePlayer", "Sample Player", "SDK Examples\tSample Player",
                                      playerCreate, playerDestroy};
