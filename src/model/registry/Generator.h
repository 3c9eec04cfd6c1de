#pragma once

namespace tarvik {

class Nodlet;

// The creator of one built-in module type: it holds the fixed constructor
// arguments of its type id and makes new modules from them. Modules come out
// constructed but not initialised (Nodlet::init is the caller's step).
//
// Generators are immutable after construction: any thread may call create,
// though modules are made on the GUI thread.
class Generator {
public:
    virtual ~Generator() = default;

    // A new module owned by the caller, or null when it could not be made.
    virtual Nodlet* create() const = 0;
};

} // namespace tarvik
