#include "devices/midi/MIDIDriver.h"

#include "platform/hosttime/PHostTime.h"
#include "platform/midi/PMIDIBackend.h"

#include <cstring>

namespace tarvik {

MIDIDriver::MIDIDriver(bool isInput, bool isVirtual) : isInput_(isInput), isVirtual_(isVirtual)
{
    if (isInput_) {
        ring_ = std::make_unique<MIDIRingEntry[]>(kRingSize);
        sysex_ = std::make_unique<uint8_t[]>(kSysexSize);
    }
}

MIDIDriver::~MIDIDriver()
{
    setActive(false);
    PMIDIBackend* backend = PMIDIBackend::installed();
    if (connection_)
        backend->disconnect(connection_);
    if (isVirtual_ && virtualEndpoint_)
        backend->disposeEndpoint(virtualEndpoint_);
}

bool MIDIDriver::openInput(int32_t id)
{
    const PMIDIEndpoint source = endpoint(id);
    if (!isInput_ || !source)
        return false;
    writeIndex_.store(0, std::memory_order_relaxed);
    readIndex_.store(0, std::memory_order_relaxed);
    sysexWritten_.store(0, std::memory_order_relaxed);
    sysexRead_.store(0, std::memory_order_relaxed);
    sysexEnded_.store(0, std::memory_order_relaxed);
    connection_ = PMIDIBackend::installed()->connectSource(source, "Input port" + std::to_string(id),
                                                           &MIDIDriver::readProc, this);
    return connection_ != 0;
}

bool MIDIDriver::openOutput(int32_t id)
{
    destination_ = endpoint(id);
    return !isInput_ && destination_ != 0;
}

void MIDIDriver::setActive(bool on)
{
    std::lock_guard<std::mutex> g(activeLock_);
    active_.store(on, std::memory_order_release);
}

void MIDIDriver::readProc(const PMIDIPacket* packets, size_t count, void* driver)
{
    if (driver)
        static_cast<MIDIDriver*>(driver)->readPackets(packets, count);
}

// The parser keeps the pending short message (status and at most three
// data bytes: further data bytes before the next status byte are dropped)
// and follows system exclusive across packets: its data bytes go to the
// sysex buffer up to F7, real-time bytes among them are messages of their
// own, and any other status byte cuts the message off (left as it is, with
// no F7) and is then read as usual. Any byte stream is safe.
void MIDIDriver::readPackets(const PMIDIPacket* packets, size_t count)
{
    if (!packets || !isInput_)
        return;
    for (size_t p = 0; p < count; ++p) {
        const PMIDIPacket& packet = packets[p];
        if (packet.length == 0 || !packet.bytes)
            continue;
        const uint64_t timeNs = packet.timeNs ? packet.timeNs : PHostTimeNanos();
        const uint8_t* b = packet.bytes;
        const size_t n = packet.length;
        uint8_t pending[4] = {0, 0, 0, 0};
        size_t dataIndex = 1;
        size_t i = 0;
        while (i < n) {
            const uint8_t byte = b[i];
            if (byte == 0xF0 || (sysexInProgress_ && (byte < 0x80 || byte == 0xF7))) {
                if (byte == 0xF0)
                    endSysex();  // a new F0 cuts off the message before it
                sysexInProgress_ = true;
                i = scanSysex(b, i, n);
            } else if (byte & 0x80) {
                if (byte < 0xF8)
                    endSysex();  // a real-time byte leaves the message going
                if (pending[0])
                    store(pending, timeNs);
                pending[0] = byte;
                pending[1] = pending[2] = pending[3] = 0;
                dataIndex = 1;
                ++i;
            } else {
                if (dataIndex < 4)
                    pending[dataIndex++] = byte;
                ++i;
            }
        }
        if (pending[0])
            store(pending, timeNs);
    }
}

// Appends the run from b[from] (F0, F7 or a data byte) over the data bytes
// that follow, with the F7 that ends it; the index of the first byte left.
size_t MIDIDriver::scanSysex(const uint8_t* b, size_t from, size_t n)
{
    size_t end = b[from] == 0xF7 ? from : from + 1;
    while (end < n && b[end] < 0x80)
        ++end;
    if (end < n && b[end] == 0xF7) {
        appendSysex(b + from, end + 1 - from);
        endSysex();
        return end + 1;
    }
    appendSysex(b + from, end - from);
    return end;
}

void MIDIDriver::endSysex()
{
    if (!sysexInProgress_)
        return;
    sysexInProgress_ = false;
    // Published after the bytes: a take that sees the end sees them too.
    sysexEnded_.store(sysexWritten_.load(std::memory_order_relaxed), std::memory_order_release);
}

void MIDIDriver::store(const uint8_t pending[4], uint64_t timeNs)
{
    if (!active_.load(std::memory_order_acquire))
        return;
    const uint32_t w = writeIndex_.load(std::memory_order_relaxed);
    const uint32_t next = uint32_t((w + 1) % kRingSize);
    if (next == readIndex_.load(std::memory_order_acquire)) {
        // Full: the newest message goes, the waiting ones stay.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    MIDIRingEntry& e = ring_[w];
    e.status = pending[0];
    e.data1 = pending[1];
    e.data2 = pending[2];
    e.data3 = pending[3];
    e.timeNs = timeNs;
    writeIndex_.store(next, std::memory_order_release);
}

void MIDIDriver::appendSysex(const uint8_t* bytes, size_t count)
{
    if (!active_.load(std::memory_order_acquire) || count == 0)
        return;
    const uint64_t w = sysexWritten_.load(std::memory_order_relaxed);
    const uint64_t held = w - sysexRead_.load(std::memory_order_acquire);
    if (held + count > kSysexSize - 1) {
        sysexOverflows_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    for (size_t k = 0; k < count; ++k)
        sysex_[(w + k) % kSysexSize] = bytes[k];
    sysexWritten_.store(w + count, std::memory_order_release);
}

bool MIDIDriver::takeEntry(MIDIRingEntry& out)
{
    if (!ring_)
        return false;
    const uint32_t r = readIndex_.load(std::memory_order_relaxed);
    if (r == writeIndex_.load(std::memory_order_acquire))
        return false;
    out = ring_[r];
    readIndex_.store(uint32_t((r + 1) % kRingSize), std::memory_order_release);
    return true;
}

void MIDIDriver::drainRing()
{
    // The consumer only moves its own index: resetting the producer's index
    // from here could hand out a half-written entry.
    if (ring_)
        readIndex_.store(writeIndex_.load(std::memory_order_acquire), std::memory_order_release);
}

size_t MIDIDriver::takeSysex(uint8_t* out, size_t capacity)
{
    if (!sysex_)
        return 0;
    // Only ended messages go, so that a message arriving over several takes
    // is handed out whole; the unfinished one stays for a later take unless
    // it alone fills the capacity (it could never go whole then).
    const uint64_t r = sysexRead_.load(std::memory_order_relaxed);
    const uint64_t ended = sysexEnded_.load(std::memory_order_acquire);
    const uint64_t w = sysexWritten_.load(std::memory_order_acquire);
    size_t n = ended > r ? size_t(ended - r) : 0;
    if (n == 0 && w - r >= capacity)
        n = capacity;
    if (n > capacity)
        n = capacity;
    for (size_t k = 0; k < n; ++k)
        out[k] = sysex_[(r + k) % kSysexSize];
    sysexRead_.store(r + n, std::memory_order_release);
    return n;
}

size_t MIDIDriver::messageLength(uint8_t s)
{
    const uint8_t t = s < 0xF0 ? (s & 0xF0) : s;
    switch (t) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
    case 0xF2:
        return 3;
    case 0xC0:
    case 0xD0:
    case 0xF1:
    case 0xF3:
        return 2;
    default:
        return s < 0x80 ? 3 : 1;
    }
}

bool MIDIDriver::out(const uint8_t* bytes, size_t count, uint64_t timeNs)
{
    PMIDIBackend* backend = PMIDIBackend::installed();
    if (isVirtual_)
        return virtualEndpoint_ && backend->emit(virtualEndpoint_, bytes, count, timeNs);
    return destination_ && backend->send(destination_, bytes, count, timeNs);
}

void MIDIDriver::sendMessage(const uint8_t message[3], int32_t offset, uint64_t blockHostNs, double invBlockSize,
                             double blockDuration)
{
    if (isInput_)
        return;
    const size_t length = messageLength(message[0]);
    const double at = double(offset) * 1000000000.0 * invBlockSize * blockDuration + double(blockHostNs);
    out(message, length, at > 0.0 ? uint64_t(at) : 0);
}

void MIDIDriver::sendBytes(const uint8_t* bytes, size_t count)
{
    if (isInput_ || !bytes || count == 0 || count > kPacketBufferSize)
        return;
    const uint64_t now = PHostTimeNanos();
    // The service copies what it is given before send returns, so the
    // caller's buffer (rewritten every block) may change at once. A run is
    // cut into its messages: system exclusive up to its F7 (or up to the
    // status byte that cut it off on the way in), others by their length.
    size_t i = 0;
    while (i < count) {
        size_t length = 0;
        if (bytes[i] == 0xF0) {
            size_t end = i + 1;
            while (end < count && (bytes[end] < 0x80 || bytes[end] >= 0xF8))
                ++end;
            length = (end < count && bytes[end] == 0xF7 ? end + 1 : end) - i;
        } else if (bytes[i] & 0x80) {
            length = messageLength(bytes[i]);
        } else {
            ++i;  // a stray data byte starts no message
            continue;
        }
        if (i + length > count)
            break;
        out(bytes + i, length, now);
        i += length;
    }
}

void MIDIDriver::setVirtualName(const std::string& name)
{
    if (isVirtual_ && virtualEndpoint_)
        PMIDIBackend::installed()->setName(virtualEndpoint_, name);
}

} // namespace tarvik
