#pragma once
#include "model/names/NameChangeListener.h"
#include "model/module/osc/OSCRegistrationListener.h"
#include "model/context/OSCArgument.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/server/OSCContainer.h"
#include "osc/packet/OSCTimeTag.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sockaddr_in;

namespace tarvik {

class Nodlet;
class OSCCallback;
class OSCReceiver;
class OSCServerWindow;
class OSCThread;
class Parameter;
class ParameterSource;

// The process-wide OSC receiver. Switched on, it owns the address space (the
// application commands, the preferences branch, one container per module
// with one method per parameter and per module command, and the addresses
// of listening modules), the receive memory and the receive thread, which
// binds a UDP socket to "OSC.serverAddress" (default 127.0.0.1, the
// loopback address) on "OSC.serverPort" (default 3210; the Info.plist key
// "OSCServerPort" wins) and dispatches every message on its own thread.
//
// It is the parameter pool's OSC registration listener (installed while it
// exists) and a rename listener, so the module part of the address space
// follows the patch. Names are made safe for addresses (' ', '#', '*', ',',
// '/', '?', '[', ']', '{', '}' become '_') and unique in their container
// ("_1", "_2" ...).
//
// Threads: construction, destruction, start, stop, restart, every address
// space edit and query, and the window list on the GUI thread (the edits
// hold "OSCO" around the tree change only, waiting at most for one datagram
// being processed). The callbacks (onParameterMessage, onModuleMethod and
// the application commands) run on the receive thread under "OSCO". The
// registry maps are used on the GUI thread only. getBoundPort and the
// normalise flag may be read on any thread.
class OSCServer : public Singleton<OSCServer>, public NameChangeListener, public OSCRegistrationListener {
public:
    static constexpr int32_t kDefaultPort = 3210;
    static constexpr const char* kDefaultAddress = "127.0.0.1";
    // The local IPv4 address the server binds to.
    static inline const std::string kServerAddressSetting{"OSC.serverAddress"};

    // On when "OSC.server" is 1. Registers every module of the open patch
    // (rebuildModules), however long it has been there.
    // Both answer 0 when the receive thread listens, else the system error
    // number of the bind (EADDRINUSE for a port another program holds,
    // EINVAL for one outside 0..65535); a failed start leaves the server on
    // without a thread.
    int start();
    void stop();
    // A new receive thread on the port read again; the address space stays.
    // The new port is bound before the running thread is stopped: when it
    // cannot be, the running thread goes on receiving on its port.
    int restart();
    bool isStarted() const { return started_; }
    // A receive thread exists (its socket is bound).
    bool isListening() const { return thread_ != nullptr; }
    // The error of the last start or restart, 0 when it bound its port.
    int getBindError() const { return bindError_; }
    // The port of the last start; the port actually bound (0 when none).
    int32_t getPort() const { return port_; }
    int32_t getBoundPort() const;
    // Messages received since the server was switched on that no address
    // took (each also a line of the monitor while monitoring is on).
    uint64_t getNonProcessedCount() const;

    void setNormalizeParameterValues(bool normalize);
    bool getNormalizeParameterValues() const { return normalize_.load(std::memory_order_relaxed); }

    void addWindow(OSCServerWindow* window);
    void removeWindow(OSCServerWindow* window);

    // Module and parameter addresses
    // The module's container, made when missing; the root for none or for
    // the root group. Null while off.
    OSCContainer* getModuleContainer(Nodlet* module);
    void addParameter(Parameter* parameter) override;
    void removeParameter(Parameter* parameter) override;
    void addModuleMethod(const std::string& uid, const std::string& method, OSCCallback* callback) override;
    void removeModuleMethod(const std::string& uid, const std::string& method) override;
    // Forgets the module's container and everything below it; for the root
    // group, its methods at the root.
    void removeModule(ParameterSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;
    // Registers every parameter of the parameter pool and every module
    // command again; what is registered already stays as it is.
    void rebuildModules();
    // A method at any address (without its leading "/") for an object that
    // listens there; containers on the way are made when missing.
    bool addMethodAtPath(const std::string& address, OSCCallback* callback);
    // Removes that object's callback and every container left empty.
    bool removeMethodAtPath(const std::string& address, OSCCallback* callback);

    // Queries for the window (container UIDs as in OSCServerWindow).
    std::string getPath(const std::string& containerUID, const std::string& method);
    bool getMethodHelp(const std::string& containerUID, const std::string& method, std::string& help);
    void getMethodNames(const std::string& containerUID, std::vector<std::string>& out);
    // (container UID, name) of each child; unregistered children have "".
    void getChildContainers(const std::string& containerUID, std::vector<std::pair<std::string, std::string>>& out);

    // The safe form of a name for an address.
    static std::string safeName(const std::string& name);

    // Receive thread
    static void onModuleMethod(const char* address, void* userData, size_t argumentLength, const uint8_t* arguments,
                               OSCTimeTag timeTag, const sockaddr_in* sender);
    static void onParameterMessage(const char* address, void* userData, size_t argumentLength,
                                   const uint8_t* arguments, OSCTimeTag timeTag, const sockaddr_in* sender);
    // The incoming line of a parameter method or an application command.
    static void logMessage(const char* address, const sockaddr_in* sender, const OSCArgument* argument, bool noArgs,
                           bool typeError);

    static void readArguments(size_t length, const uint8_t* bytes, std::vector<OSCArgument>& out)
    {
        OSCArgumentReader::readArguments(length, bytes, out);
    }
    static bool readFirstArgument(size_t length, const uint8_t* bytes, OSCArgument& out)
    {
        return OSCArgumentReader::readFirstArgument(length, bytes, out);
    }
    static void argumentToText(std::string& line, const OSCArgument& argument)
    {
        OSCArgumentReader::argumentToText(line, argument);
    }

protected:
    OSCServer();
    ~OSCServer() override;

private:
    friend class Singleton<OSCServer>;

    struct ParameterMethod {
        Parameter* parameter = nullptr;
        OSCContainer* container = nullptr;
        std::string name;
    };
    struct ModuleMethod {
        OSCCallback* callback = nullptr;
        OSCContainer* container = nullptr;
    };
    using ParameterKey = std::pair<std::string, int>;
    using ModuleMethodKey = std::pair<std::string, std::string>;

    int32_t readPort() const;
    // A socket bound to the port at the configured address, or -1.
    int bindPort(int32_t port, int& error) const;
    int startThread();
    void stopThread();
    // The container UID for the windows ("/" for the root, "" unknown).
    std::string containerUID(const OSCContainer* container) const;
    std::string uniqueMethodName(const OSCContainer* container, const std::string& name) const;
    // Removes a method under "OSCO" when its first datum is the given one.
    void removeOwnedMethod(OSCContainer* container, const std::string& name, void* userData);
    // Drops every registry entry that points into the subtree and tells the
    // windows of every module container in it but self.
    void forgetSubtree(OSCContainer* container, const std::string& self);

    bool started_ = false;
    int32_t port_ = kDefaultPort;
    int bindError_ = 0;
    std::atomic<bool> normalize_{false};
    std::unique_ptr<OSCContainer> root_;
    std::shared_ptr<OSCReceiver> receiver_;
    std::unique_ptr<OSCThread> thread_;
    std::vector<OSCServerWindow*> windows_;

    std::map<std::string, OSCContainer*> containers_;
    std::map<const OSCContainer*, std::string> containerUIDs_;
    std::map<const OSCContainer*, OSCContainer*> parents_;
    std::map<ParameterKey, ParameterMethod> parameterMethods_;
    std::map<ModuleMethodKey, ModuleMethod> moduleMethods_;
    // The keys of the two maps above by the container their entry points
    // into, so that a container's entries go without a walk of the maps.
    std::unordered_map<const OSCContainer*, std::set<ParameterKey>> parameterKeysIn_;
    std::unordered_map<const OSCContainer*, std::set<ModuleMethodKey>> moduleMethodKeysIn_;
};

} // namespace tarvik
