#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tarvik {

// The texts the speech unit's module writes in the synthesiser's tune input:
// items "<phoneme> {D <ms>; P <hz>:0 <hz>:100}" after "[[inpt TUNE]]", the
// phoneme text split into tune lines (or word groups joined by "|||"), and
// the rewrite of a line for a duration scale and the note's pitch.
// Texts taken from outside are cut (kMaxTextBytes for plain text,
// kMaxPhonemeBytes for phoneme text) and the tune list at kMaxLines, so a huge parameter value costs bounded memory and time.
//
// Pure functions; any thread.
class SpeechTune {
public:
    static constexpr const char* kTuneInput = "[[inpt TUNE]]";
    static constexpr const char* kWordJoin = "|||";
    static constexpr size_t kMaxTextBytes = 65536;
    static constexpr size_t kMaxPhonemeBytes = 1u << 20;
    static constexpr size_t kMaxLines = 8192;
    static constexpr size_t kPhonemeCount = 42;
    static const std::array<const char*, kPhonemeCount> kPhonemes;

    // "<hz>:0 <hz>:100}" with the frequency in the default stream notation
    // (six significant digits, "." as decimal point whatever the locale).
    static std::string pitchPart(double hz);
    // The single-phoneme text: the duration truncated to whole milliseconds.
    static std::string singlePhoneme(const std::string& symbol, double durationMs, double hz);
    // Lines ended by LF, CR or CR LF; a last line without an end counts.
    static std::vector<std::string> splitLines(const std::string& text);
    // The phoneme text as the entries spoken one per note: lines with "{D"
    // and "; P", or in word mode the lines between "{W " lines joined by
    // "|||".
    static std::vector<std::string> tuneLines(const std::string& phonemes, bool wordMode);
    // The text spoken for one entry: the tune switch, then each piece (word
    // mode: each "|||" piece followed by a line end) with its duration
    // scaled and, when overridePitch, its pitch part replaced by the note's.
    static std::string entryText(const std::string& entry, bool wordMode, double durationScale,
                                 bool overridePitch, double hz);
    // text cut to at most limit bytes, never inside a UTF-8 sequence.
    static std::string bounded(const std::string& text, size_t limit = kMaxTextBytes);

private:
    static void appendPiece(std::string& out, const std::string& piece, double durationScale, bool overridePitch,
                            double hz);
};

} // namespace tarvik
