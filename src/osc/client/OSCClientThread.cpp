#include "osc/client/OSCClientThread.h"

#include "osc/packet/OSCArgumentReader.h"
#include "osc/OSCMonitor.h"
#include "osc/packet/OSCPacket.h"
#include "osc/client/OSCSendQueue.h"
#include "util/Log.h"

#include <sys/socket.h>

#include <string>
#include <vector>

namespace tarvik {

namespace {

// "server : address args" for every message of the packet.
void addMonitorLines(OSCMonitor& monitor, const OSCSendQueue::Request& request)
{
    const uint8_t* data = request.data;
    size_t length = request.length;
    auto addMessage = [&](const uint8_t* bytes, size_t size) {
        const char* address = nullptr;
        const uint8_t* arguments = nullptr;
        size_t argumentLength = 0;
        if (!OSCPacket::splitMessage(bytes, size, address, arguments, argumentLength))
            return;
        std::string line = request.socket->name + " : " + address;
        std::vector<OSCArgument> args;
        OSCArgumentReader::readArguments(argumentLength, arguments, args);
        for (const OSCArgument& a : args)
            OSCArgumentReader::argumentToText(line, a);
        monitor.addOutgoingLine(line);
    };
    if (!OSCPacket::isBundle(data, length)) {
        addMessage(data, length);
        return;
    }
    if (length < OSCPacket::kBundleHeader)
        return;
    OSCPacket::Elements elements(data + OSCPacket::kBundleHeader, length - OSCPacket::kBundleHeader);
    const uint8_t* element = nullptr;
    size_t size = 0;
    while (elements.next(element, size))
        if (!OSCPacket::isBundle(element, size))
            addMessage(element, size);
}

} // namespace

OSCClientThread::OSCClientThread(std::shared_ptr<OSCSendQueue> queue, std::shared_ptr<std::atomic<int>> acknowledgement)
    : queue_(std::move(queue)), acknowledgement_(std::move(acknowledgement))
{
    Log::info("OSCClientThread::OSCClientThread()");
    generation_ = queue_->beginGeneration();
    setPriority(50);
    setRealTime(false);
    start();
}

OSCClientThread::~OSCClientThread()
{
    Log::info("OSCClientThread::~OSCClientThread() in");
    Log::info("OSCClientThread::~OSCClientThread() out");
}

void* OSCClientThread::Entry()
{
    Log::info("OSCClientThread::entry()");
    OSCSendQueue::Request request;
    while (queue_->isCurrent(generation_)) {
        queue_->waitForWork(std::chrono::milliseconds(2000));
        if (!queue_->isCurrent(generation_)) {
            Log::info("OSCClientThread::Entry() intercepted die signal");
            break;
        }
        while (queue_->isCurrent(generation_) && queue_->pop(request)) {
            const OSCServerSocket& socket = *request.socket;
            // Errors (no route, unreachable port) are ignored: UDP promises nothing.
            (void)sendto(socket.fd, request.data, request.length, 0,
                         reinterpret_cast<const sockaddr*>(&socket.destination), sizeof socket.destination);
            OSCMonitor* monitor = OSCMonitor::existing();
            if (monitor && monitor->isEnabled())
                addMonitorLines(*monitor, request);
            request.socket.reset();
        }
        if (const uint64_t dropped = queue_->takeDropped())
            Log::error("OSCClientThread dropped %llu packets: the send queue was full",
                       static_cast<unsigned long long>(dropped));
    }
    Log::info("OSCClientThread exited");
    acknowledgement_->store(1, std::memory_order_release);
    return nullptr;
}

} // namespace tarvik
