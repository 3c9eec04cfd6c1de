// A client (or server) of the link in a process of its own, for the
// two-process tests. It prints one line per step on standard output:
//   link_peer FOLDER serve RATE BLOCK REQUESTS CHANNELS
//       opens the client, waits for an attach, sends REQUESTS process
//       requests (transport, two MIDI events, sizes), prints what came
//       back, asks once whether the server is alive, waits for the detach
//   link_peer FOLDER wait
//       opens the client and stays attached until killed or detached
//   link_peer FOLDER attach PID
//       attaches a server to the client of process PID
//   link_peer FOLDER cut
//       a client of its own making: takes the attach, tries to cut the
//       shared block to 0 bytes, accepts, sends one process request
//   link_peer FOLDER offer PID sealed|unsealed|small
//       a server of its own making: offers the client of process PID a
//       block made that way and says whether the client took it
#include "platform/link/LinkClient.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkMessage.h"
#include "platform/link/LinkSocket.h"
#include "platform/link/trv_ah_server.h"
#include "util/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::link;

namespace {

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

void put(uint8_t* at, double v)
{
    std::memcpy(at, &v, sizeof v);
}

void put(uint8_t* at, int32_t v)
{
    std::memcpy(at, &v, sizeof v);
}

// A playing 4/4 transport at 120 bpm, position ppq.
void fillTransport(uint8_t* sync, double rate, double ppq, int32_t frames)
{
    std::memset(sync, 0, kSyncInfoSize);
    put(sync + 8, rate);
    put(sync + 24, ppq);
    put(sync + 32, 120.0);
    put(sync + 40, 0.0);
    put(sync + 64, int32_t(4));
    put(sync + 68, int32_t(4));
    sync[84] = 1;
    const int16_t f = int16_t(frames);
    std::memcpy(sync + 90, &f, sizeof f);
}

uint8_t* takeBlock(LinkClient& client)
{
    for (int i = 0; i < 1000; ++i) {
        if (uint8_t* block = client.acquireBlock())
            return block;
        usleep(2000);
    }
    return nullptr;
}

int serve(LinkClient& client, int rate, int frames, int requests, int channels)
{
    if (!client.waitAttached(10000)) {
        say("no attach");
        return 1;
    }
    say("attached %d", client.serverPid());
    // The server registers its work right after the attach returns.
    usleep(100000);
    for (int i = 0; i < requests; ++i) {
        uint8_t* block = takeBlock(client);
        if (!block) {
            say("block %d busy", i);
            return 1;
        }
        SlaveSharedInfo* info = sharedInfo(block);
        info->client.audioInNum = 0;
        fillTransport(info->client.syncInfo, rate, 0.5 + i, frames);
        info->client.buffSizeClient = frames;
        info->client.sampleRateClient = rate;
        info->client.directBufferMatch = 1;
        info->client.midiStreamInNumEvents = 2;
        info->client.midiIn[0] = SlaveMidiEvent{0x90, uint8_t(60 + i), 100, 0, 7, 0};
        info->client.midiIn[1] = SlaveMidiEvent{0x80, 61, 0, 5, 3, 0};
        const bool ok = client.exchange(1);
        if (!ok) {
            client.releaseBlock();
            say("block %d failed", i);
            return 1;
        }
        const int32_t count = info->server.midiStreamOutNumEvents;
        const SlaveMidiEvent& first = info->server.midiOut[0];
        const float* a0 = audioChannel(block, 0, frames);
        const float* last = audioChannel(block, channels - 1, frames);
        say("block %d midi=%d first=%d,%d,%d,%d a0=%g alast=%g", i, count, first.status, first.data1, first.port,
            first.frameOffset, double(a0[0]), double(last[frames - 1]));
        client.releaseBlock();
    }
    uint8_t* block = takeBlock(client);
    const bool alive = block && client.exchange(2);
    if (block)
        client.releaseBlock();
    say(alive ? "alive" : "not alive");
    say(client.waitDetached(10000) ? "detached" : "still attached");
    return 0;
}

bool receive(int fd, DecodedMessage& message, int* fds, int maxFds)
{
    uint8_t buffer[kReceiveBufferSize];
    size_t size = 0;
    return receiveMessage(fd, buffer, size, fds, maxFds, 5000) == ReceiveResult::Message
        && decodeMessage(buffer, size, message);
}

int cut(const std::string& folder)
{
    const int listener = listenAt(servicePath(folder, int32_t(getpid())));
    if (listener < 0) {
        say("open failed");
        return 1;
    }
    say("ready %d", int(getpid()));
    pollfd p{listener, POLLIN, 0};
    const int connection = ::poll(&p, 1, 10000) == 1 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    DecodedMessage request;
    int fds[2] = {-1, -1};
    if (connection < 0 || !receive(connection, request, fds, 2) || request.id != AttachRequest || fds[1] < 0) {
        say("no attach");
        return 1;
    }
    const int channel = fds[0];
    say(::ftruncate(fds[1], 0) == 0 ? "cut" : "cut refused");
    MessageBytes message;
    encodeAttachReply(message, request.pid, request.token);
    sendMessage(connection, message, nullptr, 0, kTimeoutMs);
    // The server registers its work right after the attach returns.
    usleep(100000);
    encodeProcessRequest(message, KindProcess);
    DecodedMessage reply;
    const bool answered = sendMessage(channel, message, nullptr, 0, kTimeoutMs)
                       && receive(channel, reply, fds, 0) && reply.id == ProcessReply;
    say(answered ? "answered" : "not answered");
    return 0;
}

int offer(const std::string& folder, int32_t pid, const std::string& kind)
{
    int block = -1;
    if (kind == "sealed") {
        block = makeSealedBlock();
    } else {
        block = ::memfd_create("offer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        const size_t size = kind == "small" ? 4096 : kSharedBlockSize;
        if (block >= 0 && ::ftruncate(block, off_t(size)) == 0 && kind == "small")
            ::fcntl(block, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    }
    int channel[2];
    const int connection = connectTo(servicePath(folder, pid), kTimeoutMs);
    if (block < 0 || !makeChannel(channel) || connection < 0) {
        say("offer failed");
        return 1;
    }
    MessageBytes message;
    encodeAttachRequest(message, int32_t(getpid()), 77, kSharedBlockSize);
    const int handed[2] = {channel[1], block};
    DecodedMessage reply;
    const bool taken = sendMessage(connection, message, handed, 2, kTimeoutMs)
                    && receive(connection, reply, nullptr, 0) && reply.id == AttachReply && reply.token == 77;
    say(taken ? "taken" : "refused");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Log::setSink([](Log::Level, const std::string&) {}, true);
    if (argc < 3)
        return 2;
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    if (mode == "attach" && argc >= 4) {
        trv_ah_server_t* server = trv_ah_server_create(folder);
        const int result = trv_ah_server_attach(server, std::atoi(argv[3]));
        say("attach %d", result);
        trv_ah_server_destroy(server);
        return 0;
    }
    if (mode == "cut")
        return cut(folder);
    if (mode == "offer" && argc >= 5)
        return offer(folder, std::atoi(argv[3]), argv[4]);
    LinkClient client(folder);
    const int rate = argc >= 5 ? std::atoi(argv[3]) : 44100;
    const int frames = argc >= 5 ? std::atoi(argv[4]) : 64;
    if (!client.open(rate, frames)) {
        say("open failed");
        return 1;
    }
    say("ready %d", int(getpid()));
    if (mode == "serve" && argc >= 7)
        return serve(client, rate, frames, std::atoi(argv[5]), std::atoi(argv[6]));
    if (mode == "wait") {
        if (!client.waitAttached(10000)) {
            say("no attach");
            return 1;
        }
        say("attached %d", client.serverPid());
        while (client.isAttached())
            usleep(5000);
        say("detached");
        return 0;
    }
    return 2;
}
