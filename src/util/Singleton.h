#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace tarvik {

// Process-wide services. instance() returns the existing object or builds it;
// a thread that asks while another builds it waits for the object, and a
// nested instance() of the same class on the building thread gets null.
// exists() tells whether the object is built (code that may run before a
// service exists checks it and queues its work). The application deletes each
// singleton explicitly with destroy(), after which a later access builds a new
// object.
//
// instance() may be called from any thread but may wait for a build (the
// class's build lock), so not from a real-time thread before the service
// exists; destroy() on the GUI thread at exit; exists() and existing() from
// any thread.
template <class T>
class Singleton {
public:
    static T* instance()
    {
        T* current = object_.load(std::memory_order_acquire);
        if (current)
            return current;
        if (builder_.load(std::memory_order_acquire) == std::this_thread::get_id())
            return nullptr;
        std::lock_guard<std::mutex> lock(buildLock_);
        current = object_.load(std::memory_order_acquire);
        if (current)
            return current;
        builder_.store(std::this_thread::get_id(), std::memory_order_release);
        try {
            current = new T();
        } catch (...) {
            builder_.store(std::thread::id(), std::memory_order_release);
            throw;
        }
        object_.store(current, std::memory_order_release);
        exists_.store(true, std::memory_order_release);
        builder_.store(std::thread::id(), std::memory_order_release);
        return current;
    }

    // The object if it exists, never building it.
    static T* existing() { return object_.load(std::memory_order_acquire); }
    static bool exists() { return exists_.load(std::memory_order_acquire); }

    static void destroy()
    {
        T* current = nullptr;
        {
            std::lock_guard<std::mutex> lock(buildLock_);
            current = object_.exchange(nullptr, std::memory_order_acq_rel);
            exists_.store(false, std::memory_order_release);
        }
        delete current;
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline std::atomic<T*> object_{nullptr};
    // The thread building the object, so that its nested calls get null.
    static inline std::atomic<std::thread::id> builder_{};
    static inline std::mutex buildLock_;
    static inline std::atomic<bool> exists_{false};
};

} // namespace tarvik
