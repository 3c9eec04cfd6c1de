#pragma once
#include "model/module/AtomicSnapshot.h"
#include "model/groups/NodletGroupListener.h"
#include "osc/packet/OSCSendArgument.h"
#include "osc/server/OSCServerSocket.h"
#include "osc/packet/OSCTimeTag.h"
#include "util/threads/MutexOLD.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class Nodlet;
class OSCClientWindow;
class OSCSendQueue;
class Parameter;

// The process-wide OSC sender. It keeps the configured servers ("OSC.servers":
// per server id, name, address and port, each followed by ";", with ";" and
// "\" in texts escaped by "\"), one UDP socket per server, and the routes:
// which module (by UID) reports to which server. Each change of a routed
// module's parameter becomes one packet per route (one bundle holding one
// message, time tag {0, 0}, or {0, 1} with "OSC.alternateTimestamps" 1),
// queued for the send thread.
//
// Sending is real-time safe: sendParameter, sendCreatorMessage and
// sendMIDIMessage read an immutable snapshot of the routes (no blocking
// lock), build the packet on the stack and copy it into the bounded send
// queue (no allocation; a full queue drops the packet). Host names are looked
// up only where servers are added or edited (GUI thread). A queued packet
// holds its server's socket, so removing a server never frees a socket that
// a packet still needs.
//
// Threads: the send operations, makeAddress and the queries on any thread;
// construction, destruction, server and route edits, the send thread's start
// and stop, and the window list on the GUI thread. Edits take "OSCCB2OSC"
// (routes) before "OSCCS" (servers); neither is taken by the senders.
class OSCClient : public Singleton<OSCClient>, public NodletGroupListener {
public:
    static constexpr size_t kPacketBytes = 1024;

    // Starts the send thread (and sets running); nothing when running.
    void startSending();
    // Stops the send thread, waiting at most timeout for it; queued packets
    // are dropped. Nothing when not running.
    void stopSending(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    // Resolves the host and makes a UDP socket bound to any local port; null
    // (logged) on failure. Blocks on the host lookup: not a real-time thread.
    static std::shared_ptr<OSCServerSocket> openSocket(const std::string& host, int32_t port);
    // Writes "OSC.servers".
    void saveServers();
    // Ports must be 1..65535, name and address not empty.
    bool addServer(const std::string& name, const std::string& address, int32_t port, int32_t& id,
                   OSCClientWindow* origin);
    bool editServer(int32_t id, const std::string& name, const std::string& address, int32_t port,
                    OSCClientWindow* origin);
    bool removeServer(int32_t id, OSCClientWindow* origin);
    void getServers(std::vector<int32_t>& out);
    bool getServer(int32_t id, std::string& name, std::string& address, int32_t& port);

    bool isRouted(const std::string& uid, int32_t id);
    bool addRoute(const std::string& uid, int32_t id);
    bool removeRoute(const std::string& uid, int32_t id);
    void getRoutedModules(std::vector<std::string>& out, int32_t id);
    // Drops the routes of a module removed from its group.
    void groupChanged(const NodletGroupEvent& event) override;

    // "/" and the names of the enclosing groups (not the patch's root group),
    // the module's name, "/" and the name, as the user gave them.
    static void makeAddress(const Nodlet* module, const std::string& name, std::string& out);
    // The same into a fixed buffer; false when it does not fit.
    static bool makeAddress(const Nodlet* module, std::string_view name, char* out, size_t size);
    // Appends " " and each argument ("%f", the text, "%d").
    static void valueToText(std::string& line, const OSCSendArgument* arguments, size_t count);

    // Reports the parameter's value to every server its module is routed to
    // (the choice text also on the address + "_str").
    void sendParameter(Parameter* parameter);
    void sendCreatorMessage(const std::string& uid, const char* address, const OSCSendArgument* arguments,
                            size_t count);
    // A message at the module's address followed by "/" and the name.
    void sendMIDIMessage(const Nodlet* module, std::string_view name, const OSCSendArgument* arguments,
                         size_t count);

    void setNormalizeOut(bool normalize);
    bool getNormalizeOut() const { return normalize_.load(std::memory_order_relaxed); }
    OSCTimeTag sendTimeTag() const;

    void addWindow(OSCClientWindow* window);
    void removeWindow(OSCClientWindow* window);

    // The setting text of a server list (for tests and the window).
    struct ServerRecord {
        int32_t id;
        std::string name;
        std::string address;
        int32_t port;
    };
    static std::string formatServers(const std::vector<ServerRecord>& servers);
    // Entries with a bad id, port (not 1..65535) or empty text are skipped
    // one by one; a cut last entry is ignored.
    static std::vector<ServerRecord> parseServers(const std::string& text);

protected:
    OSCClient();
    ~OSCClient() override;

private:
    friend class Singleton<OSCClient>;

    struct ServerEntry {
        std::string name;
        std::string address;
        int32_t port = 0;
        std::shared_ptr<OSCServerSocket> socket;
    };
    // What senders read: per routed UID, the sockets of its servers in
    // route order.
    struct SendTable {
        std::map<std::string, std::vector<std::shared_ptr<OSCServerSocket>>, std::less<>> routes;
    };

    static void report(Parameter* parameter);
    void publish();
    void queueMessage(const std::vector<std::shared_ptr<OSCServerSocket>>& sockets, const char* address,
                      const OSCSendArgument* arguments, size_t count);

    std::atomic<bool> running_{false};
    std::atomic<bool> normalize_{false};
    bool alternateTimeTag_ = false;
    std::shared_ptr<OSCSendQueue> queue_;
    std::shared_ptr<std::atomic<int>> acknowledgement_;
    std::map<int32_t, ServerEntry> servers_;
    std::multimap<std::string, int32_t> routes_;
    int32_t lastServerId_ = 0;
    MutexOLD serversLock_{"OSCCS"};
    MutexOLD routesLock_{"OSCCB2OSC"};
    AtomicSnapshot<SendTable> table_;
    std::vector<OSCClientWindow*> windows_;
};

} // namespace tarvik
