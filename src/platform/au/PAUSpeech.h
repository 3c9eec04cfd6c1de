#pragma once
#include "platform/au/PAUTypes.h"

#include <cstdint>

// The speech unit's channel: what a host asks of a speech-synthesis unit
// (component type 'augn', subtype 'ttsp') besides rendering. The unit hands
// out a pointer to its PAUSpeechChannel as the one pointer-sized value of
// property kPropertySpeechChannel (global scope, element 0); the record
// lives as long as the unit.
//
// Texts are UTF-8. Speaking is asynchronous: speak queues the rendered
// audio for the unit's output and returns; stop drops what is still to be
// played. Calls return au::kNoErr or an error; a host may ignore them.
//
// Threads: any non-real-time thread, one call at a time per channel (the
// host serialises them); the unit renders concurrently on its own thread.
namespace tarvik::au {

constexpr uint32_t kSubTypeSpeech = fourCC("ttsp");
constexpr uint32_t kPropertySpeechChannel = 3331;

// Selectors of setInfo.
constexpr uint32_t kSpeechCurrentVoice = fourCC("cvox");    // value: voice index, 1-based
constexpr uint32_t kSpeechPhonemeOptions = fourCC("popt");  // value: options of textToPhonemes
constexpr uint32_t kSpeechInputMode = fourCC("inpt");       // value: kSpeechModeText or kSpeechModePhoneme
constexpr uint32_t kSpeechModeText = fourCC("TEXT");
constexpr uint32_t kSpeechModePhoneme = fourCC("PHON");

struct PAUSpeechChannel {
    void* self = nullptr;
    int32_t (*voiceCount)(void* self, int32_t* count) = nullptr;
    // The name of voice index (1-based) into name (size bytes, zero-ended).
    int32_t (*voiceName)(void* self, int32_t index, char* name, uint32_t size) = nullptr;
    int32_t (*stop)(void* self) = nullptr;
    int32_t (*setInfo)(void* self, uint32_t selector, int64_t value) = nullptr;
    // The tune lines of text: one phoneme item a line, "{W " lines between
    // words. Asked with out null, size answers the bytes needed (ending zero
    // included); otherwise at most size bytes are written, zero-ended.
    int32_t (*textToPhonemes)(void* self, const char* text, char* out, uint32_t* size) = nullptr;
    int32_t (*speak)(void* self, const char* text) = nullptr;
};

} // namespace tarvik::au
