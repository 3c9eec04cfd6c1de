/*
 * Presents a speech engine to a host as a sound-generating unit through two tables of static
 * functions, one for the unit itself and one for its speech channel. Channel calls take
 * channelLock_, run the engine and put its samples into the ring; render only drains the ring and
 * never takes that lock. The chosen output rate passes from the property calls to speak through an
 * atomic. The lock also makes the channel calls the ring's single producer, so writes and flushes
 * must stay under it.
 */
#include "platform/au/speech/SpeechUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarvik::speech {

using namespace au;

namespace {

// Longest text the channel converts or speaks; longer ones are refused.
constexpr size_t kMaxSpeechText = 1u << 20;

// Answers a property of fixed size. Null data is a size query, and a buffer that is too small is
// refused with nothing written. T comes from the argument, so callers must pass exactly the type
// the host expects.
template <typename T>
int32_t speechPut(void* data, uint32_t* size, const T& value)
{
    if (!data) {
        *size = sizeof(T);
        return kNoErr;
    }
    if (*size < sizeof(T))
        return kErrParam;
    std::memcpy(data, &value, sizeof(T));
    *size = sizeof(T);
    return kNoErr;
}

bool speechTextLength(const char* text, size_t& length)
{
    if (!text)
        return false;
    // Looks at most one byte past the limit, so an overlong text is not scanned to its end:
    // 1048576 bytes pass, 1048577 are refused.
    length = strnlen(text, kMaxSpeechText + 1);
    return length <= kMaxSpeechText;
}

} // namespace

SpeechUnit::SpeechUnit(const PAUComponentDesc& desc, const PAUHostProcs& host, std::unique_ptr<SpeechEngine> engine)
    : desc_(desc), host_(host), engine_(std::move(engine))
{
    // Both tables are filled by position, so the order here must follow the fields. The object
    // pointer goes first, and the functions cast self back to it.
    procs_ = {this,   &getPropertyInfo, &getProperty, &setProperty,  &initialize,   &uninitialize,
              &reset, &render,          &midiEvent,   &getParameter, &setParameter, &dispose};
    channel_ = {this, &voiceCount, &voiceName, &stop, &setInfo, &textToPhonemes, &speak};
    // Mono 32-bit float at 44100 Hz: 4 bytes a packet, 1 frame a packet, 4 bytes a frame, 1
    // channel, 32 bits.
    format_ = {44100.0, kFormatLinearPCM, kFormatFlagsFloatPackedNonInterleaved, 4, 1, 4, 1, 32, 0};
}

std::string SpeechUnit::classInfo() const
{
    char xml[512];
    std::snprintf(xml, sizeof xml,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>manufacturer</key>\n\t<integer>%d</integer>\n\t<key>name</key>\n\t<string>Untitled</string>\n"
                  "\t<key>subtype</key>\n\t<integer>%d</integer>\n\t<key>type</key>\n\t<integer>%d</integer>\n"
                  "\t<key>version</key>\n\t<integer>0</integer>\n</dict>\n</plist>\n",
                  int32_t(desc_.manufacturer), int32_t(desc_.subType), int32_t(desc_.type));
    return xml;
}

// Asks getProperty with null data, so sizes and errors can't drift apart. Each case there must
// therefore accept null data and still set the size.
int32_t SpeechUnit::getPropertyInfo(void* self, uint32_t id, uint32_t scope, uint32_t element, uint32_t* size,
                                    uint8_t* writable)
{
    // Must name the same properties that setProperty accepts.
    if (writable)
        *writable = id == kPropertyStreamFormat || id == kPropertyMaximumFramesPerSlice || id == kPropertyClassInfo;
    uint32_t bytes = 0;
    const int32_t result = getProperty(self, id, scope, element, nullptr, &bytes);
    if (size)
        *size = bytes;
    return result;
}

int32_t SpeechUnit::getProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, void* data,
                                uint32_t* size)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    switch (id) {
    case kPropertyElementCount:
        return speechPut(data, size, uint32_t(scope == kScopeInput ? 0 : 1));
    case kPropertyStreamFormat:
        if (scope != kScopeOutput || element != 0)
            return kErrInvalidElement;
        return speechPut(data, size, u.format_);
    case kPropertySupportedNumChannels: {
        // Pairs of input and output channels: no input with either one or two outputs.
        const PAUChannelInfo table[2] = {{0, 1}, {0, 2}};
        if (data)
            std::memcpy(data, table, std::min<uint32_t>(*size, sizeof table));
        *size = sizeof table;
        return kNoErr;
    }
    case kPropertyLatency:
    case kPropertyTailTime:
        // The literal makes T a double, so the answer takes 8 bytes.
        return speechPut(data, size, 0.0);
    case kPropertyParameterList:
        if (scope != kScopeGlobal)
            return kErrInvalidProperty;
        *size = 0;
        return kNoErr;
    case kPropertyMaximumFramesPerSlice:
        return speechPut(data, size, u.maxFrames_);
    case kPropertyClassInfo: {
        const std::string xml = u.classInfo();
        // Copies what fits, without a terminating zero, so a host should ask for the size first to
        // get the whole text.
        if (data)
            std::memcpy(data, xml.data(), std::min<size_t>(*size, xml.size()));
        *size = static_cast<uint32_t>(data ? std::min<size_t>(*size, xml.size()) : xml.size());
        return kNoErr;
    }
    case kPropertySpeechChannel:
        if (scope != kScopeGlobal || element != 0)
            return kErrInvalidElement;
        return speechPut(data, size, u.channelPointer_);
    default:
        return kErrInvalidProperty;
    }
}

int32_t SpeechUnit::setProperty(void* self, uint32_t id, uint32_t scope, uint32_t element, const void* data,
                                uint32_t size)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    switch (id) {
    case kPropertyStreamFormat: {
        PAUStreamFormat f;
        if (!data || size != sizeof f)
            return kErrParam;
        // Copied rather than cast, so the host's pointer needs no particular alignment.
        std::memcpy(&f, data, sizeof f);
        if (scope != kScopeOutput || element != 0)
            return kErrInvalidElement;
        // All checks come before the first store, so a refused format leaves the old one in force.
        // The negated range test also refuses NaN.
        if (f.formatID != kFormatLinearPCM || f.channelsPerFrame == 0 || f.channelsPerFrame > kMaxChannels ||
            !(f.sampleRate >= 1000.0 && f.sampleRate <= 768000.0))
            return kErrFormatNotSupported;
        u.format_ = f;
        // speak reads the rate under channelLock_, which this call does not take, hence the
        // atomic. The new rate counts from the next speak; samples already in the ring are not
        // converted.
        u.sampleRate_.store(f.sampleRate, std::memory_order_relaxed);
        return kNoErr;
    }
    case kPropertyMaximumFramesPerSlice:
        if (!data || size != sizeof(uint32_t))
            return kErrParam;
        // Only stored and reported back; render limits itself by the buffer sizes.
        std::memcpy(&u.maxFrames_, data, sizeof(uint32_t));
        return kNoErr;
    // Accepted and ignored, so a host that restores saved state gets no error.
    case kPropertyClassInfo:
        return kNoErr;
    default:
        return kErrInvalidProperty;
    }
}

int32_t SpeechUnit::initialize(void* self)
{
    static_cast<SpeechUnit*>(self)->initialized_ = true;
    return kNoErr;
}

int32_t SpeechUnit::uninitialize(void* self)
{
    static_cast<SpeechUnit*>(self)->initialized_ = false;
    return kNoErr;
}

// Leaves the ring alone, so speech that is already queued plays on; stop is what drops it.
int32_t SpeechUnit::reset(void*, uint32_t, uint32_t)
{
    return kNoErr;
}

// Takes no lock and allocates nothing, so a long synthesis on another thread can't hold up the
// audio.
int32_t SpeechUnit::render(void* self, uint32_t* flags, const PAUTimeStamp*, uint32_t bus, uint32_t frames,
                           PAUBufferList* data)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    if (!u.initialized_ || bus != 0 || !data)
        return kErrCannotDoInCurrentContext;
    if (data->numberBuffers == 0 || !data->buffers[0].data)
        return kNoErr;
    auto* first = static_cast<float*>(data->buffers[0].data);
    const uint32_t n = std::min(frames, data->buffers[0].dataByteSize / 4);
    const size_t got = u.ring_.read(first, n);
    // With 512 frames wanted and 200 in the ring, the last 312 become silence.
    std::fill(first + got, first + n, 0.0f);
    // The speech is mono: each further buffer gets a copy of the first, cut to its own size.
    for (uint32_t c = 1; c < data->numberBuffers; ++c)
        if (data->buffers[c].data)
            std::memcpy(data->buffers[c].data, first, std::min(n, data->buffers[c].dataByteSize / 4) * 4);
    // Set only when nothing at all was read; a partly filled buffer still carries sound.
    if (got == 0 && flags)
        *flags |= kRenderOutputIsSilence;
    return kNoErr;
}

int32_t SpeechUnit::midiEvent(void*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return kNoErr;
}

// The unit has no parameters, which agrees with the empty parameter list in getProperty.
int32_t SpeechUnit::getParameter(void*, uint32_t, uint32_t, uint32_t, float*)
{
    return kErrInvalidParameter;
}

int32_t SpeechUnit::setParameter(void*, uint32_t, uint32_t, uint32_t, float, uint32_t)
{
    return kErrInvalidParameter;
}

// Frees the object along with its engine and ring, so self must not be used afterwards.
void SpeechUnit::dispose(void* self)
{
    delete static_cast<SpeechUnit*>(self);
}

// Fetches the engine's voices on the first call and keeps them. voiceName reads that copy and
// fails until this has been called.
int32_t SpeechUnit::voiceCount(void* self, int32_t* count)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    if (!count)
        return kErrParam;
    std::lock_guard guard(u.channelLock_);
    if (!u.voicesRead_) {
        u.voices_ = u.engine_->voices();
        u.voicesRead_ = true;
    }
    *count = static_cast<int32_t>(u.voices_.size());
    return kNoErr;
}

int32_t SpeechUnit::voiceName(void* self, int32_t index, char* name, uint32_t size)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    if (!name || size == 0)
        return kErrParam;
    std::lock_guard guard(u.channelLock_);
    if (!u.voicesRead_ || index < 1 || size_t(index) > u.voices_.size())
        return kErrParam;
    // Index 1 is entry 0. A name too long for the buffer is cut, and the result always ends in a
    // zero.
    std::snprintf(name, size, "%s", u.voices_[size_t(index) - 1].c_str());
    return kNoErr;
}

int32_t SpeechUnit::stop(void* self)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    // Waits for a running speak to finish, then drops what it queued along with the rest.
    std::lock_guard guard(u.channelLock_);
    u.ring_.flush();
    return kNoErr;
}

int32_t SpeechUnit::setInfo(void* self, uint32_t selector, int64_t value)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    std::lock_guard guard(u.channelLock_);
    if (selector == kSpeechCurrentVoice) {
        // The bound keeps the narrowing to int lossless. An index in range but without a voice is
        // left to the engine, which keeps its current one.
        if (value < 1 || value > 1 << 20)
            return kErrParam;
        u.engine_->setVoice(static_cast<int>(value));
    }
    // Phoneme options and input modes: conversion always yields tune lines
    // and speak always reads them.
    return kNoErr;
}

// Meant to be called twice: with a null out for the size, terminating zero included, then with a
// buffer of that size.
int32_t SpeechUnit::textToPhonemes(void* self, const char* text, char* out, uint32_t* size)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    size_t length = 0;
    if (!size || !speechTextLength(text, length))
        return kErrParam;
    std::lock_guard guard(u.channelLock_);
    // A size query and the fetch that follows convert once.
    if (u.lastText_.size() != length || u.lastText_.compare(0, length, text, length) != 0) {
        u.lastText_.assign(text, length);
        u.lastPhonemes_ = u.engine_->textToPhonemes(u.lastText_);
    }
    const std::string& phonemes = u.lastPhonemes_;
    if (!out) {
        *size = static_cast<uint32_t>(std::min<size_t>(phonemes.size() + 1, 0xFFFFFFFFu));
        return kNoErr;
    }
    if (*size == 0)
        return kErrParam;
    // Leaves a byte for the zero: with *size 10 and 25 bytes of phonemes, 9 are copied and *size
    // stays 10.
    const size_t n = std::min<size_t>(phonemes.size(), *size - 1);
    std::memcpy(out, phonemes.data(), n);
    out[n] = 0;
    *size = static_cast<uint32_t>(n + 1);
    return kNoErr;
}

// Renders the whole text before touching the ring, so the previous speech keeps playing until the
// new one is ready.
int32_t SpeechUnit::speak(void* self, const char* text)
{
    auto& u = *static_cast<SpeechUnit*>(self);
    size_t length = 0;
    if (!speechTextLength(text, length))
        return kErrParam;
    std::lock_guard guard(u.channelLock_);
    u.speech_.clear();
    // The ring's capacity is the sample limit, so longer speech is cut there.
    u.engine_->speak(std::string(text, length), u.sampleRate_.load(std::memory_order_relaxed), u.ring_.capacity(),
                     u.speech_);
    // A new text takes the place of what was still playing.
    u.ring_.flush();
    // Must follow the flush: the ring then counts as empty and has room for everything speak was
    // allowed to make.
    u.ring_.write(u.speech_.data(), u.speech_.size());
    return kNoErr;
}

} // namespace tarvik::speech
