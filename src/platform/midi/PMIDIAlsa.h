#pragma once
#include "platform/midi/PMIDIBackend.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _snd_seq;
struct snd_midi_event;

namespace tarvik {

// The MIDI service on the ALSA sequencer. The client is a sequencer client
// of the given name; every port of another client that others may read
// from is a source, every port they may write to a destination (a duplex
// port is both, as two endpoints). Our virtual destinations and sources are
// ports of our client that other programs subscribe to. Incoming events are
// turned back into bytes; outgoing bytes into events, scheduled on a
// real-time queue of our own when stamped in the future. Port start, exit
// and change announcements of other clients become notifications.
//
// Threads: the reader thread ("PMIDIAlsa") polls the sequencer and runs
// the read procedures and notifications; it holds the lock "PMIDIAlsa"
// while it runs a read procedure, so that disconnect and dispose (GUI
// thread) never race one. send and emit take no lock: they write one event
// straight into the sequencer (system exclusive one sender at a time; a
// second at the same moment is refused rather than kept waiting).
class PMIDIAlsa : public PMIDIBackend {
public:
    PMIDIAlsa() = default;
    ~PMIDIAlsa() override;

    // Whether a sequencer can be opened on this machine.
    static bool available();

    bool openClient(const std::string& name, Notify notify) override;
    void closeClient() override;
    bool isOpen() const override { return seq_ != nullptr; }
    std::string serviceName() const override { return "ALSA"; }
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

    // Our client's number on the sequencer (-1 while closed).
    int clientId() const { return clientId_; }
    // The endpoint of one sequencer address.
    static PMIDIEndpoint sourceOf(int client, int port);
    static PMIDIEndpoint destinationOf(int client, int port);

private:
    struct Port {
        PMIDIReadProc proc = nullptr;
        void* ref = nullptr;
        PMIDIEndpoint connectedTo = 0;  // input connections: the source
    };

    std::vector<PMIDIEndpoint> list(bool sources);
    bool describe(int client, int port, PMIDIEndpointProperties& out, unsigned& caps);
    int createPort(const std::string& name, unsigned caps);
    void readerLoop();
    void handleEvent(void* event);
    void announce(PMIDINotification::Kind kind, int client, int port);
    bool output(int fromPort, int toClient, int toPort, const uint8_t* bytes, size_t count, uint64_t timeNs);

    _snd_seq* seq_ = nullptr;
    snd_midi_event* decoder_ = nullptr;  // reader thread only
    int clientId_ = -1;
    int hiddenPort_ = -1;  // sends and receives the announcements
    int queue_ = -1;
    uint64_t queueStartNs_ = 0;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic_flag sysexBusy_ = ATOMIC_FLAG_INIT;
    std::thread reader_;
    Notify notify_;
    std::mutex lock_;  // "PMIDIAlsa": ports_, known_, uniqueIds_
    std::map<int, Port> ports_;
    std::map<PMIDIEndpoint, PMIDIEndpointProperties> known_;  // others, kept until their removal ran
    std::map<PMIDIEndpoint, int32_t> uniqueIds_;              // ours
    std::vector<uint8_t> readBuffer_;                         // reader thread only
};

} // namespace tarvik
