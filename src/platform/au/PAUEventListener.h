#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvik {

class PAUUnit;

// A unit parameter's address.
struct PAUParameterAddress {
    PAUUnit* unit = nullptr;
    uint32_t id = 0;
    uint32_t scope = 0;
    uint32_t element = 0;
};

struct PAUEvent {
    enum Kind : uint32_t { ParameterValueChange = 0, PropertyChange = 2 };
    Kind kind = ParameterValueChange;
    // The parameter (value events) or the property id, scope and element.
    PAUParameterAddress address;
};

// An event listener of the unit layer: it subscribes (object, event) pairs
// and collects what matches; deliver() hands the collected events to its
// procedure in arrival order, a parameter's values folded into its latest.
// The owner runs deliver() on the GUI thread every 0.1 s (its idle pass),
// which stands for the run loop of the original service.
//
// Threads: subscribe, unsubscribe and deliver on the GUI thread; events
// arrive from any thread (the layer's one lock, never held while a
// procedure runs).
class PAUEventListener {
public:
    using Proc = void (*)(void* refCon, void* object, const PAUEvent& event, float value);
    // Events beyond this many wait undelivered are dropped and counted.
    static constexpr size_t kMaxPending = 4096;

    PAUEventListener(Proc proc, void* refCon);
    ~PAUEventListener();
    PAUEventListener(const PAUEventListener&) = delete;
    PAUEventListener& operator=(const PAUEventListener&) = delete;

    void addEventType(void* object, const PAUEvent& event);
    void removeEventType(void* object, const PAUEvent& event);
    void deliver();
    size_t pending() const;
    size_t dropped() const;

private:
    friend class PAUEvents;
    struct Subscription {
        void* object;
        PAUEvent event;
    };
    struct Pending {
        void* object;
        PAUEvent event;
        float value;
    };
    void queueLocked(void* object, const PAUEvent& event, float value);

    Proc proc_;
    void* refCon_;
    std::vector<Subscription> subscriptions_;
    std::vector<Pending> pending_;
    size_t dropped_ = 0;
};

// The layer's event traffic between units and listeners.
// Threads: any; one lock ("unit events") over every listener's lists.
class PAUEvents {
public:
    // A parameter changed: every listener subscribed to it hears it except
    // the sender (listener and object both given). An address with
    // au::kAnyParameter reaches every subscription of that unit, scope and
    // element, with the value read from the unit.
    static void parameterChanged(PAUEventListener* sender, void* senderObject, const PAUParameterAddress& address,
                                 float value);
    static void propertyChanged(PAUUnit* unit, uint32_t property, uint32_t scope, uint32_t element);
    // Sets the parameter on the unit, then tells the listeners but the sender.
    static int32_t parameterSet(PAUEventListener* sender, void* senderObject, const PAUParameterAddress& address,
                                float value, uint32_t offset);
    // A listener's announcement of an event (the sender does not hear it).
    static void notify(PAUEventListener* sender, void* senderObject, const PAUEvent& event);
    // Drops what waits for a unit that goes away.
    static void forgetUnit(PAUUnit* unit);

private:
    friend class PAUEventListener;
    static std::mutex& lock();
    static std::vector<PAUEventListener*>& listeners();
};

} // namespace tarvik
