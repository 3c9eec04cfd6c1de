#pragma once
#include <cstdint>

namespace tarvik {

class AudioDataProvider;

// What a data provider tells its listeners: kind 0 its data is about to
// change, 1 it has changed, 2 the provider is being destroyed.
struct AudioDataEvent {
    enum Kind : int32_t { WillChange = 0, Changed = 1, Destroyed = 2 };

    int32_t kind;
    AudioDataProvider* provider;
};

// A reader of an AudioDataProvider (wave views). On kind 0 it releases every
// peaks model it holds, on kind 1 it asks for them again, on kind 2 it
// forgets the provider without reading anything of it and without
// detaching. Called on the GUI thread.
class AudioDataProviderListener {
public:
    virtual ~AudioDataProviderListener() = default;
    virtual void dataProviderChanged(const AudioDataEvent& event) = 0;
};

} // namespace tarvik
