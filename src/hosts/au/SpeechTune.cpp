/*
 * Turns phoneme text into strings to be spoken, in two stages. tuneLines bounds the text, splits
 * it and keeps the lines carrying a duration and a pitch, in word mode gluing a word's lines with
 * kWordJoin. entryText later splits such an entry at the same mark and has appendPiece rewrite
 * each piece, so both calls need the same wordMode. singlePhoneme builds its text directly,
 * without an entry.
 */
#include "hosts/au/SpeechTune.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace tarvik {

// Case matters: "d" and "D" are separate symbols. Fewer strings than kPhonemeCount would still
// compile and leave null pointers at the end.
const std::array<const char*, SpeechTune::kPhonemeCount> SpeechTune::kPhonemes = {
    "%",  "@",  "AE", "EY", "AO", "AX", "IY", "EH", "IH", "AY", "IX", "AA", "UW", "UH",
    "UX", "OW", "AW", "OY", "b",  "C",  "d",  "D",  "f",  "g",  "h",  "j",  "k",  "l",
    "m",  "n",  "N",  "p",  "r",  "s",  "S",  "t",  "T",  "v",  "w",  "y",  "z",  "Z"};

namespace {

constexpr const char* kDurationMark = " {D ";
constexpr const char* kPitchMark = "; P ";

bool speechTuneHas(const std::string& line, const char* what)
{
    return line.find(what) != std::string::npos;
}

} // namespace

std::string SpeechTune::pitchPart(double hz)
{
    std::ostringstream s;
    // Under another global locale the stream could write a decimal comma or group digits. 261.6256
    // gives "261.626:0 261.626:100}", whose brace closes the one kDurationMark opened.
    s.imbue(std::locale::classic());
    s << hz << ":0 " << hz << ":100}";
    return s.str();
}

std::string SpeechTune::singlePhoneme(const std::string& symbol, double durationMs, double hz)
{
    // Clamped before the cast below, since converting a double outside the range of long long is
    // undefined; NaN and infinities become 0, and 120.9 becomes 120.
    const double ms = std::isfinite(durationMs) ? std::trunc(std::clamp(durationMs, 0.0, 1e9)) : 0.0;
    return std::string(kTuneInput) + symbol + kDurationMark + std::to_string(static_cast<long long>(ms)) +
           kPitchMark + pitchPart(hz);
}

std::vector<std::string> SpeechTune::splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one end: in "a\r\nb" the LF is skipped and start becomes 3, giving "a"
        // and "b". Two LFs in a row still yield an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> SpeechTune::tuneLines(const std::string& phonemes, bool wordMode)
{
    std::vector<std::string> out;
    std::string word;
    for (const std::string& line : splitLines(bounded(phonemes, kMaxPhonemeBytes))) {
        if (out.size() == kMaxLines)
            return out;
        if (wordMode) {
            // A "{W " line only closes the word gathered so far and is not itself kept.
            if (line.size() > 2 && speechTuneHas(line, "{W ")) {
                if (!word.empty())
                    out.push_back(std::move(word));
                word.clear();
            } else if (line.size() >= 3 && speechTuneHas(line, "{D") && speechTuneHas(line, "; P")) {
                if (!word.empty())
                    word += kWordJoin;
                word += line;
            }
        } else if (line.size() >= 3 && speechTuneHas(line, "{D") && speechTuneHas(line, "; P")) {
            out.push_back(line);
        }
    }
    // The last word has no "{W " line after it to push it out.
    if (!word.empty() && out.size() < kMaxLines)
        out.push_back(std::move(word));
    return out;
}

void SpeechTune::appendPiece(std::string& out, const std::string& piece, double durationScale, bool overridePitch,
                             double hz)
{
    const size_t duration = piece.find(kDurationMark);
    const size_t pitch = piece.find(kPitchMark);
    std::string head = piece, tail;
    if (pitch != std::string::npos) {
        head = piece.substr(0, pitch);
        tail = overridePitch ? std::string(kPitchMark) + pitchPart(hz) : piece.substr(pitch);
    }
    // The order check keeps number within head, which ends where the pitch part starts. At a scale
    // of exactly 1.0 the duration text stays as written; otherwise "AE {D 125; P ..." at 0.5 gives
    // 62.5, written as "AE {D 62".
    if (durationScale != 1.0 && duration != std::string::npos && pitch != std::string::npos && duration < pitch) {
        const size_t number = duration + std::char_traits<char>::length(kDurationMark);
        const double ms = std::strtod(head.c_str() + number, nullptr) * durationScale;
        const double whole = std::isfinite(ms) ? std::trunc(std::clamp(ms, -1e9, 1e9)) : 0.0;
        head = head.substr(0, number) + std::to_string(static_cast<long long>(whole));
    }
    out += head;
    out += tail;
}

std::string SpeechTune::entryText(const std::string& entry, bool wordMode, double durationScale, bool overridePitch,
                                  double hz)
{
    std::string out = kTuneInput;
    if (!wordMode) {
        appendPiece(out, entry, durationScale, overridePitch, hz);
        return out;
    }
    size_t start = 0;
    while (true) {
        const size_t end = entry.find(kWordJoin, start);
        appendPiece(out, entry.substr(start, end == std::string::npos ? std::string::npos : end - start),
                    durationScale, overridePitch, hz);
        out += '\n';
        if (end == std::string::npos)
            return out;
        // For "x|||y" the mark is found at 1 and start moves to 4; the next search finds none, so
        // "y" is the last piece.
        start = end + std::char_traits<char>::length(kWordJoin);
    }
}

std::string SpeechTune::bounded(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    // text[cut] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. With limit 4 and a two-byte character at bytes 3 and 4, cut steps back to 3.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace tarvik
