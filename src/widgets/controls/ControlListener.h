#pragma once

namespace tarvik {

class Parameter;

// How a parameter-bound control finds its parameter: module panels and the
// module window implement it; controls hold one, never owned. GUI thread.
class ControlListener {
public:
    virtual ~ControlListener() = default;
    // The parameter bound to the control with that window id, or null.
    virtual Parameter* getControlParameter(int controlId) = 0;
};

} // namespace tarvik
