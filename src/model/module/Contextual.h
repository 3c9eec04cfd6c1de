#pragma once

namespace tarvik {

class NodletContext;

// An object that belongs to a patch instance: modules, sync sources and
// listeners, canvas objects. Set by the registry after creation and again by
// Nodlet::init; GUI thread.
class Contextual {
public:
    virtual ~Contextual() = default;
    virtual NodletContext* getContext() const { return context_; }
    virtual void setContext(NodletContext* context) { context_ = context; }

private:
    NodletContext* context_ = nullptr;
};

} // namespace tarvik
