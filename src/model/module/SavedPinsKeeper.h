#pragma once

namespace tarvik {

// A module that may keep the pins its patch saved, as the patch reader
// found them, in place of its own: a plug-in host whose plug-in did not
// load keeps them, so that its cables come back and are saved again.
class SavedPinsKeeper {
public:
    virtual ~SavedPinsKeeper() = default;
    virtual bool keepsSavedPins() const = 0;
};

} // namespace tarvik
