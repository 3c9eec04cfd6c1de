#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvik::link {

// The link's messages: every one sent is 156 bytes, every receive takes a
// 164-byte buffer, fields are packed little-endian behind a 24-byte header
// (bits, size, remote, local, voucher, id). Over the local sockets the
// port fields carry no meaning: descriptors travel beside the bytes.
//
//   9001 attach request  (server -> client): bits 0x80001513, descriptor
//        count 2 at 24, shared block size at 52, server pid at 60, token at 64
//   9002 attach reply    (client -> server): pid echoed at 28, token at 32
//   9003 detach notice   (server -> client): bits 0x1513, pid at 28, token
//        at 32, force flag at 40
//   9007 process request (client -> server): bits 0x1513, kind at 28
//        (1: process one block, 2: only say you are alive)
//   9008 process reply   (server -> client): the low five bits of the
//        request's bits, nothing else
//
// Threads: plain functions on caller-owned buffers; any thread, real-time
// ones included (no allocation, no logging).

constexpr size_t kMessageSize = 156;
constexpr size_t kReceiveBufferSize = 164;

enum MessageId : int32_t {
    AttachRequest = 9001,
    AttachReply = 9002,
    DetachNotice = 9003,
    DetachAnswer = 9004,
    ProcessRequest = 9007,
    ProcessReply = 9008,
};

enum RequestKind : int32_t { KindProcess = 1, KindAlive = 2 };

constexpr uint32_t kAttachBits = 0x80001513u;
constexpr uint32_t kPlainBits = 0x1513u;

using MessageBytes = uint8_t[kMessageSize];

void encodeAttachRequest(MessageBytes out, int32_t serverPid, uint64_t token, uint64_t blockSize);
void encodeAttachReply(MessageBytes out, int32_t serverPid, uint64_t token);
void encodeDetachNotice(MessageBytes out, int32_t serverPid, uint64_t token, bool force);
void encodeProcessRequest(MessageBytes out, int32_t kind);
void encodeProcessReply(MessageBytes out, uint32_t requestBits);

// What a received message says. Fields that its id does not carry are 0.
struct DecodedMessage {
    uint32_t bits = 0;
    int32_t id = 0;
    int32_t pid = 0;
    uint64_t token = 0;
    uint64_t blockSize = 0;
    uint32_t descriptors = 0;
    int32_t kind = 0;
    bool force = false;
};

// Reads a message of exactly 156 bytes whose size field says 156 and whose
// id is one of the link's; false for anything else (out then says nothing).
bool decodeMessage(const uint8_t* data, size_t size, DecodedMessage& out);

} // namespace tarvik::link
