#pragma once
#include "platform/au/PAUSpeech.h"
#include "platform/au/PAUTypes.h"
#include "platform/au/speech/SpeechEngine.h"
#include "platform/au/speech/SpeechRing.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik::speech {

// The speech-synthesis unit Nodlet ships: a generator without parameters
// whose speech channel (kPropertySpeechChannel) speaks tune texts through
// its engine into a lock-free ring that rendering plays out (mono, copied
// to every output channel; silence when the ring runs dry).
//
// Threads: render on the processing thread (reads the ring only); channel
// calls on any other thread, serialised by channelLock_ ("speech
// channel"), which also keeps the engine to one caller; properties on the
// GUI thread, the speech channel pointer from any thread.
class SpeechUnit {
public:
    // Ten seconds and more of speech at 96 kHz.
    static constexpr size_t kRingSamples = 1u << 20;
    static constexpr uint32_t kMaxChannels = 2;

    SpeechUnit(const au::PAUComponentDesc& desc, const au::PAUHostProcs& host, std::unique_ptr<SpeechEngine> engine);
    const au::PAUUnitProcs* procs() const { return &procs_; }

private:
    static int32_t getPropertyInfo(void* self, uint32_t id, uint32_t scope, uint32_t element, uint32_t* size,
                                   uint8_t* writable);
    static int32_t getProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, void* data,
                               uint32_t* size);
    static int32_t setProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, const void* data,
                               uint32_t size);
    static int32_t initialize(void* self);
    static int32_t uninitialize(void* self);
    static int32_t reset(void* self, uint32_t scope, uint32_t element);
    static int32_t render(void* self, uint32_t* flags, const au::PAUTimeStamp* timeStamp, uint32_t bus,
                          uint32_t frames, au::PAUBufferList* data);
    static int32_t midiEvent(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset);
    static int32_t getParameter(void* self, uint32_t id, uint32_t scope, uint32_t element, float* value);
    static int32_t setParameter(void* self, uint32_t id, uint32_t scope, uint32_t element, float value,
                                uint32_t offset);
    static void dispose(void* self);

    static int32_t voiceCount(void* self, int32_t* count);
    static int32_t voiceName(void* self, int32_t index, char* name, uint32_t size);
    static int32_t stop(void* self);
    static int32_t setInfo(void* self, uint32_t selector, int64_t value);
    static int32_t textToPhonemes(void* self, const char* text, char* out, uint32_t* size);
    static int32_t speak(void* self, const char* text);

    std::string classInfo() const;

    au::PAUComponentDesc desc_;
    au::PAUHostProcs host_;
    au::PAUUnitProcs procs_;
    au::PAUSpeechChannel channel_;
    const au::PAUSpeechChannel* channelPointer_ = &channel_;
    au::PAUStreamFormat format_;
    std::atomic<double> sampleRate_{44100.0};
    uint32_t maxFrames_ = 4096;
    bool initialized_ = false;
    SpeechRing ring_{kRingSamples};

    std::mutex channelLock_;  // "speech channel": the members below
    std::unique_ptr<SpeechEngine> engine_;
    std::vector<std::string> voices_;
    bool voicesRead_ = false;
    std::string lastText_, lastPhonemes_;
    std::vector<float> speech_;
};

} // namespace tarvik::speech
