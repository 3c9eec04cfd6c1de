// The exported entry points of the speech unit's shared object: the
// component's factory, the choice of engine, and the recording engine's
// record for tests.
#include "platform/au/speech/EspeakEngine.h"
#include "platform/au/speech/RecordingEngine.h"
#include "platform/au/speech/SpeechUnit.h"

#include <cstdlib>
#include <cstring>

namespace tarvik::speech {

std::unique_ptr<SpeechEngine> makeSpeechEngine()
{
    const char* choice = std::getenv("NODLET_SPEECH_ENGINE");
    if (choice && std::strcmp(choice, "record") == 0)
        return std::make_unique<RecordingEngine>();
    return std::make_unique<EspeakEngine>();
}

} // namespace tarvik::speech

using namespace tarvik;

extern "C" __attribute__((visibility("default"))) const au::PAUUnitProcs*
nodletSpeechFactory(const au::PAUComponentDesc* desc, const au::PAUHostProcs* host)
{
    if (!desc || !host || desc->subType != au::kSubTypeSpeech)
        return nullptr;
    auto* unit = new speech::SpeechUnit(*desc, *host, speech::makeSpeechEngine());
    return unit->procs();
}

// The recording engine's record: the number of texts spoken, and text
// index copied into out (zero-ended; false past the end).
extern "C" __attribute__((visibility("default"))) size_t nodletSpeechRecordedCount()
{
    return speech::RecordingEngine::spoken().size();
}

extern "C" __attribute__((visibility("default"))) bool nodletSpeechRecordedText(size_t index, char* out,
                                                                                size_t size)
{
    const std::vector<std::string> spoken = speech::RecordingEngine::spoken();
    if (index >= spoken.size() || !out || size == 0)
        return false;
    const size_t n = std::min(size - 1, spoken[index].size());
    std::memcpy(out, spoken[index].data(), n);
    out[n] = 0;
    return true;
}

// The last voice index chosen, 0 when none.
extern "C" __attribute__((visibility("default"))) int nodletSpeechRecordedVoice()
{
    const std::vector<int> voices = speech::RecordingEngine::voicesChosen();
    return voices.empty() ? 0 : voices.back();
}

extern "C" __attribute__((visibility("default"))) void nodletSpeechClearRecord()
{
    speech::RecordingEngine::clear();
}
