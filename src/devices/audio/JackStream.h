#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace tarvik {

class CallThread;

// A stream of the program's own on a JACK server: one client, "in_N" and
// "out_N" ports, and a callback that gets interleaved 32-bit float blocks as
// the audio library's streams do. The audio device plays every JACK device
// through it: the audio library's JACK back end makes new ports for every
// stream, and its client can neither stop, close nor end once its server is
// gone (each waits for a server that never answers, or ends the process).
//
// The client stays active from the first start until close: a stop only
// silences it, so its ports and every connection other clients made to them
// stay as they are. The connections are remembered per client name for the
// process's life, and a client of that name opened later (after a lost
// server, or by another module) makes them again; the first one connects to
// the server's physical ports in order. A remembered peer whose ports are
// not there yet is connected when they appear (the server's registration
// notice, taken up by connectAppeared()), and stays remembered till then.
//
// Threads: open, start, stop, rememberConnections, connectAppeared and
// close on the GUI thread; the callback on the server's process thread
// (preallocated buffers only); lost() on any thread (the server's shutdown
// notice sets it, release/acquire); the notices only set flags and a
// count. Every library call that waits for the server (opening,
// registering, activating, connecting, closing, serverRate()) runs on a
// helper thread made with the first open (CallThread: the library may leave
// the process unable to start threads once its server went away), after the
// stream's earlier ones, and is waited for at most kCallTimeoutMs (a close
// kCloseTimeoutMs): a server that is going away (or stopped) may never
// answer. One not answered in time makes the stream lost.
//
// Once a server has ended, the library's next client open in the process
// (on any server, even one that fails) frees every client it still holds
// of the ended one: a client whose shutdown notice came is therefore closed
// before any stream or probe of ours opens one (closeEnded()), and never
// asked anything else.
class JackStream {
public:
    using Callback = int (*)(const float* input, float* output, unsigned long frames, void* user);
    // The largest server period and patch block; a larger period is
    // answered with silence.
    static constexpr uint32_t kMaxFrames = 8192;
    // Frames per channel each queue holds: a period and a block that do not
    // divide pass through queues (adding one block less their greatest
    // common divisor of latency, none when the period is whole blocks).
    static constexpr uint32_t kQueueFrames = 4 * kMaxFrames;
    static constexpr uint32_t kStopWaitMs = 1000;
    // As the audio device's for the audio library's streams.
    static constexpr uint32_t kCloseTimeoutMs = 1000;
    // Opening, registering, activating and connecting: a server that is only
    // slow (a busy machine, a synchronous server waiting on its clients) is
    // given longer than a close before it counts as lost.
    static constexpr uint32_t kCallTimeoutMs = 4000;

    JackStream() = default;
    // A stream still open is closed, waiting for the library as long as it
    // takes once its callbacks are set (nothing may reach it once it is
    // gone): close(stream) is the bounded way.
    ~JackStream();
    JackStream(const JackStream&) = delete;
    JackStream& operator=(const JackStream&) = delete;

    // A client of exactly that name on the running server (none is
    // started), with the ports; false with the reason when it cannot be made.
    // The callback gets blocks of blockFrames, whatever the server's period.
    bool open(const std::string& clientName, uint32_t ins, uint32_t outs, uint32_t blockFrames, Callback callback,
              void* user, std::string& error);
    // Starts processing in blocks of blockFrames. The first start activates
    // the client and makes the remembered connections (else connects the
    // physical ports); a start after stop only resumes the callback.
    bool start(uint32_t blockFrames, std::string& error);
    // The callback is not called any more once this returns (a call under
    // way is waited for, at most kStopWaitMs); the ports play silence.
    void stop();
    // Remembers the connections of the ports when they changed since the
    // last time.
    void rememberConnections();
    // Makes the remembered connections whose peers registered their ports
    // since the last time.
    void connectAppeared();
    // Remembers the connections, then deactivates and closes the client and
    // frees the stream; at once when the server is gone. False when the
    // library did not return within kCloseTimeoutMs: the client is abandoned
    // and its stream with it (a late callback of the client may still reach
    // it), freed should the library ever return. Connections read in time
    // are remembered either way.
    static bool close(std::unique_ptr<JackStream> stream);
    bool isOpen() const { return client_ != nullptr; }
    const std::string& clientName() const { return name_; }
    uint32_t sampleRate() const;
    bool lost() const { return lost_.load(std::memory_order_acquire); }
    // The server sent its shutdown notice (it ended, or threw the client out).
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Closes the client of every stream whose server ended, each within
    // kCloseTimeoutMs; the streams stay with their owners, lost and closed.
    // GUI thread (open() and serverRate() call it first).
    static void closeEnded();

    // The rate of the server that a client of that name reaches, 0 when no
    // server runs or it does not answer within kCloseTimeoutMs.
    static uint32_t serverRate(const std::string& clientName);
    // Whether a client named other is on that server (false as above).
    static bool hasClient(const std::string& clientName, const std::string& other);

private:
    // On the library's threads, around our callbacks: a cancel of the
    // thread while one runs acts once it is done. The former type.
    static int deferCancellation();
    static void restoreCancellation(int type);
    static int process(uint32_t frames, void* arg);
    void runBlocks(uint32_t frames, uint32_t block);
    static void shutdown(void* arg);
    static void portConnected(uint32_t a, uint32_t b, int connect, void* arg);
    static void portRegistered(uint32_t port, int registered, void* arg);
    // Runs ask(client) on a client of its own named after clientName, on
    // the probes' helper thread; its answer, or none without a server or
    // an answer within kCloseTimeoutMs.
    template <class T, class F>
    static std::optional<T> probe(const std::string& clientName, F ask);
    bool blockFits(uint32_t blockFrames, std::string& error) const;
    // Runs call (which owns what it uses: it may outlive the stream) on
    // calls_ and waits for it at most kCallTimeoutMs. False when it did not return in
    // time: the server does not answer, and the stream counts as lost.
    template <class F>
    bool callInOrder(F call);
    // How a close that does not return in time leaves the stream: waited
    // for (unless no callback was set, then abandoned), given to the helper
    // thread (its callbacks are set and the owner lets go of it), or kept
    // by its owner with its ports, never to be freed (close() leaks it).
    enum class Late { Wait, HandOver, Keep };
    // False when abandoned.
    bool closeClient(Late late);

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> inputs_;
    std::vector<jack_port_t*> outputs_;
    // Interleaved queues of kQueueFrames per channel, and the frames they
    // hold: the process thread's while running, start()'s while stopped.
    std::vector<float> in_;
    std::vector<float> out_;
    uint32_t inHeld_ = 0;
    uint32_t outHeld_ = 0;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    std::string name_;
    // Remembered connections whose peer port was missing (ours, the peer's).
    std::vector<std::pair<std::string, std::string>> waiting_;
    bool active_ = false;
    bool callbacksSet_ = false;
    // Makes the library calls that wait for the server, in order.
    std::shared_ptr<CallThread> calls_;
    std::atomic<uint32_t> block_{0};  // written only while stopped
    std::atomic<bool> running_{false};
    std::atomic<bool> inside_{false};  // the process thread is in the callback
    std::atomic<bool> changed_{false};  // connections changed since remembered
    // Connections of our ports by the server's notices (each end of ours
    // counts), and the client those look ports up with (set before them).
    std::atomic<int> notedConnections_{0};
    jack_client_t* noticeClient_ = nullptr;
    std::atomic<bool> registered_{false};  // some port appeared since connectAppeared
    std::atomic<bool> lost_{false};
    std::atomic<bool> ended_{false};  // the shutdown notice came
    bool kept_ = false;  // a close abandoned in place: the stream must outlive the library
};

} // namespace tarvik
