// The link's readers as the other process can feed them: one message (its
// length in the first byte, then its bytes) through the decoder, and the
// rest laid over the shared information that the client writes, read by
// the slave device's MIDI reader and answered by its writer. Whatever the
// bytes, a decoded message encodes back to the same fields, the MIDI lists
// hold at most 1353 events per port with offsets inside the block and in
// order, the server half never claims more than 1353 records, and audio
// channels outside the area are refused.
#include "FuzzSupport.h"
#include "devices/slave/SlaveLinkIO.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkMessage.h"

#include <cstring>
#include <vector>

namespace {

using namespace tarvik;
using namespace tarvik::link;

void checkMessage(const uint8_t* data, size_t size)
{
    DecodedMessage m;
    if (!decodeMessage(data, size, m))
        return;
    NODLET_FUZZ_CHECK(size == kMessageSize);
    MessageBytes again;
    switch (m.id) {
    case AttachRequest:
        encodeAttachRequest(again, m.pid, m.token, m.blockSize);
        break;
    case AttachReply:
        encodeAttachReply(again, m.pid, m.token);
        break;
    case DetachNotice:
        encodeDetachNotice(again, m.pid, m.token, m.force);
        break;
    case ProcessRequest:
        encodeProcessRequest(again, m.kind);
        break;
    default:
        return;
    }
    DecodedMessage back;
    NODLET_FUZZ_CHECK(decodeMessage(again, kMessageSize, back));
    NODLET_FUZZ_CHECK(back.id == m.id && back.pid == m.pid && back.token == m.token && back.kind == m.kind);
    NODLET_FUZZ_CHECK(back.force == m.force);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t messageSize = std::min<size_t>(data[0], size - 1);
    // Exactly the message's bytes, so that a read past them is found.
    std::vector<uint8_t> message(data + 1, data + 1 + messageSize);
    checkMessage(message.data(), message.size());

    static uint8_t block[kSharedBlockSize];
    std::memset(block, 0, sizeof block);
    const size_t rest = size - 1 - messageSize;
    std::memcpy(block + kSharedInfoOffset, data + 1 + messageSize, std::min(rest, sizeof(SlaveSharedInfo)));
    SlaveSharedInfo* info = sharedInfo(block);

    const size_t ports = size_t(info->client.directBufferMatch % 5);  // 0..4 lists
    static std::vector<MIDIEvent> lists[4];
    for (auto& list : lists) {
        list.reserve(kMaxMidiEvents);
        list.clear();
    }
    const int32_t frames = info->client.buffSizeClient;
    SlaveLinkIO::readClientMidi(info->client, lists, ports, frames);
    size_t total = 0;
    for (size_t p = 0; p < 4; ++p) {
        const std::vector<MIDIEvent>& list = lists[p];
        NODLET_FUZZ_CHECK(list.size() <= size_t(kMaxMidiEvents));
        total += list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            NODLET_FUZZ_CHECK(list[i].offset >= 0);
            NODLET_FUZZ_CHECK(frames <= 0 || list[i].offset < frames);
            NODLET_FUZZ_CHECK(i == 0 || list[i - 1].offset <= list[i].offset);
        }
    }
    NODLET_FUZZ_CHECK(total <= size_t(kMaxMidiEvents));

    // The server half as the other process left it, then written to.
    for (size_t p = 0; p < 4; ++p)
        SlaveLinkIO::appendServerMidi(info->server, lists[p].data(), lists[p].size(), uint8_t(p));
    SlaveLinkIO::appendServerMidi(info->server, lists[0].data(), lists[0].size(), 0);
    NODLET_FUZZ_CHECK(info->server.midiStreamOutNumEvents >= 0);
    NODLET_FUZZ_CHECK(info->server.midiStreamOutNumEvents <= kMaxMidiEvents);

    const int32_t channel = info->server.audioOutNum;
    if (float* out = audioChannel(block, channel, frames)) {
        NODLET_FUZZ_CHECK(reinterpret_cast<uint8_t*>(out + frames) <= block + 233472);
        out[frames - 1] = 1.0f;
    }
    return 0;
}
