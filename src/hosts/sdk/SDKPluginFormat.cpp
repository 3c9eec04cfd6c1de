/*
 * Finds SDK bundles below the plugins folder, reads the types they declare and builds modules for
 * them. Data takes two routes: scanAll collects descriptions through scanProbe_, by default in a
 * child process, and keeps them in types_, from which buildMenus makes the palette entries; probe
 * loads a bundle in the calling process and asks it directly. The default scanProbe_ does not call
 * this object's probe, so a scan does not load bundles here. createModule needs no scan, just a
 * description.
 */
#include "hosts/sdk/SDKPluginFormat.h"

#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/NodletPlug.h"
#include "hosts/sdk/SDKProbe.h"
#include "model/registry/FactoryEntry.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/preferences/Settings.h"
#include "platform/sdk/NodletSDK.h"
#include "util/Log.h"
#include "util/SettingNames.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace tarvik {

namespace {

std::string sdkInfoField(const char* info, size_t offset)
{
    // A field that fills its whole width has no closing zero; strnlen stops at
    // NODLET_SDK_INFO_FIELD, so the text does not run on into the next field.
    const char* field = info + offset;
    return std::string(field, strnlen(field, NODLET_SDK_INFO_FIELD));
}

bool isBundleName(const std::string& path)
{
    static const std::string kSuffix = ".bundle";
    // The length check comes first: for a shorter path the subtraction would wrap to a huge
    // position and compare would throw.
    return path.size() >= kSuffix.size() && path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

} // namespace

SDKPluginFormat::SDKPluginFormat(Probe scanProbe) : scanProbe_(std::move(scanProbe))
{
    if (!scanProbe_)
        scanProbe_ = [runner = ProbeRunner()](const std::string& bundle) { return SDKProbe::inChild(runner, bundle); };
}

FactorySource SDKPluginFormat::source()
{
    FactorySource s;
    s.make = [] { return new PluginFactory(); };
    return s;
}

void SDKPluginFormat::scanAll()
{
    types_.clear();
    for (const std::string& bundle : findCandidates(defaultSearchFolders()))
        for (PluginDescription& d : scanProbe_(bundle))
            types_.push_back(std::move(d));
}

bool SDKPluginFormat::scanChanges()
{
    scanAll();
    // True after each scan, since types_ was rebuilt whether or not its contents differ.
    return true;
}

void SDKPluginFormat::buildMenus(PalettePaths& used, const AddEntry& add)
{
    (void)used;  // a type's path is the bundle's to choose
    for (const PluginDescription& d : types_) {
        // The category goes into the entry alone; createModule reads just the id, name and path.
        PluginDescription made;
        made.typeId = d.typeId;
        made.name = d.name;
        made.bundlePath = d.bundlePath;
        add(FactoryEntry(d.typeId, d.name, d.category), made);
    }
}

std::vector<std::string> SDKPluginFormat::defaultSearchFolders() const
{
    std::string base;
    readConfigStringValue(setting::Application_baseDir, base);
    // A relative folder would depend on the working directory the program was started in.
    if (base.empty() || base.front() != '/') {
        Log::info("Nodlet SDK: no plugins scanned: \"%s\" is not an absolute folder (\"%s\")",
                   setting::Application_baseDir.c_str(), base.c_str());
        return {};
    }
    return {base + "/plugins"};
}

std::vector<std::string> SDKPluginFormat::findCandidates(const std::vector<std::string>& folders) const
{
    namespace fs = std::filesystem;
    // The set sorts the paths and drops repeats, so a bundle reached through two overlapping
    // folders is probed once.
    std::set<std::string> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            continue;
        // Links to folders are not followed, so no walk runs in a loop.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        // An error ends the walk of this folder without a log line; what was found so far stays,
        // and the next folder is still tried.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".bundle")
                found.insert(it->path().string());
    }
    return {found.begin(), found.end()};
}

std::vector<PluginDescription> SDKPluginFormat::probe(const std::string& candidate)
{
    std::vector<PluginDescription> out;
    if (!isBundleName(candidate))
        return out;
    Log::info("attempting to load: %s", candidate.c_str());
    PBundleCode code(candidate);
    if (!code.isLoaded()) {
        Log::error("%s is not a Nodlet plugin1! ", candidate.c_str());
        return out;
    }
    auto count = reinterpret_cast<NodletSDKGetNumNodlets>(code.function("getNumNodlets"));
    auto fill = reinterpret_cast<NodletSDKFillNodletInfo>(code.function("fillNodletInfo"));
    if (!count || !fill) {
        Log::error("%s is not a Nodlet plugin2! ", candidate.c_str());
        return out;
    }
    Log::info("before queriying numNodlets");
    uint64_t types = static_cast<uint64_t>(count());
    Log::info("%llu nodlets", static_cast<unsigned long long>(types));
    // Cut before the loop, which also keeps the 32-bit index from wrapping below a 64-bit count:
    // 5000 declared types give indexes 0 to 1023.
    if (types > kMaxTypesPerBundle) {
        Log::error("Nodlet SDK: %s declares %llu types, only the first %llu are read", candidate.c_str(),
                   static_cast<unsigned long long>(types), static_cast<unsigned long long>(kMaxTypesPerBundle));
        types = kMaxTypesPerBundle;
    }
    char info[NODLET_SDK_INFO_SIZE];
    for (uint32_t index = 0; index < types; ++index) {
        // Cleared for each type, so a field the bundle leaves unwritten reads as empty instead of
        // showing the previous type's text.
        std::memset(info, 0, sizeof info);
        Log::info("before filling info: %u", index);
        // Zero means success. A failed index is skipped and the later ones are still asked.
        if (fill(index, info) != 0) {
            Log::error("fillNodletInfo failed");
            continue;
        }
        Log::info("back from filling info: %u", index);
        PluginDescription d;
        d.typeId = sdkInfoField(info, 0);
        d.name = sdkInfoField(info, NODLET_SDK_INFO_FIELD);
        d.category = sdkInfoField(info, 2 * NODLET_SDK_INFO_FIELD);
        d.bundlePath = candidate;
        out.push_back(std::move(d));
    }
    return out;
}

std::unique_ptr<Nodlet> SDKPluginFormat::createModule(const PluginDescription& description)
{
    return std::make_unique<NodletPlug>(description.typeId, description.name, description.bundlePath);
}

} // namespace tarvik
