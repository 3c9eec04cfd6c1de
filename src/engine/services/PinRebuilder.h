#pragma once

namespace tarvik {

// A module whose pins can change while it is loaded (a hosted plug-in that
// changed its number of inputs or outputs). The canvas, or the module itself
// without a canvas, unlinks it first and links again afterwards. GUI thread.
class PinRebuilder {
public:
    virtual ~PinRebuilder() = default;
    // Reallocates the pins and the buffers for the current numbers.
    virtual void rebuildPins() = 0;
};

} // namespace tarvik
