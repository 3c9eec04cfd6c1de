#pragma once
#include "files/provider/AudioContextProviderListener.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// The playback context over some audio data for wave views: a few cursor
// positions (where playback or recording stands), each a fraction of the
// data's frames, 0 at the first frame. Implementers tell their listeners
// kind 1 when a cursor moved; the destructor tells them kind 0.
//
// GUI thread only: listeners attach, detach and hear events there.
class AudioContextProvider {
public:
    virtual ~AudioContextProvider();

    virtual int32_t getNumCursors() { return 0; }
    virtual float getCursorPosition(int32_t index)
    {
        (void)index;
        return 0.0f;
    }

    void addListener(AudioContextProviderListener* listener);
    // Removes the first entry equal to listener.
    void removeListener(AudioContextProviderListener* listener);
    size_t listenerCount() const { return listeners.size(); }

protected:
    void notifyListeners(int32_t kind);

    std::vector<AudioContextProviderListener*> listeners;
};

} // namespace tarvik
