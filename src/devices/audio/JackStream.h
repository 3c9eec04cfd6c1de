#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace tarvik {

// A stream of the program's own on a JACK server: one client, "in_N" and
// "out_N" ports connected to the server's physical ports, and a callback
// that gets interleaved 32-bit float blocks as the audio library's streams
// do. The audio device plays through it once the audio library's JACK
// client has lost its server: that client can then neither stop, close nor
// end (each waits for a server that never answers, or ends the process), so
// it is left alone and a client of our own speaks to the next server.
//
// Threads: open, start and close on the GUI thread; the callback on the
// server's process thread (preallocated buffers only); lost() on any thread
// (the server's shutdown notice sets it, release/acquire).
class JackStream {
public:
    using Callback = int (*)(const float* input, float* output, unsigned long frames, void* user);
    // The largest block the buffers hold; a larger one is answered with silence.
    static constexpr uint32_t kMaxFrames = 8192;

    JackStream() = default;
    ~JackStream();
    JackStream(const JackStream&) = delete;
    JackStream& operator=(const JackStream&) = delete;

    // A client of exactly that name on the running server (none is
    // started), with the ports; false with the reason when it cannot be made.
    // The callback gets blocks of blockFrames: a server period that is not
    // a whole number of them is refused here.
    bool open(const std::string& clientName, uint32_t ins, uint32_t outs, uint32_t blockFrames, Callback callback,
              void* user, std::string& error);
    // Starts processing and connects the ports to the physical ones in
    // order.
    bool start(std::string& error);
    // Stops and closes; returns at once when the server is gone.
    void close();
    uint32_t sampleRate() const;
    bool lost() const { return lost_.load(std::memory_order_acquire); }

    // The rate of the server that a client of that name reaches, 0 when no
    // server runs.
    static uint32_t serverRate(const std::string& clientName);

private:
    static int process(uint32_t frames, void* arg);
    static void shutdown(void* arg);

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> inputs_;
    std::vector<jack_port_t*> outputs_;
    std::vector<float> in_;   // interleaved, kMaxFrames per channel
    std::vector<float> out_;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    uint32_t block_ = 0;
    std::atomic<bool> lost_{false};
};

} // namespace tarvik
