#pragma once
#include "platform/link/LinkLayout.h"

#include <cstdint>

// The device's end of the link to the application, as four calls over an
// opaque record; the link itself (service socket "qxn_srv.v1:<pid>" in the
// private temporary folder, shared block, messages, time-outs, refusal of
// other users' processes and of blocks that are not the link's full size)
// is platform/link's LinkClient.
//
// Threads: create and destroy on the mixer's main thread; get_smh2,
// process2 and release2 on the host's audio thread. The block taken by
// get_smh2 stays mapped until release2: a detach that the link's own
// thread handles meanwhile waits for it. The audio thread never waits for
// that thread (a busy link reads as unattached); process2 waits for the
// application's reply, at most the link's 1000 ms.
struct trv_ah_client_t;

// Writes the pid file, registers the service and writes the params file
// (rate, block size); null (logged) on failure.
trv_ah_client_t* trv_ah_client_create2(int32_t sampleRate, int32_t blockSize);
void trv_ah_client_destroy2(trv_ah_client_t* client);
// Takes the shared information of the attached application for this
// block, or null when there is none or the link is busy. Taken again
// (the same) until release2.
tarvik::link::SlaveSharedInfo* trv_ah_client_get_smh2(trv_ah_client_t* client);
// The mapping that get_smh2 took (audio channels sit behind the shared
// information), null when none is taken.
uint8_t* trv_ah_client_block2(trv_ah_client_t* client);
// One block run by the application: 1 when its results may be read, 0
// otherwise. After a failure the link detaches and every further call
// until release2 answers 0 at once.
int trv_ah_client_process2(trv_ah_client_t* client);
void trv_ah_client_release2(trv_ah_client_t* client);
// Any thread: the attached application's pid, 0 when none.
int32_t trv_ah_client_server_pid2(const trv_ah_client_t* client);
