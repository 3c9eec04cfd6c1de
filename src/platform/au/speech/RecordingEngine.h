#pragma once
#include "platform/au/speech/SpeechEngine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik::speech {

// A synthesiser for tests: keeps every text it is asked to speak and the
// voices chosen (read through the unit object's exported
// "nodletSpeechRecorded..." functions), converts each letter of a word to
// one fixed item, and renders each tune item as a sine at its pitch for
// its duration, so a test can check what reached the output.
//
// Threads: the record is shared by every unit of the process, under one
// lock; the rest as SpeechEngine.
class RecordingEngine : public SpeechEngine {
public:
    std::vector<std::string> voices() override;
    void setVoice(int index) override;
    std::string textToPhonemes(const std::string& text) override;
    void speak(const std::string& text, double sampleRate, size_t maxSamples, std::vector<float>& out) override;

    static std::vector<std::string> spoken();
    static std::vector<int> voicesChosen();
    static void clear();
};

} // namespace tarvik::speech
