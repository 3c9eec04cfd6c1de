/*
 * Turns per-file loop settings into text and back, one line per file with fields separated by
 * semicolons. Reading is tolerant: a field that cannot be decoded or lies out of range is replaced
 * by a usable value and described in a list of problems, so one bad field does not cost the rest
 * of the line. Loop points are checked last, against the file's frame count when a callback can
 * supply it.
 */
#include "modules/loopers/FileLoopInfo.h"

#include "util/StringTools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace tarvik {

namespace file_loop_info {

// Limits readFileLoopInfos applies after decoding; a value beyond one is moved to the nearest
// limit and reported.
constexpr double kMaxAmplitude = 3.1622776601683795;
constexpr int32_t kMaxNumerator = 64;
constexpr double kMaxBeats = 256.0;
constexpr double kMinBPM = 1.0, kMaxBPM = 999.0;
constexpr double kMaxCents = 1200.0;
constexpr double kMinGrain = 10.0, kMaxGrain = 4000.0;

// A whole base-10 integer (surrounding blanks allowed); false for anything
// else or a value outside 32 bits.
bool readInteger(const std::string& text, int32_t& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE)
        return false;
    // strtoll skips leading blanks itself, trailing ones are skipped here: "12 " is accepted,
    // "12x" is not.
    while (*end == ' ' || *end == '\t' || *end == '\r')
        ++end;
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    // Written on success only, so a failed read leaves the caller's default in place.
    out = static_cast<int32_t>(v);
    return true;
}

// A finite number read by the program's parser.
bool readReal(const std::string& text, double& out)
{
    double v = 0.0;
    errno = 0;
    if (!PStrtod(text, v) || !std::isfinite(v) || errno == ERANGE)
        return false;
    out = v;
    return true;
}

template <typename T>
void keepWithin(T& value, T lo, T hi, const char* what, const std::string& name, std::vector<std::string>& problems)
{
    // The limits themselves are allowed. NaN would pass both comparisons, which is why readReal
    // turns it away beforehand.
    if (value < lo || value > hi) {
        problems.push_back("AudioFileLooper2::postLoad() " + name + ": " + what + " out of range");
        value = std::clamp(value, lo, hi);
    }
}

bool isPowerOfTwoUpTo32(int32_t d)
{
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32;
}

} // namespace file_loop_info

// Exact comparison of meter, tempo, key, loop flag and loop points. Amplitude, interpolation,
// meter adaptation, stretch type, pitch and grain size may differ without making the layouts
// different.
bool FileLoopInfo::sameLayout(const FileLoopInfo& a, const FileLoopInfo& b)
{
    return a.timeSigNumerator == b.timeSigNumerator && a.timeSigDenominator == b.timeSigDenominator &&
           a.numBeats == b.numBeats && a.origBPM == b.origBPM && a.rootKey == b.rootKey && a.loopFlag == b.loopFlag &&
           a.inPoint == b.inPoint && a.outPoint == b.outPoint;
}

std::string writeFileLoopInfos(const FileLoopInfoMap& infos)
{
    std::ostringstream s;
    // The classic locale fixes the decimal point, so a user locale with a decimal comma cannot
    // change the text.
    s.imbue(std::locale::classic());
    for (const auto& [name, i] : infos) {
        // The order of the fields is the format: the name is item 0, the amplitude item 1, the
        // grain size item 12, and readFileLoopInfos uses the same indices. Root key and loop flag
        // are not written.
        s << name << ';' << i.fileAmplitude << ';' << i.interpolation << ';' << i.timeSigNumerator << ';'
          << i.timeSigDenominator << ';' << i.numBeats << ';' << i.origBPM << ';' << i.inPoint << ';' << i.outPoint
          << ';' << i.meterAdaptation << ';' << i.stretchType << ';' << i.pitchShift << ';' << i.grainSize << ";\n";
    }
    return s.str();
}

bool clampLoopPoints(FileLoopInfo& info, uint32_t frames)
{
    const FileLoopInfo before = info;
    // The Out Point can reach the last frame (frames - 1), the In Point the
    // frame before it, as their parameters can.
    const int64_t last = frames > 1 ? std::min<int64_t>(frames - 1, INT32_MAX) : frames == 1 ? 1 : INT32_MAX;
    // With 1000 frames the In Point is kept in 0 to 998 and the Out Point in 1 to 999. A frame
    // count of 0 means unknown and leaves only the 32-bit limit.
    int64_t in = std::clamp<int64_t>(info.inPoint, 0, last - 1);
    int64_t out = std::clamp<int64_t>(info.outPoint, 1, last);
    // Points in the wrong order keep the In Point: 600 and 500 become 600 and 601.
    if (out <= in)
        out = std::min<int64_t>(in + 1, last);
    if (out <= in)
        in = out - 1;
    info.inPoint = static_cast<int32_t>(in);
    info.outPoint = static_cast<int32_t>(out);
    return info.inPoint != before.inPoint || info.outPoint != before.outPoint;
}

// Adds to infos without clearing it first, and appends to problems.
void readFileLoopInfos(const std::string& text, FileLoopInfoMap& infos, std::vector<std::string>& problems,
                       const FileLoopInfoLimits& limits)
{
    using namespace file_loop_info;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> items;
    while (getLine(lines, line)) {
        if (line.empty())
            continue;
        items.clear();
        PSimpleStringTokenizer(line, ";", items);
        const std::string& name = items[0];
        if (name.empty()) {
            problems.push_back("AudioFileLooper2::postLoad() a line without a file name is skipped");
            continue;
        }
        FileLoopInfo info;
        // These values stand when a line ends early. Fields not set here keep the defaults of
        // FileLoopInfo.
        info.fileAmplitude = 0.0f;
        info.interpolation = 0;
        info.meterAdaptation = 0;
        info.stretchType = 0;
        info.pitchShift = 0.0f;
        info.rootKey = 255;
        info.loopFlag = 0;
        auto item = [&](size_t k) -> const std::string* { return k < items.size() ? &items[k] : nullptr; };
        // A missing item leaves out as it is and reports nothing; an unreadable one is reported
        // and replaced by the fallback.
        auto real = [&](size_t k, double fallback, const char* message, double& out) {
            const std::string* t = item(k);
            if (!t)
                return;
            if (!readReal(*t, out)) {
                problems.push_back(message);
                out = fallback;
            }
        };
        // Unlike real, an unreadable integer has no fallback of its own and keeps the value
        // already in the field.
        auto integer = [&](size_t k, const char* what, int32_t& out) {
            const std::string* t = item(k);
            if (t && !readInteger(*t, out))
                problems.push_back(std::string("AudioFileLooper2::postLoad()") + what + " decoding");
        };
        // Reals stay double until they are checked and are stored in info afterwards.
        double amplitude = info.fileAmplitude, beats = info.numBeats, bpm = info.origBPM, cents = info.pitchShift,
               grain = info.grainSize;
        real(1, 0.0, "AudioFileLooper2::postLoad()fileamp decoding", amplitude);
        integer(2, "interpolation", info.interpolation);
        integer(3, "time sig num", info.timeSigNumerator);
        integer(4, "time sig denom", info.timeSigDenominator);
        real(5, 4.0, "AudioFileLooper2::postLoad()num_beats decoding", beats);
        real(6, 120.0, "AudioFileLooper2::postLoad()bpm decoding", bpm);
        integer(7, "in point", info.inPoint);
        integer(8, "out point", info.outPoint);
        integer(9, "meter adaptation", info.meterAdaptation);
        integer(10, "stretch type", info.stretchType);
        real(11, 0.0, "AudioFileLooper2::postLoad()pitch decoding", cents);
        real(12, 800.0, "AudioFileLooper2::postLoad()stretch0 decoding", grain);

        keepWithin(amplitude, 0.0, kMaxAmplitude, "file amplitude", name, problems);
        keepWithin(info.interpolation, 0, 5, "interpolation", name, problems);
        keepWithin(info.timeSigNumerator, 1, kMaxNumerator, "time sig num", name, problems);
        // An unsupported denominator becomes 4, not the nearest power of two, so 6 and 64 both
        // give 4.
        if (!isPowerOfTwoUpTo32(info.timeSigDenominator)) {
            problems.push_back("AudioFileLooper2::postLoad() " + name + ": time sig denom out of range");
            info.timeSigDenominator = 4;
        }
        // Needed before the range check, whose lower limit of 0 would let zero beats through. -3
        // becomes 4, while 300 is cut to 256 below.
        if (!(beats > 0.0)) {
            problems.push_back("AudioFileLooper2::postLoad() " + name + ": num beats out of range");
            beats = 4.0;
        }
        keepWithin(beats, 0.0, kMaxBeats, "num beats", name, problems);
        keepWithin(bpm, kMinBPM, kMaxBPM, "bpm", name, problems);
        keepWithin(info.meterAdaptation, 0, 1, "meter adaptation", name, problems);
        keepWithin(info.stretchType, 0, 1, "stretch type", name, problems);
        keepWithin(cents, -kMaxCents, kMaxCents, "pitch", name, problems);
        keepWithin(grain, kMinGrain, kMaxGrain, "grain size", name, problems);
        info.fileAmplitude = static_cast<float>(amplitude);
        info.numBeats = beats;
        info.origBPM = bpm;
        info.pitchShift = static_cast<float>(cents);
        info.grainSize = static_cast<float>(grain);

        // Without a callback the length counts as unknown, and the points are only put in order
        // and kept non-negative.
        const uint32_t frames = limits.frameCountOf ? limits.frameCountOf(name, limits.context) : 0;
        if (clampLoopPoints(info, frames))
            problems.push_back("AudioFileLooper2::postLoad() " + name + ": loop points out of bound, kept in the file");
        // If a name occurs twice, the later line replaces the earlier one.
        infos[name] = info;
    }
}

} // namespace tarvik
