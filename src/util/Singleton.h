#pragma once
#include <atomic>

namespace tarvik {

// Process-wide services. instance() returns the existing object or builds it;
// a nested instance() of the same class while it is being built gets null.
// exists() tells whether the object is built (code that may run before a
// service exists checks it and queues its work). The application deletes each
// singleton explicitly with destroy(), after which a later access builds a new
// object.
//
// instance() and destroy() are meant for the GUI thread (start-up and exit);
// exists() and existing() may be read from any thread.
template <class T>
class Singleton {
public:
    static T* instance()
    {
        T* current = object_.load(std::memory_order_acquire);
        if (current)
            return current;
        bool expected = false;
        if (!building_.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            return nullptr;
        current = new T();
        object_.store(current, std::memory_order_release);
        exists_.store(true, std::memory_order_release);
        return current;
    }

    // The object if it exists, never building it.
    static T* existing() { return object_.load(std::memory_order_acquire); }
    static bool exists() { return exists_.load(std::memory_order_acquire); }

    static void destroy()
    {
        T* current = object_.exchange(nullptr, std::memory_order_acq_rel);
        delete current;
        exists_.store(false, std::memory_order_release);
        building_.store(false, std::memory_order_release);
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline std::atomic<T*> object_{nullptr};
    static inline std::atomic<bool> building_{false};
    static inline std::atomic<bool> exists_{false};
};

} // namespace tarvik
