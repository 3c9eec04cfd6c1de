#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

// Power notifications of the system: the machine is about to sleep, or has
// woken up. The program never delays sleep (it holds no inhibitor), so
// "allowing" a change needs no answer. Messages are delivered by dispatch on
// the thread that calls it (the GUI thread's idle tick).
//
// Back ends: logind's PrepareForSleep signal on the system bus, or an
// in-process one that tests (and machines without logind) use.
class PPowerEvents {
public:
    enum Message : uint32_t {
        CanSystemSleep = 0xE0000270,
        SystemWillSleep = 0xE0000280,
        SystemHasPoweredOn = 0xE0000300,
    };
    using Callback = std::function<void(uint32_t message)>;

    class Backend {
    public:
        virtual ~Backend() = default;
        // Appends the messages that arrived since the last call; never blocks.
        virtual void poll(std::vector<uint32_t>& out) = 0;
    };

    // Messages posted by hand, from any thread (under its own lock).
    class InProcess : public Backend {
    public:
        void post(uint32_t message);
        void poll(std::vector<uint32_t>& out) override;

    private:
        std::mutex mutex_;
        std::vector<uint32_t> pending_;
    };

    // logind on the system bus; null when there is no system bus or logind
    // does not answer the subscription.
    static std::unique_ptr<Backend> logind();

    PPowerEvents() = default;
    ~PPowerEvents();
    PPowerEvents(const PPowerEvents&) = delete;
    PPowerEvents& operator=(const PPowerEvents&) = delete;

    // Starts delivering the back end's messages to callback (replacing a
    // previous back end); false for a null back end.
    bool start(std::unique_ptr<Backend> backend, Callback callback);
    void stop();
    bool started() const { return backend_ != nullptr; }
    Backend* backend() const { return backend_.get(); }

    // Hands what arrived to the callback, in order. GUI thread.
    void dispatch();

private:
    std::unique_ptr<Backend> backend_;
    Callback callback_;
};

} // namespace tarvik
