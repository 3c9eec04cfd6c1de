#pragma once
#include "devices/midi/MIDIPortInfo.h"
#include "platform/midi/PMIDITypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

class PMIDIBackend;

// The program's only contact with the MIDI service (platform/midi).
//
// Class-wide: the client, the registry of every port the program offers
// (the service's destinations, then its sources, then our virtual
// destinations and virtual sources, each under a device id that is never
// reused), and the notification procedure that turns ports coming, going
// and changing names into instance events 18, 19 and 20 for the device
// manager.
//
// One object per opened endpoint: an input (connected to a source, or one
// of our virtual destinations) receives on the service's thread, parses the
// bytes and leaves short messages in a 4096-entry ring and system-exclusive
// bytes in a 64 KiB buffer, which the MIDI device module empties once per
// block; an output (to a destination, or out of one of our virtual
// sources) sends what the module hands it, stamped to the sample offset.
//
// Threads: the registry (createClient, teardown, the lookups) is guarded by
// "MIDIReg"; the GUI thread builds and reads it, the notification procedure
// changes it on the service's thread and posts its events after releasing
// the lock. readPackets runs on the service's receive thread (never waits,
// never allocates); the take* calls on the block's thread (one consumer);
// the ring and the sysex buffer are single-producer single-consumer with
// release/acquire indices. send* on the block's thread. start/stop (active)
// on the GUI thread under "MCM".
class MIDIDriver {
public:
    static constexpr size_t kRingSize = 4096;
    static constexpr size_t kSysexSize = 65536;
    static constexpr size_t kPacketBufferSize = 65536;
    static constexpr int32_t kDefaultUniqueIdBase = 0x4E4F444C;
    // Unique-id collisions tried before a virtual port goes without one.
    static constexpr int kUniqueIdAttempts = 64;

    // Class-wide set-up (start-up, before the device manager's init)
    struct Config {
        std::string clientName = "Nodlet";
        std::vector<std::string> virtualDestinationNames;
        std::vector<std::string> virtualSourceNames;
        int numVirtualDestinations = 0;
        int numVirtualSources = 0;
        int32_t uniqueIdBase = kDefaultUniqueIdBase;
    };
    static void configure(const Config& config);
    // count virtual ports per direction named "<client> %2d" from 1.
    static Config virtualPortConfig(const std::string& clientName, int count);
    static Config config();

    // Builds the registry (see the class comment); GUI thread. Idempotent
    // until teardown.
    static void createClient();
    static bool isInitialised();
    // Disposes every virtual driver and the client, forgets every port.
    static void teardown();

    // Registry lookups (GUI thread)
    static std::vector<MIDIPortInfo> portInfos();
    static bool portInfo(int32_t id, MIDIPortInfo& out);
    static PMIDIEndpoint endpoint(int32_t id);
    static MIDIDriver* virtualDriver(int32_t id);
    static int32_t uniqueIdBase();
    static int32_t nextId();
    // Name, manufacturer and model, or the display name ("MIDI.useDisplayName").
    static std::string getEndpointName(PMIDIEndpoint endpoint);
    // The service's notification procedure.
    static void notifyProc(const PMIDINotification& notification);

    // One endpoint
    // A virtual driver (the registry makes them) or, with isVirtual false, a
    // service port that the module opens with openInput / openOutput.
    explicit MIDIDriver(bool isInput, bool isVirtual = true);
    ~MIDIDriver();
    MIDIDriver(const MIDIDriver&) = delete;
    MIDIDriver& operator=(const MIDIDriver&) = delete;

    // Connects to the source of the device id; false when it has none.
    bool openInput(int32_t id);
    // Aims at the destination of the device id; false when it has none.
    bool openOutput(int32_t id);

    // Service receive thread: parses packets into the ring and the sysex buffer.
    static void readProc(const PMIDIPacket* packets, size_t count, void* driver);
    void readPackets(const PMIDIPacket* packets, size_t count);

    // GUI thread: incoming data is stored only while active.
    void setActive(bool on);
    bool isActive() const { return active_.load(std::memory_order_acquire); }

    // Block thread (the one consumer): the next ring entry, false when empty.
    bool takeEntry(MIDIRingEntry& out);
    // Drops everything waiting in the ring (offline rendering).
    void drainRing();
    // Moves the held sysex bytes of ended messages (at most capacity) into
    // out; their count. An unfinished message waits for its end, unless it
    // fills the capacity by itself.
    size_t takeSysex(uint8_t* out, size_t capacity);
    // Messages the full ring refused since the last call (any thread).
    uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }
    uint64_t takeSysexOverflows() { return sysexOverflows_.exchange(0, std::memory_order_relaxed); }

    // Block thread: one short message (1, 2 or 3 bytes by its first byte) at
    // a sample offset of the block.
    void sendMessage(const uint8_t message[3], int32_t offset, uint64_t blockHostNs, double invBlockSize,
                     double blockDuration);
    // Block thread: a run of bytes now (system exclusive, or messages).
    void sendBytes(const uint8_t* bytes, size_t count);
    // GUI thread: renames our virtual endpoint (others see it).
    void setVirtualName(const std::string& name);

    bool isInput() const { return isInput_; }
    bool isVirtual() const { return isVirtual_; }
    PMIDIEndpoint getVirtualEndpoint() const { return virtualEndpoint_; }
    bool sysexInProgress() const { return sysexInProgress_; }
    // The registry binds a virtual driver to the endpoint it made.
    void setVirtualEndpoint(PMIDIEndpoint endpoint) { virtualEndpoint_ = endpoint; }

    // Bytes of the message that starts with this byte (1, 2 or 3).
    static size_t messageLength(uint8_t first);

private:
    void store(const uint8_t pending[4], uint64_t timeNs);
    void appendSysex(const uint8_t* bytes, size_t count);
    size_t scanSysex(const uint8_t* b, size_t from, size_t n);
    void endSysex();
    bool out(const uint8_t* bytes, size_t count, uint64_t timeNs);

    const bool isInput_;
    const bool isVirtual_;
    std::atomic<bool> active_{false};
    bool sysexInProgress_ = false;  // receive thread only
    PMIDIConnection connection_ = 0;
    PMIDIEndpoint virtualEndpoint_ = 0;
    PMIDIEndpoint destination_ = 0;
    std::unique_ptr<MIDIRingEntry[]> ring_;
    std::atomic<uint32_t> writeIndex_{0};
    std::atomic<uint32_t> readIndex_{0};
    std::unique_ptr<uint8_t[]> sysex_;
    std::atomic<uint64_t> sysexWritten_{0};  // running byte counts of the sysex ring
    std::atomic<uint64_t> sysexRead_{0};
    std::atomic<uint64_t> sysexEnded_{0};  // written count at the end of the last ended message
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> sysexOverflows_{0};
    std::mutex activeLock_;  // "MCM"
};

} // namespace tarvik
