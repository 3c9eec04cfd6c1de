/*
 * Turns the link's messages into fixed-size byte buffers and back. Each encoder starts with
 * header, which clears the whole buffer, and then adds whatever fields it has at fixed offsets
 * with put32 and put64. decodeMessage goes the other way with get32 and get64, choosing by the id
 * which offsets to read. Nothing is kept between calls.
 */
#include "platform/link/LinkMessage.h"

#include <cstring>

namespace tarvik::link {

namespace {

// Byte-wise so that packed fields at odd offsets and the byte order are
// right on any host.
void put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

void put64(uint8_t* at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const uint8_t* at)
{
    uint32_t v = 0;
    // The highest byte goes in first: 13 15 00 80 in memory becomes 0x80001513.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

uint64_t get64(const uint8_t* at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

void header(MessageBytes out, uint32_t bits, int32_t id)
{
    // Clearing first makes the unused fields and the tail zero, so no leftover bytes of the
    // caller's buffer are sent.
    std::memset(out, 0, kMessageSize);
    put32(out + 0, bits);
    put32(out + 4, uint32_t(kMessageSize));
    put32(out + 20, uint32_t(id));
}

} // namespace

void encodeAttachRequest(MessageBytes out, int32_t serverPid, uint64_t token, uint64_t blockSize)
{
    header(out, kAttachBits, AttachRequest);
    put32(out + 24, 2);
    // Two port descriptors (request channel, shared block): disposition
    // copy-send (19) in byte 10 of each, type 0.
    out[28 + 10] = 19;
    out[40 + 10] = 19;
    // The two 12-byte descriptors take bytes 28 to 51, so the plain fields start at 52.
    put64(out + 52, blockSize);
    put32(out + 60, uint32_t(serverPid));
    put64(out + 64, token);
}

void encodeAttachReply(MessageBytes out, int32_t serverPid, uint64_t token)
{
    header(out, kPlainBits, AttachReply);
    put32(out + 28, uint32_t(serverPid));
    put64(out + 32, token);
}

void encodeDetachNotice(MessageBytes out, int32_t serverPid, uint64_t token, bool force)
{
    header(out, kPlainBits, DetachNotice);
    put32(out + 28, uint32_t(serverPid));
    put64(out + 32, token);
    put32(out + 40, force ? 1 : 0);
}

void encodeProcessRequest(MessageBytes out, int32_t kind)
{
    header(out, kPlainBits, ProcessRequest);
    put32(out + 28, uint32_t(kind));
}

void encodeProcessReply(MessageBytes out, uint32_t requestBits)
{
    // For a request with bits 0x1513 this leaves 0x13.
    header(out, requestBits & 0x1Fu, ProcessReply);
}

bool decodeMessage(const uint8_t* data, size_t size, DecodedMessage& out)
{
    out = DecodedMessage{};
    // The length is compared before any field is fetched, so the fixed offsets below, up to byte
    // 71, stay inside data.
    if (!data || size != kMessageSize || get32(data + 4) != kMessageSize)
        return false;
    // Filling a local copy leaves out at its zero defaults when the id is unknown.
    DecodedMessage m;
    m.bits = get32(data);
    m.id = int32_t(get32(data + 20));
    switch (m.id) {
    case AttachRequest:
        m.descriptors = get32(data + 24);
        m.blockSize = get64(data + 52);
        m.pid = int32_t(get32(data + 60));
        m.token = get64(data + 64);
        break;
    case AttachReply:
    case DetachNotice:
    case DetachAnswer:
        m.pid = int32_t(get32(data + 28));
        m.token = get64(data + 32);
        m.force = m.id == DetachNotice && get32(data + 40) != 0;
        break;
    case ProcessRequest:
        m.kind = int32_t(get32(data + 28));
        break;
    case ProcessReply:
        break;
    default:
        return false;
    }
    out = m;
    return true;
}

} // namespace tarvik::link
