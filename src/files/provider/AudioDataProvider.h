#pragma once
#include "files/provider/AudioDataProviderListener.h"
#include "files/provider/PeaksModel.h"
#include "model/module/Sample.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tarvik {

// Sample data that wave views draw without knowing its owner (an audio file
// in memory, a capture buffer, a recordable buffer): frames, channels and
// channel buffers, one shared peaks model per channel with a use count, and
// listeners that the owner tells before (kind 0) and after (kind 1) its data
// changes; the destructor tells them kind 2.
//
// GUI thread only: models, use counts and listeners are not locked, so an
// owner changes its data and sends kinds 0 and 1 from the GUI thread.
class AudioDataProvider {
public:
    virtual ~AudioDataProvider();

    virtual uint32_t getNumFrames() = 0;
    virtual uint32_t getNumChannels() = 0;
    // The channel's first sample, or null when the channel has no data.
    virtual Sample* getChannelData(uint32_t channel) = 0;

    void addListener(AudioDataProviderListener* listener);
    // Removes the first entry equal to listener.
    void removeListener(AudioDataProviderListener* listener);
    size_t listenerCount() const { return listeners.size(); }

    // The channel's model with one more user, computed afresh when nobody
    // held it (and remade when the frame count changed); null (logged) when
    // the channel has no data.
    PeaksModel* getPeaksModel(uint32_t channel);
    // One user less; the model stays with the provider.
    void releasePeaksModel(uint32_t channel);
    // The users of a channel's model (0 when none was asked for).
    int32_t getUseCount(uint32_t channel) const;

    // Fills the model from frames samples; false when the model was made for
    // another frame count. Null samples count as silence.
    static bool computePeakPairs(PeaksModel& model, const Sample* samples, uint32_t frames);

protected:
    // Tells every listener, in order, the given kind.
    void notifyListeners(int32_t kind);

    std::map<uint32_t, std::unique_ptr<PeaksModel>> peaksModels;
    std::map<uint32_t, int32_t> useCounts;
    std::vector<AudioDataProviderListener*> listeners;
};

} // namespace tarvik
