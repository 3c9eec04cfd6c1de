#pragma once

namespace tarvik {

// Told when a learnable MIDI source is destroyed, so that module windows and
// learn dialogs stop learning from it. Called on the GUI thread, where
// modules are destroyed; a listener must not leave the source's list while
// it is being told.
class MIDIParamsSourceLifeListener {
public:
    virtual ~MIDIParamsSourceLifeListener() = default;
    virtual void sourceDestroyed() = 0;
};

} // namespace tarvik
