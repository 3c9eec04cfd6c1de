/*
 * Loads one VST 2.x bundle, questions the plug-in inside and turns the answers into cache records.
 * report calls queryPlugin, which runs openEffect, readEffect and addRecords in that order, with a
 * ProbedEffect carrying the findings. The effect is closed and its bundle released before records
 * are built, so ProbedEffect holds copies of the texts. Exceptions from the entry point, the
 * reading or the closing become a VSTLoadingException naming that step, while a file that is no
 * usable plug-in gives neither records nor an exception.
 */
#include "hosts/vst2/VSTProbe.h"

#include "hosts/common/ProbeReport.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/common/VSTDLLCache.h"
#include "hosts/vst2/VSTLoadingException.h"
#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

namespace tarvik {

using namespace vst2;

namespace {

struct ProbedPlugin {
    std::string name;
    std::string chars;
};

bool hasSuffix(const std::string& text, const char* end)
{
    // The size is compared first, because the subtraction would wrap for a text shorter than the
    // ending.
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

} // namespace

// Reads the id from its highest byte down and leaves '_' for bytes outside printable ASCII:
// 0x41420143 gives "AB_C".
std::string VSTProbe::fourCharacters(int32_t id)
{
    const auto u = static_cast<uint32_t>(id);
    std::string s(4, '_');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(u >> (24 - 8 * i));
        if (c >= 0x20 && c < 0x7f)
            s[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return s;
}

// Gives the folders between the root and the file, without the file name: root "/opt/vst/" and
// path "/opt/vst/a/b/x.so" give "a/b". A bundle directly in the root gives an empty text.
std::string VSTProbe::subFolderOf(const std::string& path, const std::string& root)
{
    std::string below;
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // The character after the root must be a slash, otherwise "/opt/vst2/x.so" would count as
    // lying below "/opt/vst".
    if (!base.empty() && path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 &&
        path[base.size()] == '/') {
        below = path.substr(base.size() + 1);
    } else {
        // Without a matching root, the first "/VST/" in the path, else the first "/vst/", stands
        // in for it. Other spellings such as "/Vst/" are not found and give an empty text.
        size_t at = path.find("/VST/");
        if (at == std::string::npos)
            at = path.find("/vst/");
        if (at == std::string::npos)
            return {};
        below = path.substr(at + 5);
    }
    const size_t slash = below.rfind('/');
    return slash == std::string::npos ? std::string() : below.substr(0, slash);
}

// Collects the channel pairs the test accepts, in the order they are tried. The fixed pairs are
// tried whatever numOutputs says; the loops alone are bounded by it and take even counts, so
// numOutputs 5 tries 2 and 4.
std::vector<std::pair<int32_t, int32_t>> VSTProbe::arrangements(int32_t numInputs, int32_t numOutputs,
                                                                const ArrangementTest& test)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The first arrangement, else the second.
    auto either = [&](int32_t inType, int32_t inCh, int32_t outType, int32_t outCh, int32_t altType) {
        return test(inType, inCh, outType, outCh) || test(inType, inCh, altType, outCh);
    };
    if (numInputs != 0) {
        if (test(kSpeakerArrMono, 1, kSpeakerArrMono, 1))
            pairs.emplace_back(1, 1);
        if (test(kSpeakerArrMono, 1, kSpeakerArrStereo, 2))
            pairs.emplace_back(1, 2);
        if (either(kSpeakerArrMono, 1, kSpeakerArr51, 6, kSpeakerArrStereo))
            pairs.emplace_back(1, 6);
        if (either(kSpeakerArrMono, 1, kSpeakerArr71Music, 8, kSpeakerArrStereo))
            pairs.emplace_back(1, 8);
        if (either(kSpeakerArrStereo, 2, kSpeakerArr51, 6, kSpeakerArrStereo))
            pairs.emplace_back(2, 6);
        if (either(kSpeakerArrStereo, 2, kSpeakerArr71Music, 8, kSpeakerArrStereo))
            pairs.emplace_back(2, 8);
        for (int32_t n = 2; n <= numOutputs; n += 2) {
            if (n != 6) {
                if (test(kSpeakerArrStereo, n, kSpeakerArrStereo, n))
                    pairs.emplace_back(n, n);
            } else if (test(kSpeakerArr51, 6, kSpeakerArr51, 6)) {
                pairs.emplace_back(6, 6);
            } else if (test(kSpeakerArrStereo, 6, kSpeakerArrStereo, 6)) {
                // Recorded without inputs, as the cached entries of such
                // plug-ins have always been.
                pairs.emplace_back(0, 6);
            }
        }
    } else {
        if (test(kSpeakerArrEmpty, 0, kSpeakerArrMono, 1))
            pairs.emplace_back(0, 1);
        // Six outputs are offered as 5.1 first and then as a stereo type with six channels; the
        // other counts have the stereo type alone.
        for (int32_t n = 2; n <= numOutputs; n += 2) {
            const bool accepted = n != 6 ? test(kSpeakerArrEmpty, 0, kSpeakerArrStereo, n)
                                         : either(kSpeakerArrEmpty, 0, kSpeakerArr51, 6, kSpeakerArrStereo);
            if (accepted)
                pairs.emplace_back(0, n);
        }
    }
    return pairs;
}

namespace {

// What the probe read of the effect, for its records.
struct ProbedEffect {
    // Keyed by plug-in id, which fixes the order of the records; an id named twice keeps the later
    // name.
    std::map<int64_t, ProbedPlugin> plugins;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Zeroed, so a text the plug-in does not fill in reads as empty and the fallbacks in
    // addRecords apply.
    char effectName[512] = {}, product[512] = {}, vendor[512] = {};
    bool isSynth = false;
};

intptr_t callEffect(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

// The bundle's effect from its entry point, or null (the bundle released)
// when it is no VST 2.x plug-in.
AEffect* openEffect(const std::string& path, VSTDLLCache& cache)
{
    PBundleCode* code = cache.load(path);
    if (!code) {
        Log::info("%s does not load", path.c_str());
        return nullptr;
    }
    // The newer entry name is tried first. A plug-in found through it is spared the effIdentify
    // question below.
    auto entry = reinterpret_cast<EntryProc>(code->function("VSTPluginMain"));
    const bool is24 = entry != nullptr;
    if (!is24)
        entry = reinterpret_cast<EntryProc>(code->function("main"));
    if (!entry) {
        Log::info("%s exports no VST entry point", path.c_str());
        cache.release(path);
        return nullptr;
    }
    Log::info("%s", is24 ? (path + " is a VST 2.4 ").c_str() : path.c_str());
    AEffect* effect = nullptr;
    try {
        effect = entry(&NodletVST::hostCallback);
    } catch (...) {
        throw VSTLoadingException("caused an error in its entry point ");
    }
    if (!effect)
        Log::error("pEffect is nullptr");
    // Plug-ins entered through the older "main" answer effIdentify with
    // 'NvEf' or, as the ones Linux distributions ship do, with 0.
    bool usable = effect && effect->magic == kEffectMagic && effect->dispatcher;
    if (usable && !is24) {
        const intptr_t answer = callEffect(effect, effIdentify);
        usable = answer == NodletVST::kIdentifyAnswer || answer == 0;
    }
    if (!usable) {
        cache.release(path);
        return nullptr;
    }
    return effect;
}

void readShell(AEffect* effect, const std::string& path, ProbedEffect& out)
{
    Log::info("is a shell plug-in");
    char name[128] = {};
    int32_t named = 0;
    for (;;) {
        const intptr_t id = callEffect(effect, effShellGetNextPlugin, 0, 0, name);
        if (id == 0)
            break;
        name[sizeof name - 1] = '\0';
        // Bounds the loop for a shell that never answers 0. Sub-plug-ins without a name count
        // towards the limit too, because the counter moves before they are skipped.
        if (++named > VSTProbe::kMaxShellPlugins) {
            Log::error("shell plug-in %s named more than %d sub-plug-ins; the rest are left out", path.c_str(),
                       VSTProbe::kMaxShellPlugins);
            break;
        }
        if (name[0] == '\0')
            continue;
        Log::info("sub-plug: %s", name);
        const auto id32 = static_cast<int32_t>(id);
        out.plugins[id32] = ProbedPlugin{name, VSTProbe::fourCharacters(id32)};
    }
}

// The speaker arrangements the effect accepts, where asking is known to be safe.
void readArrangements(AEffect* effect, const char* vendor, ProbedEffect& out)
{
    // Decides whether to ask at all. The exclusions by vendor and id are tested before the
    // version, so a plug-in they match is not asked even if it reports 2400 or more.
    const int32_t id = effect->uniqueID;
    const intptr_t vstVersion = callEffect(effect, effGetVstVersion);
    std::string upper = vendor;
    // toupper is undefined for negative values, hence the cast to unsigned char. The vendor
    // comparison ignores case but needs the whole text to match.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const intptr_t vendorVersion = callEffect(effect, effGetVendorVersion);
    auto notTrying = [&] { Log::info("Not trying effSetSpeakerArrangement VSTVersion: %ld", long(vstVersion)); };
    if ((vendorVersion <= 198148 && upper == "INA-GRM") || (vendorVersion <= 2999 && upper == "FLUX:: / IRCAM")) {
        Log::info("skipping new world record of memory issues on effSetSpeakerArrangement!");
        notTrying();
    } else if (id == fourCC('p', 'l', 'a', 'y') || id == fourCC('v', 's', 'e', 'p')) {
        Log::info("effSetSpeakerArrangement returns OK but crashes when processing, investigate!");
        // The id named here is asked whatever version it reports; other plug-ins need at least
        // 2400.
        notTrying();
    } else if (id == fourCC('A', 'V', 'r', '5') || vstVersion >= 2400) {
        Log::info("VSTVersion >= 2400, trying to use effSetSpeakerArrangement");
        VstSpeakerArrangement in{}, outArr{};
        out.pairs = VSTProbe::arrangements(effect->numInputs, effect->numOutputs,
                                           [&](int32_t it, int32_t ic, int32_t ot, int32_t oc) {
                                               // Both structures are reused for each question, so
                                               // they are cleared to keep anything from the
                                               // previous one out of the next.
                                               std::memset(&in, 0, sizeof in);
                                               std::memset(&outArr, 0, sizeof outArr);
                                               in.type = it;
                                               in.numChannels = ic;
                                               outArr.type = ot;
                                               outArr.numChannels = oc;
                                               return callEffect(effect, effSetSpeakerArrangement, 0,
                                                                 reinterpret_cast<intptr_t>(&in), &outArr) == 1;
                                           });
        // A single accepted pair leaves nothing to choose, so it is dropped and addRecords makes
        // one plain record. With two or more, each pair gets its own.
        if (out.pairs.size() == 1)
            out.pairs.clear();
    } else {
        notTrying();
    }
}

// Opens the effect and reads what its records need; the counts it reports
// are checked first. Returns why it is refused, empty when it is not.
std::string readEffect(AEffect* effect, const std::string& path, ProbedEffect& out)
{
    // The effect is opened before it is asked anything else here.
    callEffect(effect, effOpen);
    const int32_t flags = effect->flags;
    out.isSynth = (flags & effFlagsIsSynth) != 0;
    // Zero and negative answers both count as no. The four results go into the log line below and
    // not into the records.
    auto canDo = [&](const char* what) { return callEffect(effect, effCanDo, 0, 0, const_cast<char*>(what)) > 0; };
    const bool receiveMidi = canDo("receiveVstMidiEvent");
    const bool sendMidi = canDo("sendVstMidiEvent");
    const bool sendTime = canDo("sendVstTimeInfo");
    const bool receiveTime = canDo("receiveVstTimeInfo");
    callEffect(effect, effGetEffectName, 0, 0, out.effectName);
    // Ends the text inside the buffer even when the plug-in filled it to the last byte.
    out.effectName[sizeof out.effectName - 1] = '\0';
    callEffect(effect, effGetProductString, 0, 0, out.product);
    out.product[sizeof out.product - 1] = '\0';
    callEffect(effect, effGetVendorString, 0, 0, out.vendor);
    out.vendor[sizeof out.vendor - 1] = '\0';

    // A shell is recorded through its sub-plug-ins and not under its own id. Returning here also
    // skips the count check and the arrangements, so its records carry no channel pairs.
    if (callEffect(effect, effGetPlugCategory) == 10) {
        readShell(effect, path, out);
        return {};
    }
    const int32_t id = effect->uniqueID;
    // Checked before readArrangements, whose loops run up to numOutputs. The reason is returned
    // instead of thrown, so that queryPlugin still closes the effect and releases the bundle.
    if (std::string refused = NodletVST::countsProblem(*effect); !refused.empty())
        return refused;
    readArrangements(effect, out.vendor, out);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(id));
    Log::info(",%s,%s,%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d", hex, VSTProbe::fourCharacters(id).c_str(), out.vendor,
              out.effectName, out.product, effect->numParams, effect->numInputs, effect->numOutputs,
              out.isSynth ? 1 : 0, receiveMidi ? 1 : 0, sendMidi ? 1 : 0, sendTime ? 1 : 0, receiveTime ? 1 : 0,
              (flags & effFlagsCanReplacing) ? 1 : 0);
    out.plugins[id] = ProbedPlugin{out.effectName, VSTProbe::fourCharacters(id)};
    return {};
}

// Writes one record per plug-in, or with channel pairs a general one followed by one per pair: id
// 77 with (1, 2) and (2, 2) gives the type ids "77", "77_1_2" and "77_2_2".
void addRecords(const std::string& path, const ProbedEffect& probed, std::vector<VSTCacheRecord>& out)
{
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Relies on queryPlugin having checked the extension; for a name shorter than that the
    // subtraction would wrap.
    const std::string bundleName = file.substr(0, file.size() - std::strlen(VSTProbe::kExtension));
    for (const auto& [id, named] : probed.plugins) {
        VSTCacheRecord r;
        r.bundlePath = path;
        r.bundleName = bundleName;
        r.pluginName = !named.name.empty() ? named.name : std::string(probed.product);
        r.vendor = probed.vendor[0] ? std::string(probed.vendor) : std::string("Unknown vendor");
        r.subFolder = VSTProbe::subFolderOf(path);
        r.uniqueIdText = named.chars;
        r.isSynth = probed.isSynth;
        // The id is signed, so one with the top bit set gives a negative number: 0x80000001
        // becomes "-2147483647".
        const std::string plain = std::to_string(id);
        r.typeId = plain;
        if (probed.pairs.empty()) {
            out.push_back(r);
            continue;
        }
        r.hasIOConfig = 1;
        // The general record stands for no particular pair, and -1 marks both counts as open.
        r.numIns = r.numOuts = -1;
        out.push_back(r);
        // The same record is changed and copied for each pair, so name, vendor and sub-folder stay
        // alike across them.
        for (const auto& [ins, outs] : probed.pairs) {
            r.typeId = plain + "_" + std::to_string(ins) + "_" + std::to_string(outs);
            r.numIns = ins;
            r.numOuts = outs;
            out.push_back(r);
        }
    }
}

} // namespace

// Appends to out as its last step, so a failure while opening, reading or closing leaves the
// caller's list as it was.
void VSTProbe::queryPlugin(const std::string& path, std::vector<VSTCacheRecord>& out)
{
    // Set before openEffect, so the path is in place when the plug-in's own code first runs.
    NodletVST::loadingBundlePath = path;
    const size_t extension = std::strlen(kExtension);
    // At least one character must precede the extension, so a bare ".so" is turned away.
    if (path.size() < extension + 1 || !hasSuffix(path, kExtension)) {
        Log::info("%s is no VST 2.x bundle", path.c_str());
        return;
    }
    VSTDLLCache* cache = VSTDLLCache::instance();
    AEffect* effect = openEffect(path, *cache);
    if (!effect)
        return;
    ProbedEffect probed;
    std::string refused;
    try {
        refused = readEffect(effect, path, probed);
    } catch (...) {
        throw VSTLoadingException("caused an error while trying to access its infos ");
    }
    // Calls of the host during closing are answered as for an effect no
    // module hosts.
    effect->resvd1 = 0;
    try {
        callEffect(effect, effClose);
        cache->release(path);
    } catch (...) {
        throw VSTLoadingException("caused an error while unloading ");
    }
    // Thrown only now, once the effect is closed and the bundle released.
    if (!refused.empty())
        throw VSTLoadingException("reports " + refused + ": not offered");
    addRecords(path, probed, out);
}

// Lines are reported after queryPlugin has returned, so a bundle that makes it throw leaves no
// partial set of records.
void VSTProbe::report(const std::string& candidate, ProbeReport& report)
{
    std::vector<VSTCacheRecord> records;
    queryPlugin(candidate, records);
    for (const VSTCacheRecord& r : records)
        report.record(r.line());
}

} // namespace tarvik
