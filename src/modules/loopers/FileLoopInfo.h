#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// The loop description the looper keeps for one pooled audio file: meter,
// length in beats, base tempo and loop points (as the pool read them from
// the file, then as the user edited them), and the gain, interpolation and
// stretch settings chosen for it.
struct FileLoopInfo {
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    double numBeats = 4.0;
    double origBPM = 120.0;
    uint8_t rootKey = 255; // 255: none
    uint8_t loopFlag = 0;
    int32_t inPoint = 0;
    int32_t outPoint = 1; // exclusive
    float fileAmplitude = 1.0f;
    int32_t stretchType = 0; // 0 none, 1 CHEAP-OLA
    float grainSize = 800.0f;
    int32_t meterAdaptation = 1; // 0 none, 1 Trunc-n-Mute
    int32_t interpolation = 5;
    float pitchShift = 0.0f; // cents

    // Whether the bar layout built from a and b may differ.
    static bool sameLayout(const FileLoopInfo& a, const FileLoopInfo& b);
    bool operator==(const FileLoopInfo&) const = default;
};

using FileLoopInfoMap = std::map<std::string, FileLoopInfo>;

// The "FileLoopInfos" text: one line per file in name order, the name and
// twelve values (fileAmplitude, interpolation, timeSigNumerator,
// timeSigDenominator, numBeats, origBPM, inPoint, outPoint, meterAdaptation,
// stretchType, pitchShift, grainSize), every item followed by ";", each
// line ended by "\n".
std::string writeFileLoopInfos(const FileLoopInfoMap& infos);

// Reads that text into infos (each line read replaces the entry of its
// name). Missing trailing items keep their defaults, items past the twelfth
// are ignored; a number that does not convert takes its default and a
// message is added to problems; values are kept within their ranges and
// a line without a name is skipped. frameCountOf, when given, gives the
// frames of a pooled file by name (0: unknown), to keep loop points inside
// the file.
struct FileLoopInfoLimits {
    // Frames of the named file, or 0 when unknown.
    uint32_t (*frameCountOf)(const std::string& name, void* context) = nullptr;
    void* context = nullptr;
};
void readFileLoopInfos(const std::string& text, FileLoopInfoMap& infos, std::vector<std::string>& problems,
                       const FileLoopInfoLimits& limits = {});

// Keeps loop points inside a file of frames frames (0: unknown, only
// non-negative and in order): 0 <= in < out <= frames - 1, the ranges of
// the "In Point" and "Out Point" parameters. True when something changed.
bool clampLoopPoints(FileLoopInfo& info, uint32_t frames);

} // namespace tarvik
