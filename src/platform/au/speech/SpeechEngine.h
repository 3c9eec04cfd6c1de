#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tarvik::speech {

// What the speech unit asks of a synthesiser: its voices, text to tune
// lines, and a tune text rendered as samples.
//
// Threads: one call at a time (the unit's channel lock serialises them).
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual std::vector<std::string> voices() = 0;
    // index 1-based; an index without a voice keeps the current one.
    virtual void setVoice(int index) = 0;
    // One item a line ("<phoneme> {D <ms>; P <hz>:0 <hz>:100}"), a line
    // "{W <word>}" before each word's items.
    virtual std::string textToPhonemes(const std::string& text) = 0;
    // The tune text's items at the sample rate, appended to out (at most
    // maxSamples in all).
    virtual void speak(const std::string& text, double sampleRate, size_t maxSamples, std::vector<float>& out) = 0;
};

// The engine a new unit uses: the recording one when the environment
// variable NODLET_SPEECH_ENGINE is "record", espeak-ng otherwise.
std::unique_ptr<SpeechEngine> makeSpeechEngine();

} // namespace tarvik::speech
