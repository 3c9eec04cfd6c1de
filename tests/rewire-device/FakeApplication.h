#pragma once
#include "platform/link/LinkLayout.h"
#include "platform/link/trv_ah_server.h"

#include <atomic>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace tarvik::test {

// The application's end of the link in this process: it attaches to the
// device's client and answers each request by filling every channel with
// 0.5, echoing the MIDI it got (port and offsets kept) and counting it.
class FakeApplication {
public:
    explicit FakeApplication(const std::string& folder) : server_(link::trv_ah_server_create(folder)) {}
    ~FakeApplication() { link::trv_ah_server_destroy(server_); }
    bool attach()
    {
        if (!server_ || link::trv_ah_server_attach(server_, int32_t(::getpid())) != 0)
            return false;
        link::trv_ah_server_register(server_, &FakeApplication::serve, nullptr, this);
        return true;
    }
    void detach() { link::trv_ah_server_detach(server_); }
    // The device's header fields as a fresh block holds them (zero), in the
    // block the device maps now: what it sees when a new attachment's block
    // lands where the last one was. Only between requests, under the lock
    // the server's loop holds around each (the requests and their replies
    // go through the kernel, which the thread checker does not see).
    void wipeHeader()
    {
        pthread_mutex_lock(&server_->mutex);
        auto* info = reinterpret_cast<link::SlaveSharedInfo*>(static_cast<uint8_t*>(server_->shmAddress)
                                                              + link::kSharedInfoOffset);
        info->client.sampleRateClient = 0;
        info->client.buffSizeClient = 0;
        info->server.audioOutNum = 0;
        pthread_mutex_unlock(&server_->mutex);
    }

    std::atomic<int> requests{0};
    std::atomic<int32_t> lastEventsIn{0};
    std::atomic<int32_t> lastBlockSize{0};
    std::atomic<int32_t> lastRate{0};
    std::atomic<uint8_t> lastDirect{0};
    // When set, the count of events written back claims this many.
    std::atomic<int32_t> claimedOut{-1};

private:
    static void serve(void* shared, void* self)
    {
        auto* app = static_cast<FakeApplication*>(self);
        auto* info = static_cast<link::SlaveSharedInfo*>(shared);
        uint8_t* block = static_cast<uint8_t*>(shared) - link::kSharedInfoOffset;
        const int32_t frames = info->client.buffSizeClient;
        for (int32_t c = 0; c < info->server.audioOutNum && c < link::kMaxAudioChannels; ++c)
            if (float* channel = link::audioChannel(block, c, frames))
                for (int32_t i = 0; i < frames; ++i)
                    channel[i] = 0.5f;
        const int32_t n = link::boundedEventCount(info->client.midiStreamInNumEvents);
        for (int32_t i = 0; i < n; ++i)
            info->server.midiOut[i] = info->client.midiIn[i];
        info->server.midiStreamOutNumEvents = app->claimedOut >= 0 ? app->claimedOut.load() : n;
        app->lastEventsIn = info->client.midiStreamInNumEvents;
        app->lastBlockSize = frames;
        app->lastRate = info->client.sampleRateClient;
        app->lastDirect = info->client.directBufferMatch;
        app->requests.fetch_add(1);
    }

    link::trv_ah_server_t* server_;
};

} // namespace tarvik::test
