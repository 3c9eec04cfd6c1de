#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tarvik {

class OSCReceiver;

// The OSC receive thread: binds a UDP socket to the given local address and
// port, waits with select and hands every datagram (up to 10000 bytes) to
// the receiver, which cuts and dispatches it. The socket is drained without
// waiting before the thread returns to select.
//
// Its owner (the OSC server) keeps the object and ends the thread with stop:
// the exit flag is set and a four-byte datagram sent to the bound address
// wakes select (select also wakes every 250 ms on its own). stop waits at
// most the given time; a thread that has not ended by then is detached and
// ends on its own later, holding only shared state (never the owner).
//
// Threads: built, stopped and destroyed on the owner's thread (the GUI
// thread); boundPort and hasEnded on any thread.
class OSCThread {
public:
    // Opens a UDP socket bound to the address and port on the calling
    // thread: the socket, or -1 with the system error number in `error`
    // (the failure is logged as the thread logs it).
    static int bindSocket(const std::string& bindAddress, int32_t port, int& error);

    OSCThread(const std::string& bindAddress, int32_t port, std::shared_ptr<OSCReceiver> receiver);
    // Receives on a socket bindSocket opened; the thread owns and closes it.
    OSCThread(int boundSocket, std::shared_ptr<OSCReceiver> receiver);
    // Stops the thread (with the default time-out) when still running.
    ~OSCThread();
    OSCThread(const OSCThread&) = delete;
    OSCThread& operator=(const OSCThread&) = delete;

    // Asks the thread to end and waits for it; true when it ended in time.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    // The local port the socket is bound to, 0 until bound or after a failure.
    int32_t boundPort() const;
    bool hasEnded() const;

private:
    struct Shared;
    static void entry(std::shared_ptr<Shared> shared, int fd);
    static void receive(Shared& state, int fd);
    static void publishBound(Shared& shared, int fd);
    void die();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace tarvik
