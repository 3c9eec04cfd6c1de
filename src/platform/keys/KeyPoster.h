#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvik {

// Synthetic key events handed to the system. Keys are named by the key
// sender's key codes (the codes of its choice lists: 0 "a", 55 the command
// key, 123 the left arrow ...); the system back end turns them into X key
// symbols (keySymbolForCode) and posts them through the XTest extension to
// the X server of $DISPLAY, so the client with the keyboard focus gets them.
// A recording back end keeps the posted keys for tests.
//
// Threads: post on the GUI thread; install on the GUI thread while nothing
// posts.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // False when the key has no symbol here or the system refused the event
    // (the caller goes on with the next one).
    virtual bool post(int32_t code, bool down) = 0;

    // The installed poster, else the process's XTest poster.
    static KeyPoster& system();
    // The installed poster only; null when none is.
    static KeyPoster* installed();
    // A poster that stands in for the system one (null: the system one again).
    static void install(KeyPoster* poster);
};

// The X key symbol of a key code, 0 for a code no choice uses.
unsigned long keySymbolForCode(int32_t code);

// Posts through XTest; the display is opened on the first post and closed
// with the poster. Without a display every post fails, logged once.
class XTestKeyPoster : public KeyPoster {
public:
    XTestKeyPoster() = default;
    ~XTestKeyPoster() override;
    XTestKeyPoster(const XTestKeyPoster&) = delete;
    XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;
    bool post(int32_t code, bool down) override;

private:
    void* display_ = nullptr;  // Display*, kept opaque so callers need no X headers
    bool failed_ = false;
};

// Keeps every post in order (any thread may read a copy).
class RecordingKeyPoster : public KeyPoster {
public:
    struct Posted {
        int32_t code;
        bool down;
        bool operator==(const Posted&) const = default;
    };
    bool post(int32_t code, bool down) override;
    std::vector<Posted> posted() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
};

} // namespace tarvik
