#include "hosts/vst3/VST3Probe.h"

#include "hosts/common/ProbeReport.h"

#include "hosts/vst3/VST3DLLCache.h"
#include "hosts/vst3/VST3LoadingException.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3Interfaces.h"
#include "platform/vst3/PVst3Text.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

using namespace vst3;

void VST3Probe::queryBundle(const std::string& path, std::vector<VST3ClassRecord>& out)
{
    VST3DLLCache& cache = *VST3DLLCache::instance();
    bool entryFailed = false;
    PBundleCode* code = nullptr;
    try {
        code = cache.load(path, entryFailed);
    } catch (...) {
        throw VST3LoadingException(path + " caused an error while loading");
    }
    if (!code)
        throw VST3LoadingException("loading failed for " + path);
    struct Release {
        VST3DLLCache& cache;
        const std::string& path;
        ~Release() { cache.release(path); }
    } release{cache, path};
    if (entryFailed)
        throw VST3LoadingException("loading error for " + path);
    auto getFactory = reinterpret_cast<GetPluginFactoryProc>(code->function(kGetPluginFactoryName));
    if (!getFactory)
        throw VST3LoadingException("no plugin factory! in " + path);
    IPluginFactory* factory = getFactory();
    if (!factory)
        return;
    PFactoryInfo info{};
    factory->getFactoryInfo(&info);
    const std::string vendor = PVst3Text::fromFixed(info.vendor, sizeof info.vendor);
    Log::info("Factory Info, vendor = %s url = %s email = %s", vendor.c_str(),
              PVst3Text::fromFixed(info.url, sizeof info.url).c_str(),
              PVst3Text::fromFixed(info.email, sizeof info.email).c_str());
    const int32 classes = std::clamp<int32>(factory->countClasses(), 0, kMaxClasses);
    void* second = nullptr;
    auto* factory2 = factory->queryInterface(IPluginFactory2::iid.tuid(), &second) == kResultOk
                         ? static_cast<IPluginFactory2*>(second)
                         : nullptr;
    for (int32 i = 0; i < classes; ++i) {
        VST3ClassRecord r;
        r.bundlePath = path;
        r.vendor = vendor;
        if (factory2) {
            PClassInfo2 c{};
            if (factory2->getClassInfo2(i, &c) != kResultOk)
                continue;
            const std::string category = PVst3Text::fromFixed(c.category, sizeof c.category);
            if (category != kVstAudioEffectClass)
                continue;
            r.name = PVst3Text::fromFixed(c.name, sizeof c.name);
            r.classId = PVst3ClassId::registryString(Uid::fromBytes(c.cid));
            const std::string sub = PVst3Text::fromFixed(c.subCategories, sizeof c.subCategories);
            r.instrument = sub.find("Instrument") != std::string::npos ? 1 : 0;
            r.simpleMode = (c.classFlags & kSimpleModeSupported) ? 1 : 0;
            Log::info("Class Info2 %d: name = %s category = %s subcategories = %s version = %s sdkversion = %s cid = %s",
                      i, r.name.c_str(), category.c_str(), sub.c_str(),
                      PVst3Text::fromFixed(c.version, sizeof c.version).c_str(),
                      PVst3Text::fromFixed(c.sdkVersion, sizeof c.sdkVersion).c_str(), r.classId.c_str());
            if (r.simpleMode)
                Log::info("Simple mode supported");
        } else {
            PClassInfo c{};
            if (factory->getClassInfo(i, &c) != kResultOk)
                continue;
            const std::string category = PVst3Text::fromFixed(c.category, sizeof c.category);
            if (category != kVstAudioEffectClass)
                continue;
            r.name = PVst3Text::fromFixed(c.name, sizeof c.name);
            r.classId = PVst3ClassId::registryString(Uid::fromBytes(c.cid));
            Log::info("Class Info %d: name = %s category = %s cid = %s", i, r.name.c_str(), category.c_str(),
                      r.classId.c_str());
        }
        out.push_back(r);
    }
    if (factory2)
        factory2->release();
    factory->release();
}

void VST3Probe::report(const std::string& candidate, ProbeReport& report)
{
    std::vector<VST3ClassRecord> records;
    queryBundle(candidate, records);
    for (const VST3ClassRecord& r : records)
        report.record(r.line());
}

} // namespace tarvik
