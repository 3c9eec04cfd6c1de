/*
 * Stands in for a real synthesiser with fixed, predictable results and logs its input in one
 * static record. setVoice and speak append to that record, while spoken, voicesChosen and clear
 * read or empty it from outside any engine object.
 */
#include "platform/au/speech/RecordingEngine.h"

#include "platform/au/speech/TuneItems.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <sstream>

namespace tarvik::speech {

namespace {

// Outlives the engines that write to it, so tests that follow each other need clear() between
// them.
struct SpeechRecord {
    std::mutex lock;  // "speech record"
    std::vector<std::string> spoken;
    std::vector<int> voices;
};

SpeechRecord& speechRecord()
{
    static SpeechRecord record;
    return record;
}

} // namespace

std::vector<std::string> RecordingEngine::voices()
{
    return {"Recorded Alto", "Recorded Bass"};
}

void RecordingEngine::setVoice(int index)
{
    SpeechRecord& r = speechRecord();
    std::lock_guard guard(r.lock);
    // Logged as given, with no check against the two voices.
    r.voices.push_back(index);
}

std::string RecordingEngine::textToPhonemes(const std::string& text)
{
    std::istringstream words(text);
    std::string word, out;
    while (words >> word) {
        out += "{W " + word + "}\n";
        // Only lower-case vowels give AA. "at" becomes its word line, then an AA item and a t item
        // of 100 ms each.
        for (char c : word)
            out += std::string(std::string("aeiou").find(c) != std::string::npos ? "AA" : "t") +
                   " {D 100; P 120:0 120:100}\n";
    }
    return out;
}

void RecordingEngine::speak(const std::string& text, double sampleRate, size_t maxSamples, std::vector<float>& out)
{
    {
        SpeechRecord& r = speechRecord();
        std::lock_guard guard(r.lock);
        r.spoken.push_back(text);
    }
    for (const TuneItem& item : TuneItems::parse(text)) {
        const size_t n = static_cast<size_t>(item.durationMs * sampleRate / 1000.0);
        double phase = 0.0;
        for (size_t i = 0; i < n && out.size() < maxSamples; ++i) {
            out.push_back(static_cast<float>(0.5 * std::sin(phase)));
            // Adding up the phase keeps the wave continuous while the pitch moves; 120 Hz at 44100
            // Hz adds about 0.0171 each sample.
            phase += 2.0 * std::numbers::pi * item.pitchAt(double(i) / double(n)) / sampleRate;
        }
    }
}

std::vector<std::string> RecordingEngine::spoken()
{
    SpeechRecord& r = speechRecord();
    std::lock_guard guard(r.lock);
    // The copy is made before the guard releases the lock.
    return r.spoken;
}

std::vector<int> RecordingEngine::voicesChosen()
{
    SpeechRecord& r = speechRecord();
    std::lock_guard guard(r.lock);
    return r.voices;
}

void RecordingEngine::clear()
{
    SpeechRecord& r = speechRecord();
    std::lock_guard guard(r.lock);
    r.spoken.clear();
    r.voices.clear();
}

} // namespace tarvik::speech
