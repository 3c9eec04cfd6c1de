/*
 * Wraps a LinkClient in plain functions that tolerate a null client. For each host block the order
 * is get_smh2, any number of process2 calls, then release2; held and failed carry the state
 * between them.
 */
#include "rewire-device/trv_ah_client.h"

#include "platform/link/LinkClient.h"
#include "platform/link/LinkMessage.h"
#include "util/Log.h"

#include <new>

struct trv_ah_client_t {
    tarvik::link::LinkClient link;
    // Audio thread only: the block taken for the current host block.
    uint8_t* held = nullptr;
    // Set by a failed exchange and cleared when a new block is taken, so later process2 calls in
    // the same host block return at once instead of waiting for another reply.
    bool failed = false;
};

trv_ah_client_t* trv_ah_client_create2(int32_t sampleRate, int32_t blockSize)
{
    auto* client = new (std::nothrow) trv_ah_client_t;
    if (!client)
        return nullptr;
    if (!client->link.open(sampleRate, blockSize)) {
        delete client;
        return nullptr;
    }
    return client;
}

void trv_ah_client_destroy2(trv_ah_client_t* client)
{
    if (!client)
        return;
    client->link.close();
    delete client;
}

tarvik::link::SlaveSharedInfo* trv_ah_client_get_smh2(trv_ah_client_t* client)
{
    if (!client)
        return nullptr;
    // A block already held is handed out again without a second acquire, which keeps acquireBlock
    // and releaseBlock paired one to one.
    if (!client->held) {
        client->held = client->link.acquireBlock();
        client->failed = false;
    }
    return tarvik::link::sharedInfo(client->held);
}

uint8_t* trv_ah_client_block2(trv_ah_client_t* client)
{
    return client ? client->held : nullptr;
}

int trv_ah_client_process2(trv_ah_client_t* client)
{
    if (!client || !client->held || client->failed)
        return 0;
    if (!client->link.exchange(tarvik::link::KindProcess)) {
        client->failed = true;
        return 0;
    }
    return 1;
}

void trv_ah_client_release2(trv_ah_client_t* client)
{
    if (!client || !client->held)
        return;
    client->held = nullptr;
    client->link.releaseBlock();
}

int32_t trv_ah_client_server_pid2(const trv_ah_client_t* client)
{
    return client ? client->link.serverPid() : 0;
}
