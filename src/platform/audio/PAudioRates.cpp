#include "platform/audio/PAudioRates.h"

#include <portaudio.h>

#include <atomic>
#include <mutex>

namespace tarvik {

namespace {

std::atomic<int32_t> keepStreamRate{1};
std::atomic<uint32_t> complexity{kPAudioComplexityNormal};
std::atomic<int32_t> quality{64};

// The callback and its user pointer change together under one lock, so a
// reporter never pairs a callback with another one's pointer. Reporters are
// notification and GUI threads, never the audio callback.
std::mutex listenerLock;
PAudioRateCallback listenerCallback = nullptr;
void* listenerUser = nullptr;

} // namespace

void PAudioSetKeepStreamSampleRate(int32_t keep)
{
    keepStreamRate.store(keep, std::memory_order_relaxed);
}

int32_t PAudioKeepStreamSampleRate()
{
    return keepStreamRate.load(std::memory_order_relaxed);
}

void PAudioSetSampleRateCallback(PAudioRateCallback callback, void* user)
{
    std::lock_guard<std::mutex> guard(listenerLock);
    listenerCallback = callback;
    listenerUser = user;
}

void PAudioSetConverterComplexity(uint32_t code)
{
    complexity.store(code, std::memory_order_relaxed);
}

uint32_t PAudioConverterComplexity()
{
    return complexity.load(std::memory_order_relaxed);
}

void PAudioSetConverterQuality(int32_t q)
{
    quality.store(q, std::memory_order_relaxed);
}

int32_t PAudioConverterQuality()
{
    return quality.load(std::memory_order_relaxed);
}

double PAudioDeviceSampleRate(int32_t device, bool isInput)
{
    (void)isInput;  // one rate per device in the library's model
    if (device < 0 || device >= Pa_GetDeviceCount())
        return 0.0;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    return info ? info->defaultSampleRate : 0.0;
}

void PAudioReportDeviceRate(double deviceRate, double streamRate)
{
    if (deviceRate == streamRate)
        return;
    // Held over the call: a module clearing its callback (release, the
    // destructor) waits until a running notification has finished with it.
    std::lock_guard<std::mutex> guard(listenerLock);
    if (listenerCallback)
        listenerCallback(static_cast<int32_t>(deviceRate), listenerUser);
}

void PAudioStreamOpened(int32_t device, bool isInput, double streamRate)
{
    double rate = PAudioDeviceSampleRate(device, isInput);
    if (rate > 0.0)
        PAudioReportDeviceRate(rate, streamRate);
}

} // namespace tarvik
