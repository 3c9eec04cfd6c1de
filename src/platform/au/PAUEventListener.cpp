/*
 * Routes parameter and property changes from units to subscribed listeners and holds them until
 * each listener's deliver() runs. Changes come in through the static PAUEvents calls, which walk
 * the registered listeners, match their subscriptions and put hits in the listener's pending list
 * through queueLocked. One process-wide mutex covers the registry, the subscriptions and the
 * pending lists. It is not recursive, so calls into a unit and calls to a listener's procedure are
 * made with it released.
 */
#include "platform/au/PAUEventListener.h"

#include "platform/au/PAUTypes.h"
#include "platform/au/PAUUnit.h"

#include <algorithm>

namespace tarvik {

namespace {

// The address is compared literally: au::kAnyParameter is no wildcard here, it equals only itself.
bool unitEventSameTarget(const PAUEvent& a, const PAUEvent& b)
{
    return a.kind == b.kind && a.address.unit == b.address.unit && a.address.id == b.address.id &&
           a.address.scope == b.address.scope && a.address.element == b.address.element;
}

} // namespace

std::mutex& PAUEvents::lock()
{
    static std::mutex m;
    return m;
}

// Registry of live listeners, filled by the constructor and emptied by the destructor. Hold lock()
// for as long as the reference is in use.
std::vector<PAUEventListener*>& PAUEvents::listeners()
{
    static std::vector<PAUEventListener*> all;
    return all;
}

PAUEventListener::PAUEventListener(Proc proc, void* refCon) : proc_(proc), refCon_(refCon)
{
    // Units report from their processing too: queueing never allocates.
    pending_.reserve(kMaxPending);
    // Registration comes last: once in the registry, the listener can be handed events from other
    // threads, so its pending list must already have its room.
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    PAUEvents::listeners().push_back(this);
}

PAUEventListener::~PAUEventListener()
{
    // Waits for a walk over the registry on another thread to end; after the erase no later walk
    // can find this listener.
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    auto& all = PAUEvents::listeners();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void PAUEventListener::addEventType(void* object, const PAUEvent& event)
{
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    // A repeated pair is ignored, since a second entry would queue each property change twice.
    for (const Subscription& s : subscriptions_)
        if (s.object == object && unitEventSameTarget(s.event, event))
            return;
    subscriptions_.push_back({object, event});
}

// Takes out the subscription only; events already queued for the pair are still delivered.
void PAUEventListener::removeEventType(void* object, const PAUEvent& event)
{
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                        [&](const Subscription& s) {
                                            return s.object == object && unitEventSameTarget(s.event, event);
                                        }),
                         subscriptions_.end());
}

// The caller must hold PAUEvents::lock().
void PAUEventListener::queueLocked(void* object, const PAUEvent& event, float value)
{
    // A waiting value is overwritten where it stands, keeping its place in the order: value 0.2, a
    // property change, then value 0.5 leaves two entries, 0.5 first. Property changes are not
    // folded. Folding comes before the size check, so a full list still takes new values for
    // parameters already waiting.
    if (event.kind == PAUEvent::ParameterValueChange)
        for (Pending& p : pending_)
            if (p.object == object && unitEventSameTarget(p.event, event)) {
                p.value = value;
                return;
            }
    if (pending_.size() >= kMaxPending) {
        ++dropped_;
        return;
    }
    pending_.push_back({object, event, value});
}

void PAUEventListener::deliver()
{
    std::vector<Pending> taken;
    // The swap gives this vector's storage to pending_, so it needs the full room beforehand;
    // otherwise a later push_back would allocate on the reporting thread. Reserving before the
    // lock keeps that allocation from holding up reporters.
    taken.reserve(kMaxPending);
    {
        std::lock_guard<std::mutex> guard(PAUEvents::lock());
        taken.swap(pending_);
    }
    // With the lock released the procedure may subscribe, unsubscribe or announce events. What it
    // causes to be queued waits for the next deliver().
    for (const Pending& p : taken)
        proc_(refCon_, p.object, p.event, p.value);
}

size_t PAUEventListener::pending() const
{
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    return pending_.size();
}

// A running total since construction; deliver() does not reset it.
size_t PAUEventListener::dropped() const
{
    std::lock_guard<std::mutex> guard(PAUEvents::lock());
    return dropped_;
}

void PAUEvents::parameterChanged(PAUEventListener* sender, void* senderObject, const PAUParameterAddress& address,
                                 float value)
{
    if (address.id != au::kAnyParameter) {
        std::lock_guard<std::mutex> guard(lock());
        for (PAUEventListener* l : listeners())
            for (const PAUEventListener::Subscription& s : l->subscriptions_) {
                const PAUEvent& e = s.event;
                // Both parts must match to be skipped: another object of the sending listener
                // still hears the change. A null sender excludes nobody.
                if (!(l == sender && s.object == senderObject) && e.kind == PAUEvent::ParameterValueChange &&
                    e.address.unit == address.unit && e.address.id == address.id &&
                    e.address.scope == address.scope && e.address.element == address.element)
                    l->queueLocked(s.object, e, value);
            }
        return;
    }
    // Every subscription of the unit's scope and element hears its current
    // value, read from the unit without the lock (the unit may call back).
    struct Hit {
        PAUEventListener* listener;
        void* object;
        PAUEvent event;
        float value;
    };
    // Matches are copied out because the subscription lists may change once the lock is released
    // for the reads.
    std::vector<Hit> hits;
    {
        std::lock_guard<std::mutex> guard(lock());
        for (PAUEventListener* l : listeners())
            for (const PAUEventListener::Subscription& s : l->subscriptions_) {
                const PAUEvent& e = s.event;
                if (!(l == sender && s.object == senderObject) && e.kind == PAUEvent::ParameterValueChange &&
                    e.address.unit == address.unit && e.address.scope == address.scope &&
                    e.address.element == address.element)
                    hits.push_back({l, s.object, e, 0.0f});
            }
    }
    // getParameter runs the unit's own code, which may report a change and take the lock again;
    // holding it here would deadlock. A null listener marks a hit whose value could not be read.
    for (Hit& h : hits)
        if (!address.unit || address.unit->getParameter(h.event.address.id, h.event.address.scope,
                                                         h.event.address.element, &h.value) != 0)
            h.listener = nullptr;
    std::lock_guard<std::mutex> guard(lock());
    auto& all = listeners();
    // A listener may have been destroyed while the lock was free, so its pointer is looked up in
    // the registry before it is used.
    for (const Hit& h : hits)
        if (h.listener && std::find(all.begin(), all.end(), h.listener) != all.end())
            h.listener->queueLocked(h.object, h.event, h.value);
}

void PAUEvents::propertyChanged(PAUUnit* unit, uint32_t property, uint32_t scope, uint32_t element)
{
    std::lock_guard<std::mutex> guard(lock());
    for (PAUEventListener* l : listeners())
        for (const PAUEventListener::Subscription& s : l->subscriptions_) {
            const PAUEvent& e = s.event;
            // Property subscriptions name the property and scope; the element
            // of the change is the one handed on (a parameter id for the
            // parameter-information properties).
            if (e.kind == PAUEvent::PropertyChange && e.address.unit == unit && e.address.id == property &&
                e.address.scope == scope) {
                // Works on a copy so the subscription keeps its own element. A subscription made
                // with element 0 receives a change on element 7 as element 7.
                PAUEvent what = e;
                what.address.element = element;
                l->queueLocked(s.object, what, 0.0f);
            }
        }
}

int32_t PAUEvents::parameterSet(PAUEventListener* sender, void* senderObject, const PAUParameterAddress& address,
                                float value, uint32_t offset)
{
    if (!address.unit)
        return au::kErrParam;
    // Called without the lock, as the unit may report changes from inside setParameter. Such a
    // report arrives with no sender, so it reaches the sender's subscription too.
    const int32_t result = address.unit->setParameter(address.id, address.scope, address.element, value, offset);
    // A refused value is not announced; the unit's error goes back to the caller.
    if (result == au::kNoErr)
        parameterChanged(sender, senderObject, address, value);
    return result;
}

void PAUEvents::notify(PAUEventListener* sender, void* senderObject, const PAUEvent& event)
{
    if (event.kind == PAUEvent::ParameterValueChange) {
        float value = 0.0f;
        // For au::kAnyParameter the value stays 0 and goes unused, since parameterChanged reads
        // each subscribed parameter itself.
        if (event.address.unit && event.address.id != au::kAnyParameter)
            event.address.unit->getParameter(event.address.id, event.address.scope, event.address.element, &value);
        parameterChanged(sender, senderObject, event.address, value);
        return;
    }
    // Other kinds must match the element too, unlike in propertyChanged, and the event is passed
    // on unchanged.
    std::lock_guard<std::mutex> guard(lock());
    for (PAUEventListener* l : listeners())
        for (const PAUEventListener::Subscription& s : l->subscriptions_)
            if (!(l == sender && s.object == senderObject) && unitEventSameTarget(s.event, event))
                l->queueLocked(s.object, event, 0.0f);
}

// Clears queued events only; subscriptions naming the unit stay until removeEventType. Erasing
// keeps the list's capacity, so queueing still has its reserved room.
void PAUEvents::forgetUnit(PAUUnit* unit)
{
    std::lock_guard<std::mutex> guard(lock());
    for (PAUEventListener* l : listeners()) {
        auto& p = l->pending_;
        p.erase(std::remove_if(p.begin(), p.end(),
                               [unit](const PAUEventListener::Pending& e) { return e.event.address.unit == unit; }),
                p.end());
    }
}

} // namespace tarvik
