#pragma once
#include "platform/midi/PMIDITypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The MIDI service of the machine as the MIDI driver needs it: one client,
// the endpoints it can see, our own virtual sources and destinations, input
// connections to sources, sending, and notifications when endpoints come,
// go or change their names. PMIDIAlsa implements it on the ALSA sequencer;
// PMIDIInProcess is a service inside the process that tests drive.
//
// Threads: client, endpoint and connection calls on the GUI thread; send
// and emit from the block's thread (they never wait); read procedures and
// notifications arrive on the back end's own thread (PMIDIInProcess: on the
// thread that drives it).
class PMIDIBackend {
public:
    using Notify = std::function<void(const PMIDINotification&)>;

    virtual ~PMIDIBackend() = default;

    // Opens the client under the name; false when the service is missing.
    virtual bool openClient(const std::string& name, Notify notify) = 0;
    // Disposes every endpoint and connection the client made.
    virtual void closeClient() = 0;
    virtual bool isOpen() const = 0;
    // The service's name, shown as the interface of its endpoints.
    virtual std::string serviceName() const = 0;

    // Endpoints of others (not ours), in the service's order.
    virtual std::vector<PMIDIEndpoint> sources() = 0;
    virtual std::vector<PMIDIEndpoint> destinations() = 0;
    // False when the endpoint is gone.
    virtual bool properties(PMIDIEndpoint endpoint, PMIDIEndpointProperties& out) = 0;

    // Our own ports that other programs see; 0 on failure.
    virtual PMIDIEndpoint createVirtualDestination(const std::string& name, PMIDIReadProc proc, void* ref) = 0;
    virtual PMIDIEndpoint createVirtualSource(const std::string& name) = 0;
    // False when another endpoint holds the id already.
    virtual bool setUniqueId(PMIDIEndpoint endpoint, int32_t id) = 0;
    // Renames one of our ports (others see the new name).
    virtual void setName(PMIDIEndpoint endpoint, const std::string& name) = 0;
    virtual void disposeEndpoint(PMIDIEndpoint endpoint) = 0;

    // Receives what a source sends; 0 on failure.
    virtual PMIDIConnection connectSource(PMIDIEndpoint source, const std::string& portName, PMIDIReadProc proc,
                                          void* ref) = 0;
    virtual void disconnect(PMIDIConnection connection) = 0;

    // Sends bytes to a destination, or out of one of our virtual sources to
    // its listeners, to be delivered at timeNs (host nanoseconds; now when
    // in the past). Complete messages only; false when the service refused.
    virtual bool send(PMIDIEndpoint destination, const uint8_t* bytes, size_t count, uint64_t timeNs) = 0;
    virtual bool emit(PMIDIEndpoint virtualSource, const uint8_t* bytes, size_t count, uint64_t timeNs) = 0;

    // The back end the driver uses: installed one, else the ALSA sequencer
    // made on first use. GUI thread.
    static PMIDIBackend* installed();
    // The installed back end only; null when none is (the default is not
    // made). Any thread.
    static PMIDIBackend* chosen();
    // Replaces the back end (tests install PMIDIInProcess); null goes back
    // to the default on next use. The caller keeps ownership.
    static void install(PMIDIBackend* backend);
};

} // namespace tarvik
