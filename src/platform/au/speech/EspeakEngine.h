#pragma once
#include "platform/au/speech/SpeechEngine.h"

#include <string>
#include <vector>

namespace tarvik::speech {

// The synthesiser on espeak-ng. Text becomes tune lines from espeak-ng's
// word and phoneme events, each phoneme's duration from the events' times
// and its pitch measured in the synthesised audio. A tune item is spoken
// by synthesising its phoneme alone, flat, and resampling that to the
// item's pitch curve, held (looped over whole periods) or cut to its
// duration.
//
// Threads: espeak-ng keeps one global state, so every call of every
// engine takes one process-wide lock ("espeak").
class EspeakEngine : public SpeechEngine {
public:
    std::vector<std::string> voices() override;
    void setVoice(int index) override;
    std::string textToPhonemes(const std::string& text) override;
    void speak(const std::string& text, double sampleRate, size_t maxSamples, std::vector<float>& out) override;

    // Our symbol for an espeak-ng phoneme name ("%" for pauses and what has
    // no counterpart), and the espeak-ng name for one of our symbols (empty
    // for silence).
    static std::string symbolFor(const std::string& espeakName);
    static std::string espeakNameFor(const std::string& symbol);
    // The fundamental of a stretch of samples in Hz; 0 when unvoiced.
    static double fundamental(const float* samples, size_t count, double rate);

private:
    std::string voice_;
};

} // namespace tarvik::speech
