#pragma once
#include <cstdint>

namespace tarvik {

// The program's own layer over the audio library's sample-rate handling:
// the values it keeps for every stream it opens (whether a stream keeps its
// own rate or takes the device's, the rate converter's complexity and
// quality), the callback that learns when a device runs at a rate other
// than its stream's, and the query of a device's current rate.
//
// The setters only store: a value applies the next time a stream is opened
// (PAudioStreamOpened). Linux audio back ends (JACK, ALSA through PortAudio)
// convert rates themselves or refuse a rate, so complexity and quality are
// kept for the settings' sake; the callback is fired by the stream-opening
// check and by PAudioReportDeviceRate, through which a back end (or a test)
// reports a rate change.
//
// Threads: every function may be called from any thread without a lock; the
// values are single atomic words (relaxed: a change that races with a
// stream opening applies from the next one on). The callback runs on the
// thread that reports (never the audio callback's) under the layer's
// listener lock, which the callback setter also takes: a callback must not
// set the callback.
using PAudioRateCallback = void (*)(int32_t rate, void* user);

// Four-character codes of the converter complexity.
constexpr uint32_t kPAudioComplexityLinear = 0x6C696E65;    // 'line'
constexpr uint32_t kPAudioComplexityNormal = 0x6E6F726D;    // 'norm'
constexpr uint32_t kPAudioComplexityMastering = 0x62617473; // 'bats'

// Non-zero (the initial 1): a stream keeps its own rate and the back end
// converts; 0: the stream takes the device's current rate.
void PAudioSetKeepStreamSampleRate(int32_t keep);
int32_t PAudioKeepStreamSampleRate();

// Sets or, with (nullptr, nullptr), clears the rate callback.
void PAudioSetSampleRateCallback(PAudioRateCallback callback, void* user);

// Converter complexity ('norm' at first) and quality (64 at first).
void PAudioSetConverterComplexity(uint32_t code);
uint32_t PAudioConverterComplexity();
void PAudioSetConverterQuality(int32_t quality);
int32_t PAudioConverterQuality();

// The rate a device runs at now (the audio library's current rate of the
// device, for JACK the server's), or 0.0 when the device number is not a
// device or the library is not initialised.
double PAudioDeviceSampleRate(int32_t device, bool isInput);

// A stream was opened at streamRate on the device: when a callback is set
// and the device's current rate differs (NaN counts as different), the
// callback gets the device's rate truncated to an integer.
void PAudioStreamOpened(int32_t device, bool isInput, double streamRate);

// A device now runs at deviceRate while a stream runs at streamRate: the
// callback is told when the two differ. The back end's notification path;
// tests fire it directly.
void PAudioReportDeviceRate(double deviceRate, double streamRate);

} // namespace tarvik
