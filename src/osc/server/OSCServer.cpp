/*
 * Switches OSC reception on and off and moves it between ports. start builds the tree, creates the
 * receive memory, registers the modules and starts the thread last, so that the first message
 * meets a complete address space; stop goes the opposite way. The thread shares ownership of the
 * receiver but not of the tree, so the tree is detached under the receiver's lock before it is
 * deleted. restart exchanges the thread alone and leaves tree and registries as they are.
 */
#include "osc/server/OSCServer.h"

#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/ParameterPool.h"
#include "osc/server/OSCAddressSpace.h"
#include "osc/OSCApplicationCommands.h"
#include "osc/server/OSCReceiver.h"
#include "osc/OSCThread.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"
#include "platform/preferences/Settings.h"

#include <cerrno>

namespace tarvik {

OSCServer::OSCServer()
{
    if (NameChangeBroadcaster* names = NameChangeBroadcaster::instance())
        names->addListener(this);
    ParameterPool::setOSCListener(this);
    int32_t on = 0;
    readConfigIntValue(setting::OSC_server, on);
    if (on == 1)
        start();
    int32_t normalize = 0;
    readConfigIntValue(setting::OSC_normalizeParameterValuesIn, normalize);
    normalize_.store(normalize == 1, std::memory_order_relaxed);
    Log::info("OSCServer - normalizeParameterValues: %d", normalize == 1 ? 1 : 0);
}

OSCServer::~OSCServer()
{
    // Another listener may have been installed since, and it must stay.
    if (ParameterPool::getOSCListener() == this)
        ParameterPool::setOSCListener(nullptr);
    if (NameChangeBroadcaster* names = NameChangeBroadcaster::existing())
        names->removeListener(this);
    stop();
}

void OSCServer::setNormalizeParameterValues(bool normalize)
{
    normalize_.store(normalize, std::memory_order_relaxed);
    Log::info("OSCServer - normalizeParameterValues: %d", normalize ? 1 : 0);
}

void OSCServer::addWindow(OSCServerWindow* window)
{
    if (window)
        windows_.push_back(window);
}

void OSCServer::removeWindow(OSCServerWindow* window)
{
    std::erase(windows_, window);
}

int32_t OSCServer::readPort() const
{
    int32_t port = kDefaultPort;
    readConfigIntValue(setting::OSC_serverPort, port);
    int32_t override = 0;
    // The port from the Info.plist is read last and replaces the setting, which itself replaces
    // the default.
    if (readInfoPlistIntValue(setting::OSCServerPort, override)) {
        port = override;
        Log::info("OSC Server port instance override : %d", port);
    }
    return port;
}

int32_t OSCServer::getBoundPort() const
{
    return thread_ ? thread_->boundPort() : 0;
}

uint64_t OSCServer::getNonProcessedCount() const
{
    return receiver_ ? receiver_->nonProcessedCount() : 0;
}

int OSCServer::bindPort(int32_t port, int& error) const
{
    std::string address = kDefaultAddress;
    readConfigStringValue(kServerAddressSetting, address);
    return OSCThread::bindSocket(address, port, error);
}

int OSCServer::startThread()
{
    const int fd = bindPort(port_, bindError_);
    // On a failed bind thread_ stays null, and bindError_ tells why.
    if (fd >= 0)
        thread_ = std::make_unique<OSCThread>(fd, receiver_);
    return bindError_;
}

void OSCServer::stopThread()
{
    if (!thread_)
        return;
    const bool ended = thread_->stop();
    thread_.reset();
    if (!ended && receiver_) {
        // The old thread may still dispatch: it keeps its receive memory, but
        // loses the address space; later threads get memory of their own.
        {
            // The lock makes the change fall between two datagrams, not into a running dispatch.
            MutexLocker locker(receiver_->lock());
            receiver_->setRoot(nullptr);
        }
        // The count moves to the new receiver, so that getNonProcessedCount does not fall back to
        // 0.
        const uint64_t counted = receiver_->nonProcessedCount();
        receiver_ = std::make_shared<OSCReceiver>();
        receiver_->setRoot(root_.get());
        receiver_->addNonProcessed(counted);
    }
}

int OSCServer::start()
{
    if (started_ || thread_)
        return bindError_;
    root_ = std::make_unique<OSCContainer>();
    OSCContainer* preferences = nullptr;
    OSCContainer* dsp = nullptr;
    OSCApplicationCommands::build(root_.get(), preferences, dsp);
    if (preferences) {
        containers_["/Preferences"] = preferences;
        containerUIDs_[preferences] = "/Preferences";
    }
    if (dsp) {
        containers_["/Preferences/DSP"] = dsp;
        containerUIDs_[dsp] = "/Preferences/DSP";
    }
    receiver_ = std::make_shared<OSCReceiver>();
    receiver_->setRoot(root_.get());
    port_ = readPort();
    // Must be set before rebuildModules, whose addParameter and addModuleMethod do nothing while
    // the server is off; they also need receiver_ for its lock.
    started_ = true;
    // Modules registered while the server was off have no addresses yet.
    rebuildModules();
    return startThread();
}

void OSCServer::stop()
{
    if (!started_)
        return;
    stopThread();
    started_ = false;
    if (receiver_) {
        MutexLocker locker(receiver_->lock());
        receiver_->setRoot(nullptr);
    }
    OSCAddressSpace::deleteContainer(root_.get());
    root_.reset();
    receiver_.reset();
    // The registries hold plain pointers into the tree just deleted, so they are emptied with it.
    containers_.clear();
    containerUIDs_.clear();
    parents_.clear();
    parameterMethods_.clear();
    moduleMethods_.clear();
    parameterKeysIn_.clear();
    moduleMethodKeysIn_.clear();
}

int OSCServer::restart()
{
    if (!started_)
        return 0;
    const int32_t port = readPort();
    // While the old socket holds a port, a second bind to it would fail, so for an unchanged port
    // the thread is stopped first. Port 0 lets the system choose a free port and can take the
    // other way.
    if (!thread_ || (port != 0 && port == thread_->boundPort())) {
        // Nothing to keep, or the running thread holds the port itself.
        stopThread();
        port_ = port;
        return startThread();
    }
    int error = 0;
    const int fd = bindPort(port, error);
    // With the thread on 3210 and a setting of 4000 that cannot be bound, this returns the error
    // while 3210 goes on receiving; port_ keeps its value.
    if (fd < 0)
        return bindError_ = error;
    stopThread();
    port_ = port;
    bindError_ = 0;
    // receiver_ is read only after stopThread, which may have put a new one in its place.
    thread_ = std::make_unique<OSCThread>(fd, receiver_);
    return 0;
}

} // namespace tarvik
