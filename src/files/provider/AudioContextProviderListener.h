#pragma once
#include <cstdint>

namespace tarvik {

class AudioContextProvider;

// What a context provider tells its listeners: kind 0 it is being
// destroyed, 1 its cursor positions have changed.
struct AudioContextEvent {
    enum Kind : int32_t { Destroyed = 0, CursorsMoved = 1 };

    int32_t kind;
    AudioContextProvider* provider;
};

// A reader of an AudioContextProvider; on kind 0 it forgets the provider
// without detaching. Called on the GUI thread.
class AudioContextProviderListener {
public:
    virtual ~AudioContextProviderListener() = default;
    virtual void contextProviderChanged(const AudioContextEvent& event) = 0;
};

} // namespace tarvik
