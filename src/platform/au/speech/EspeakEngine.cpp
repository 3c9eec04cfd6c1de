/*
 * Turns text into tune lines and tune lines into samples by driving espeak-ng, whose start result,
 * sample rate and voice list sit in one static state behind a mutex. Both directions run through
 * espeakSynthLocked, which has the callback fill a collector on the caller's stack with audio and
 * events. Text conversion takes timing from the events and pitch from the audio, while speaking
 * ignores the events and reshapes the audio. The library is started by the first call that needs
 * it, and the helpers ending in Locked expect the mutex to be held already.
 */
#include "platform/au/speech/EspeakEngine.h"

#include "platform/au/speech/TuneItems.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace tarvik::speech {

namespace {

// Matched exactly against the listed identifiers to put this voice first, and also used while an
// engine has no voice chosen.
constexpr const char* kDefaultVoice = "gmw/en";
// Synthesis of one text: at most this much audio is kept.
constexpr size_t kMaxSynthSeconds = 120;

// Holds copies, because espeak-ng lends its event list to the callback only for the length of that
// call.
struct EspeakEvent {
    espeak_EVENT_TYPE type;
    int textPosition;
    int length;
    int audioMs;
    // One byte longer than the eight espeak-ng supplies, so a name that fills all eight still ends
    // in a zero.
    char phoneme[9];
};

// Reaches the callback as the user data of espeak_Synth. With maxSamples still 0 no audio is kept,
// so espeakSynthLocked sets it before synthesis starts.
struct EspeakCollector {
    std::vector<float> samples;
    std::vector<EspeakEvent> events;
    size_t maxSamples = 0;
};

// The lock guards all the other fields. names and identifiers run in parallel: entry i of both
// describes the same voice, so they must grow together.
struct EspeakState {
    std::mutex lock;  // "espeak"
    bool tried = false;
    int rate = 0;     // espeak-ng's sample rate, 0 when it did not start
    std::vector<std::string> names;
    std::vector<std::string> identifiers;
};

EspeakState& espeakState()
{
    static EspeakState state;
    return state;
}

int espeakCollect(short* wav, int count, espeak_EVENT* events)
{
    auto* c = events ? static_cast<EspeakCollector*>(events->user_data) : nullptr;
    if (!c)
        return 0;
    // A null wav means the call carries no audio, but its events are still collected below.
    // Samples past the limit are dropped without stopping synthesis, so event times can lie beyond
    // the kept audio.
    for (int i = 0; wav && i < count && c->samples.size() < c->maxSamples; ++i)
        c->samples.push_back(float(wav[i]) / 32768.0f);
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (c->events.size() >= 65536)
            break;
        EspeakEvent out{e->type, e->text_position, e->length, e->audio_position, {}};
        if (e->type == espeakEVENT_PHONEME)
            std::memcpy(out.phoneme, e->id.string, 8);
        c->events.push_back(out);
    }
    // Zero tells espeak-ng to go on; any other value would abort the synthesis.
    return 0;
}

// Starts espeak-ng once; false when it cannot run (no data files).
bool espeakReadyLocked(EspeakState& s)
{
    if (!s.tried) {
        // Set before the attempt, so a failed start is reported once and not retried by later
        // calls.
        s.tried = true;
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                           espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
        if (rate > 0) {
            s.rate = rate;
            espeak_SetSynthCallback(&espeakCollect);
            // espeak-ng's own default voice comes first, so a new module
            // speaks with it; the others follow in espeak-ng's order.
            if (const espeak_VOICE** list = espeak_ListVoices(nullptr))
                for (const espeak_VOICE** v = list; *v && s.names.size() < 4096; ++v) {
                    const std::string id = (*v)->identifier ? (*v)->identifier : "";
                    // Inserting at the front shifts the voices already listed: with A and B read
                    // before the default D, the order becomes D, A, B.
                    const bool first = id == kDefaultVoice;
                    s.names.emplace(first ? s.names.begin() : s.names.end(), (*v)->name ? (*v)->name : "");
                    s.identifiers.emplace(first ? s.identifiers.begin() : s.identifiers.end(), id);
                }
        } else {
            std::fprintf(stderr, "speech unit: espeak-ng did not start (%d)\n", rate);
        }
    }
    return s.rate > 0;
}

// Sets voice, rate, pitch and range on each call, because they are global to the library and the
// previous call may have come from another engine or used another range. A range of 50 gives
// normal intonation, 0 a monotone.
void espeakSynthLocked(EspeakState& s, const std::string& voice, const std::string& text, unsigned flags,
                       int range, EspeakCollector& out)
{
    if (espeak_SetVoiceByName(voice.empty() ? kDefaultVoice : voice.c_str()) != EE_OK)
        espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakPITCH, 50, 0);
    espeak_SetParameter(espeakRANGE, range, 0);
    // At 22050 Hz this allows 120 * 22050 = 2646000 samples.
    out.maxSamples = kMaxSynthSeconds * size_t(s.rate);
    // The size counts the terminating zero. In synchronous mode the callback runs during this call
    // and writes through &out, so the collector must outlive it.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | flags, nullptr, &out);
    espeak_Synchronize();
}

// The byte offset of the n-th (1-based) character of a UTF-8 text.
size_t espeakByteOffset(const std::string& text, int character)
{
    size_t at = 0;
    // Each round passes one lead byte and then its continuation bytes (10xxxxxx). In a text of a
    // two-byte letter followed by "b", character 1 is at 0, character 2 at 2, and anything past
    // the end gives the text's size.
    for (int seen = 1; at < text.size() && seen < character; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

// Six significant digits keep the tune lines short: 22050 / 184 becomes "119.837".
std::string espeakHz(double hz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", hz);
    return text;
}

// Several espeak-ng names share one symbol ("O:", "O" and "O@" all give AO), so this table can't
// be inverted; espeakNameFor keeps its own, with one name for each symbol.
const std::map<std::string, std::string>& espeakToSymbol()
{
    static const std::map<std::string, std::string> table = {
        {"a", "AE"},  {"aa", "AE"}, {"a#", "AX"}, {"eI", "EY"}, {"O:", "AO"}, {"O", "AO"},  {"O@", "AO"},
        {"@", "AX"},  {"@2", "AX"}, {"@5", "AX"}, {"@L", "AX"}, {"3:", "UX"}, {"3", "AX"},  {"i:", "IY"},
        {"i", "IY"},  {"i@", "IY"}, {"i@3", "IY"}, {"E", "EH"}, {"e@", "EH"}, {"e", "EH"},  {"I", "IH"},
        {"aI", "AY"}, {"aI@", "AY"}, {"I2", "IX"}, {"I#", "IX"}, {"A:", "AA"}, {"A@", "AA"}, {"0", "AA"},
        {"A", "AA"},  {"u:", "UW"}, {"u", "UW"}, {"U", "UH"},  {"U@", "UH"}, {"V", "UX"},  {"oU", "OW"},
        {"o", "OW"},  {"o@", "OW"}, {"aU", "AW"}, {"OI", "OY"}, {"b", "b"},   {"tS", "C"},  {"d", "d"},
        {"d#", "d"},  {"D", "D"},   {"f", "f"},   {"g", "g"},   {"h", "h"},   {"dZ", "j"},  {"k", "k"},
        {"l", "l"},   {"l/", "l"},  {"L", "l"},   {"m", "m"},   {"n", "n"},   {"N", "N"},   {"p", "p"},
        {"r", "r"},   {"r-", "r"},  {"s", "s"},   {"S", "S"},   {"t", "t"},   {"t#", "t"},  {"T", "T"},
        {"v", "v"},   {"w", "w"},   {"j", "y"},   {"z", "z"},   {"z#", "z"},  {"Z", "Z"}};
    return table;
}

} // namespace

// Drops the marks ' , and = before the lookup, so "'eI" is found as "eI" and gives EY. A name not
// in the table is tried by its first character, so "t2" gives t; if that fails too, the result is
// "%".
std::string EspeakEngine::symbolFor(const std::string& espeakName)
{
    std::string name;
    for (char c : espeakName)
        if (c != '\'' && c != ',' && c != '=')
            name += c;
    const auto& table = espeakToSymbol();
    if (auto it = table.find(name); it != table.end())
        return it->second;
    if (!name.empty())
        if (auto it = table.find(name.substr(0, 1)); it != table.end())
            return it->second;
    return "%";
}

// Drops 1, 2, ~ and _ before the lookup, so "1AE" gives "a". An empty result makes speak fill the
// item's duration with silence.
std::string EspeakEngine::espeakNameFor(const std::string& symbol)
{
    static const std::map<std::string, std::string> table = {
        {"AE", "a"},  {"EY", "eI"}, {"AO", "O:"}, {"AX", "@"},  {"IY", "i:"}, {"EH", "E"},  {"IH", "I"},
        {"AY", "aI"}, {"IX", "I2"}, {"AA", "A:"}, {"UW", "u:"}, {"UH", "U"},  {"UX", "V"},  {"OW", "oU"},
        {"AW", "aU"}, {"OY", "OI"}, {"b", "b"},   {"C", "tS"},  {"d", "d"},   {"D", "D"},   {"f", "f"},
        {"g", "g"},   {"h", "h"},   {"j", "dZ"},  {"k", "k"},   {"l", "l"},   {"m", "m"},   {"n", "n"},
        {"N", "N"},   {"p", "p"},   {"r", "r"},   {"s", "s"},   {"S", "S"},   {"t", "t"},   {"T", "T"},
        {"v", "v"},   {"w", "w"},   {"y", "j"},   {"z", "z"},   {"Z", "Z"}};
    std::string name;
    for (char c : symbol)
        if (c != '1' && c != '2' && c != '~' && c != '_')
            name += c;
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

// Compares the signal with itself shifted by each lag between 1/600 s and 1/50 s and takes the lag
// of a strong match as the period. At 22050 Hz the lags run from 36 to 441, so at least 882
// samples (40 ms) are needed; shorter stretches count as unvoiced.
double EspeakEngine::fundamental(const float* samples, size_t count, double rate)
{
    const size_t minLag = static_cast<size_t>(rate / 600.0), maxLag = static_cast<size_t>(rate / 50.0);
    if (count < maxLag * 2 || minLag < 1)
        return 0.0;
    // Leaving maxLag samples out of the window keeps samples[i + lag] within count at the largest
    // lag.
    const size_t window = std::min(count - maxLag, size_t(4096));
    std::vector<double> r(maxLag + 1, 0.0);
    double best = 0.0;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < window; ++i) {
            xy += double(samples[i]) * samples[i + lag];
            xx += double(samples[i]) * samples[i];
            yy += double(samples[i + lag]) * samples[i + lag];
        }
        // Dividing by both energies makes the score independent of loudness, with 1 for a perfect
        // repeat. Digital silence scores 0 instead of dividing by zero.
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        best = std::max(best, r[lag]);
    }
    if (best < 0.5)
        return 0.0;
    // The first peak near the best, so an octave below is not taken.
    for (size_t lag = minLag + 1; lag < maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return rate / double(lag);
    return 0.0;
}

// When espeak-ng did not start, the list is simply empty.
std::vector<std::string> EspeakEngine::voices()
{
    EspeakState& s = espeakState();
    std::lock_guard guard(s.lock);
    espeakReadyLocked(s);
    return s.names;
}

// Only remembers the identifier in this engine; the library is told at the next synthesis. Index 1
// is the first name voices() returns.
void EspeakEngine::setVoice(int index)
{
    EspeakState& s = espeakState();
    std::lock_guard guard(s.lock);
    if (espeakReadyLocked(s) && index >= 1 && size_t(index) <= s.names.size())
        voice_ = s.identifiers[size_t(index) - 1];
}

// Synthesises the whole text once, then walks the events in order, writing a line for each word
// and for each phoneme that lasts at least 1 ms.
std::string EspeakEngine::textToPhonemes(const std::string& text)
{
    EspeakState& s = espeakState();
    std::lock_guard guard(s.lock);
    if (!espeakReadyLocked(s))
        return {};
    EspeakCollector c;
    espeakSynthLocked(s, voice_, text, 0, 50, c);
    const double rate = s.rate;
    const int totalMs = static_cast<int>(double(c.samples.size()) * 1000.0 / rate);
    std::string out;
    // Carried from phoneme to phoneme: one that is unvoiced or too short to measure takes the last
    // measured pitch, or 120 Hz before there is one.
    double lastPitch = 120.0;
    for (size_t i = 0; i < c.events.size(); ++i) {
        const EspeakEvent& e = c.events[i];
        if (e.type == espeakEVENT_WORD) {
            // Positions count characters from 1. For "there" in "hi there", position 4 and length
            // 5 give bytes 3 to 8.
            const size_t from = espeakByteOffset(text, e.textPosition);
            const size_t to = espeakByteOffset(text, e.textPosition + e.length);
            out += "{W " + text.substr(std::min(from, text.size()), to > from ? to - from : 0) + "}\n";
            continue;
        }
        if (e.type != espeakEVENT_PHONEME || !e.phoneme[0])
            continue;
        // A phoneme lasts until the next phoneme or end event, so phonemes at 200 ms and 280 ms
        // make the first 80 ms long. Without a later event it runs to the end of the kept audio.
        int endMs = totalMs;
        for (size_t j = i + 1; j < c.events.size(); ++j)
            if (c.events[j].type == espeakEVENT_PHONEME || c.events[j].type == espeakEVENT_END ||
                c.events[j].type == espeakEVENT_MSG_TERMINATED) {
                endMs = c.events[j].audioMs;
                break;
            }
        const int ms = std::max(endMs - e.audioMs, 0);
        if (ms == 0)
            continue;
        // Clamped because events may point past the kept audio; the stretch is then empty and
        // counts as unvoiced.
        const size_t from = std::min(c.samples.size(), size_t(double(e.audioMs) * rate / 1000.0));
        const size_t to = std::min(c.samples.size(), size_t(double(endMs) * rate / 1000.0));
        const double f0 = fundamental(c.samples.data() + from, to - from, rate);
        if (f0 > 0)
            lastPitch = f0;
        const std::string hz = espeakHz(lastPitch);
        out += symbolFor(e.phoneme) + " {D " + std::to_string(ms) + "; P " + hz + ":0 " + hz + ":100}\n";
    }
    return out;
}

// Holds the process-wide lock for the whole text, so calls of other engines wait until all items
// are rendered.
void EspeakEngine::speak(const std::string& text, double sampleRate, size_t maxSamples, std::vector<float>& out)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(sampleRate > 0))
        return;
    EspeakState& s = espeakState();
    std::lock_guard guard(s.lock);
    if (!espeakReadyLocked(s))
        return;
    const double rate = s.rate;
    for (const TuneItem& item : TuneItems::parse(text)) {
        // 100 ms at 44100 Hz makes 4410 output samples, however long the synthesised phoneme is.
        const size_t n = static_cast<size_t>(item.durationMs * sampleRate / 1000.0);
        const size_t start = out.size();
        const std::string name = espeakNameFor(item.symbol);
        EspeakCollector c;
        if (!name.empty())
            espeakSynthLocked(s, voice_, "[[" + name + "]]", espeakPHONEMES, 0, c);
        // The phoneme without the silence around it.
        size_t first = 0, last = c.samples.size();
        while (first < last && std::fabs(c.samples[first]) < 0.01f)
            ++first;
        while (last > first && std::fabs(c.samples[last - 1]) < 0.01f)
            --last;
        const float* src = c.samples.data() + first;
        const size_t length = last - first;
        // Measured on the middle half, away from the onset and decay.
        const double f0 = length ? fundamental(src + length / 4, length / 2, rate) : 0.0;
        // Voiced phonemes are held by looping whole periods of their middle.
        size_t loopStart = length, loopLength = 0;
        if (f0 > 0) {
            const double period = rate / f0;
            const size_t periods = static_cast<size_t>(double(length) / 2.0 / period);
            // Whole periods make the jump back land at the same point of the wave. With 4000
            // samples and a period of 184, 10 periods fit into half the length, so the loop runs
            // from 1000 to 2840.
            loopLength = static_cast<size_t>(std::round(double(periods) * period));
            loopStart = length / 4;
        }
        double pos = 0.0;
        for (size_t i = 0; i < n && out.size() < maxSamples; ++i) {
            const double target = item.pitchAt(n ? double(i) / double(n) : 0.0);
            // Source samples to advance for each output sample. Raising 120 Hz to 240 Hz from
            // 22050 to 44100 Hz gives 2 * 0.5 = 1. Unvoiced phonemes get the rate conversion
            // alone.
            const double step = (f0 > 0 && target > 0 ? target / f0 : 1.0) * rate / sampleRate;
            if (loopLength > 1)
                while (pos >= double(loopStart + loopLength))
                    pos -= double(loopLength);
            float v = 0.0f;
            const size_t k = static_cast<size_t>(pos);
            // Interpolation needs the next sample too. An unvoiced phoneme that runs out stays at
            // zero for the rest of its duration.
            if (k + 1 < length) {
                const double f = pos - double(k);
                v = static_cast<float>(src[k] * (1.0 - f) + src[k + 1] * f);
            }
            out.push_back(v);
            pos += step;
        }
        // Short fades at both ends keep the joins free of clicks.
        const size_t made = out.size() - start, fade = std::min(made / 2, size_t(sampleRate * 0.003));
        for (size_t i = 0; i < fade; ++i) {
            const float g = float(i) / float(fade);
            out[start + i] *= g;
            out[out.size() - 1 - i] *= g;
        }
    }
}

} // namespace tarvik::speech
