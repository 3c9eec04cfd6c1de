#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

// Keeps the machine from idle sleep (and the screen from blanking) while
// held. GUI thread only.
//
// Back ends: the screen-saver inhibit of the session bus
// (org.freedesktop.ScreenSaver Inhibit/UnInhibit), or an in-process one that
// tests (and machines without a session bus) use.
class PKeepAwake {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        // Takes an inhibit; false when the service refused it.
        virtual bool inhibit(const std::string& application, const std::string& reason, uint32_t& cookie) = 0;
        virtual void uninhibit(uint32_t cookie) = 0;
    };

    // Counts what is held, for tests.
    class InProcess : public Backend {
    public:
        bool inhibit(const std::string& application, const std::string& reason, uint32_t& cookie) override;
        void uninhibit(uint32_t cookie) override;
        int held() const { return held_; }
        int taken() const { return taken_; }
        std::string lastReason;
        bool refuse = false;

    private:
        int held_ = 0;
        int taken_ = 0;
        uint32_t next_ = 1;
    };

    // The screen-saver service on the session bus (DBUS_SESSION_BUS_ADDRESS
    // or the user's runtime folder); null when there is no session bus.
    static std::unique_ptr<Backend> sessionBus();

    explicit PKeepAwake(std::unique_ptr<Backend> backend = nullptr) : backend_(std::move(backend)) {}
    ~PKeepAwake() { release(); }
    PKeepAwake(const PKeepAwake&) = delete;
    PKeepAwake& operator=(const PKeepAwake&) = delete;

    // Replaces the back end, releasing what the previous one held.
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* backend() const { return backend_.get(); }

    // Takes the inhibit unless it is held already; true while held.
    bool hold(const std::string& reason);
    void release();
    bool held() const { return held_; }

private:
    std::unique_ptr<Backend> backend_;
    bool held_ = false;
    uint32_t cookie_ = 0;
};

} // namespace tarvik
