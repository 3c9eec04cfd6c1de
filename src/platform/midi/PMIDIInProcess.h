#pragma once
#include "platform/midi/PMIDIBackend.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

// A MIDI service inside the process. Besides the client side it plays the
// other programs: tests add, remove and rename their endpoints, send from
// their sources, send into our virtual destinations, and read what reached
// their destinations and what our virtual sources emitted. Notifications
// (also of our own endpoints, as a real service reports them) wait until
// pump(), the stand-in for the client's run loop; read procedures run at
// once on the thread that sends.
//
// Threads: any; one lock ("PMIDIInProcess") guards the tables and is
// released before a read procedure or notification runs. Test use only: a
// send from the block's thread takes the lock.
class PMIDIInProcess : public PMIDIBackend {
public:
    struct Sent {
        PMIDIEndpoint endpoint = 0;
        std::vector<uint8_t> bytes;
        uint64_t timeNs = 0;
    };

    bool openClient(const std::string& name, Notify notify) override;
    void closeClient() override;
    bool isOpen() const override;
    std::string serviceName() const override { return "InProcess"; }
    std::vector<PMIDIEndpoint> sources() override;
    std::vector<PMIDIEndpoint> destinations() override;
    bool properties(PMIDIEndpoint endpoint, PMIDIEndpointProperties& out) override;
    PMIDIEndpoint createVirtualDestination(const std::string& name, PMIDIReadProc proc, void* ref) override;
    PMIDIEndpoint createVirtualSource(const std::string& name) override;
    bool setUniqueId(PMIDIEndpoint endpoint, int32_t id) override;
    void setName(PMIDIEndpoint endpoint, const std::string& name) override;
    void disposeEndpoint(PMIDIEndpoint endpoint) override;
    PMIDIConnection connectSource(PMIDIEndpoint source, const std::string& portName, PMIDIReadProc proc,
                                  void* ref) override;
    void disconnect(PMIDIConnection connection) override;
    bool send(PMIDIEndpoint destination, const uint8_t* bytes, size_t count, uint64_t timeNs) override;
    bool emit(PMIDIEndpoint virtualSource, const uint8_t* bytes, size_t count, uint64_t timeNs) override;

    // The other programs
    PMIDIEndpoint addSource(const std::string& name, const std::string& manufacturer = "",
                            const std::string& model = "");
    PMIDIEndpoint addDestination(const std::string& name, const std::string& manufacturer = "",
                                 const std::string& model = "");
    // Reports the removal; the endpoint's properties read until then.
    void remove(PMIDIEndpoint endpoint);
    void rename(PMIDIEndpoint endpoint, const std::string& name);
    // An endpoint the service lists as absent (a broken device).
    PMIDIEndpoint addBrokenDestination();
    // Delivers packets from a source to every connection of it, or into one
    // of our virtual destinations.
    void deliver(PMIDIEndpoint endpoint, const std::vector<PMIDIPacket>& packets);
    void deliver(PMIDIEndpoint endpoint, const std::vector<uint8_t>& bytes, uint64_t timeNs);
    // Runs the queued notifications; answers how many ran.
    size_t pump();
    // What reached an endpoint (a destination of others, or emitted by one
    // of our virtual sources), in order.
    std::vector<Sent> sentTo(PMIDIEndpoint endpoint) const;
    void clearSent();
    // Our virtual endpoint of that name, or 0.
    PMIDIEndpoint findOwn(const std::string& name) const;
    size_t connectionCount() const;

    // Failure switches.
    bool failOpen = false;
    bool failVirtualPorts = false;
    bool refuseUniqueIds = false;

private:
    struct Endpoint {
        bool isSource = false;
        bool ours = false;
        bool broken = false;
        PMIDIEndpointProperties props;
        PMIDIReadProc proc = nullptr;  // our virtual destinations
        void* ref = nullptr;
    };
    struct Connection {
        PMIDIEndpoint source = 0;
        PMIDIReadProc proc = nullptr;
        void* ref = nullptr;
    };

    PMIDIEndpoint addOthers(bool isSource, const std::string& name, const std::string& manufacturer,
                            const std::string& model);
    PMIDIEndpoint addOwn(bool isSource, const std::string& name, PMIDIReadProc proc, void* ref);
    void queue(PMIDINotification::Kind kind, PMIDIEndpoint endpoint, bool isSource);

    mutable std::mutex lock_;
    bool open_ = false;
    Notify notify_;
    PMIDIEndpoint next_ = 1;
    int32_t nextUniqueId_ = 1000;
    std::map<PMIDIEndpoint, Endpoint> endpoints_;
    std::map<PMIDIConnection, Connection> connections_;
    PMIDIConnection nextConnection_ = 1;
    std::deque<PMIDINotification> pending_;
    std::vector<PMIDIEndpoint> removed_;  // erased once their removal was pumped
    std::vector<Sent> sent_;
};

} // namespace tarvik
