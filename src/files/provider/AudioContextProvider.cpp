/*
 * Keeps an unowned list of listeners and calls them in the order they attached.
 */
#include "files/provider/AudioContextProvider.h"

#include <algorithm>

namespace tarvik {

AudioContextProvider::~AudioContextProvider()
{
    // Derived parts are already gone here, so a listener asking for cursors would reach the base
    // versions.
    notifyListeners(AudioContextEvent::Destroyed);
    listeners.clear();
}

void AudioContextProvider::addListener(AudioContextProviderListener* listener)
{
    // Duplicates are kept: a listener added twice hears each event twice and needs two removals.
    listeners.push_back(listener);
}

void AudioContextProvider::removeListener(AudioContextProviderListener* listener)
{
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

void AudioContextProvider::notifyListeners(int32_t kind)
{
    const AudioContextEvent event{kind, this};
    // A copy, so that a listener that misbehaves by detaching cannot break the walk.
    const std::vector<AudioContextProviderListener*> current = listeners;
    for (AudioContextProviderListener* listener : current)
        listener->contextProviderChanged(event);
}

} // namespace tarvik
