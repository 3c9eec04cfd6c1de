#pragma once
#include "hosts/vst2/VSTCacheRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class ProbeReport;

// The probe of one VST 2.x bundle (a Linux shared object "*.so"): loads it,
// opens its effect, reads names, vendor, flags, the sub-plug-ins of a shell
// and the speaker arrangements it accepts, closes and releases it again,
// and gives one VSTCacheRecord per module type the bundle offers. It runs
// in the probe program (nodlet-probe, format "vst2"), so whatever the
// plug-in does there never reaches the program.
//
// Threads: the probe program's main thread (tests: one thread at a time);
// sets NodletVST::loadingBundlePath.
class VSTProbe {
public:
    // Appends the bundle's records; none when the bundle is no usable VST
    // 2.x plug-in. Throws VSTLoadingException for a failure inside the
    // plug-in.
    static void queryPlugin(const std::string& path, std::vector<VSTCacheRecord>& out);
    // The probe program's entry: every record as an "R" line.
    static void report(const std::string& candidate, ProbeReport& report);

    // One effSetSpeakerArrangement (input type and channels, output type
    // and channels): whether the plug-in answered 1.
    using ArrangementTest = std::function<bool(int32_t, int32_t, int32_t, int32_t)>;
    // The (inputs, outputs) pairs a plug-in accepted, in test order.
    static std::vector<std::pair<int32_t, int32_t>> arrangements(int32_t numInputs, int32_t numOutputs,
                                                                 const ArrangementTest& test);

    // The identifier's four bytes, most significant first, "_" for a byte
    // that is not printable.
    static std::string fourCharacters(int32_t id);
    // The part of the path below root up to its last "/"; without a root
    // (or outside it) the part after the first "/VST/" or "/vst/", else empty.
    static std::string subFolderOf(const std::string& path, const std::string& root = std::string());

    // A shell naming more sub-plug-ins than this is cut off there.
    static constexpr int32_t kMaxShellPlugins = 1024;
    static constexpr const char* kExtension = ".so";
};

} // namespace tarvik
