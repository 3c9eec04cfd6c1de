/*
 * Keeps records of the installed Audio Units, one per channel layout, and builds menus,
 * descriptions and modules for them. After construction, start loads the cache file and compares
 * it with the installed components, or rebuilds everything when there is no file. New units go
 * through probeNewUnits, which has each opened by a separate program, or in this process when that
 * program is absent, to learn which layouts it takes. A unit goes on the blacklist before its
 * probe and comes off once a layout was found.
 */
#include "hosts/au/AUFormat.h"

#include "hosts/au/AUCodeCache.h"
#include "hosts/au/NodletAU.h"
#include "hosts/common/CallGuard.h"
#include "hosts/common/PluginScanner.h"
#include "hosts/common/ProbeReport.h"
#include "model/context/UserMessenger.h"
#include "platform/au/PAUComponents.h"
#include "platform/au/PAUUnit.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/SettingNames.h"

#include <sys/stat.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <tuple>

namespace tarvik {

using namespace au;

namespace {

// The component types an update lists; units of other types do not enter the cache through it.
const uint32_t kUnitTypes[] = {kTypeEffect, kTypeMusicDevice, kTypeMusicEffect, kTypePanner, kTypeGenerator,
                           kTypeMIDIProcessor};
// Tried wherever a unit leaves a count open. Each use adds nine candidates, so a longer list makes
// probes slower.
const int32_t kStandardChannelCounts[] = {1, 2, 4, 6, 8, 10, 16, 24, 32};
// The largest channel count a table entry may make us test.
constexpr int32_t kMaxUnitTableChannels = 256;

AUInfo withLayout(const AUInfo& base, int32_t ins, int32_t outs)
{
    AUInfo r = base;
    r.numIns = ins;
    r.numOuts = outs;
    return r;
}

// The standard channel counts, each made into a layout.
template <typename Make>
void addStandardLayouts(std::vector<std::pair<int32_t, int32_t>>& candidates, Make make)
{
    for (int32_t k : kStandardChannelCounts)
        candidates.push_back(make(k));
}

// Grows for the life of the process and is not reset; the cost of one update is the difference
// between two readings.
uint64_t unitKeyComparisonCount = 0;

// A unit as the caches know it: type, subtype and manufacturer.
using UnitKey = std::tuple<uint32_t, uint32_t, uint32_t>;

// Serves AUInfo and AUComponentInfo alike, so cached and installed units are compared by the same
// key.
template <class Unit>
UnitKey unitKeyOf(const Unit& u)
{
    return {u.type, u.subType, u.manufacturer};
}

// Orders keys by type, then subtype, then manufacturer, and counts each comparison so that the
// cost of an update can be measured.
struct UnitKeyBefore {
    bool operator()(const UnitKey& a, const UnitKey& b) const
    {
        ++unitKeyComparisonCount;
        return a < b;
    }
};

} // namespace

std::string AUFormat::standardFolder()
{
    return scanfiles::applicationFolder();
}

// Sets the paths and the blacklist switch; no file is read and no unit opened until start. An
// empty folder leaves both paths empty, which makes start rebuild everything.
AUFormat::AUFormat(const std::string& applicationFolder, ProbeRunner runner) : runner_(std::move(runner))
{
    Log::info("AUFactory init");
    int32_t blacklisting = 1;
    readConfigIntValue(setting::AU_blacklisting, blacklisting);
    // Only the value 1 turns the blacklist on; 0 or 2 leaves it off.
    _useBlacklist = blacklisting == 1;
    if (!applicationFolder.empty()) {
        _cachePath = applicationFolder + "/au_x64.cache";
        _blacklistPath = applicationFolder + "/au_x64_blacklist.cache";
    } else {
        Log::error("AU cache location fallback");
    }
}

// Without a cache file the installed units are all probed. Otherwise the records and the blacklist
// are read before internalUpdate, because it takes a unit without a record for new and relies on
// the blacklist to leave out units that failed.
void AUFormat::start()
{
    struct stat info{};
    if (_cachePath.empty() || stat(_cachePath.c_str(), &info) != 0) {
        Log::error("Can't stat AU cache file?!: %s", _cachePath.c_str());
        Log::info("pre-reset AU cache");
        resetCache();
        Log::info("post-reset AU cache");
    } else {
        Log::info("pre-load AU cache");
        readCache();
        if (_useBlacklist && stat(_blacklistPath.c_str(), &info) == 0)
            readBlacklist();
        Log::info("post-load AU cache");
        Log::info("pre-internalUpdate AU cache");
        internalUpdate();
        Log::info("post-internalUpdate AU cache");
    }
}

AUFormat::~AUFormat() = default;

// The folder is captured by value, since make may run after the caller's string is gone. For a
// factory of another class, aliases answers an empty map.
FactorySource AUFormat::source(const std::string& applicationFolder)
{
    FactorySource s;
    s.make = [applicationFolder]() -> NodletFactory* { return new AUFactory(applicationFolder); };
    s.aliases = [](NodletFactory* f) {
        auto* au = dynamic_cast<AUFactory*>(f);
        return au ? au->getIdAliases() : std::map<std::string, FactoryAlias>();
    };
    return s;
}

uint64_t AUFormat::unitKeyComparisons()
{
    return unitKeyComparisonCount;
}

// Lines that do not parse are skipped. A unit that loses its lines this way looks new to
// internalUpdate.
void AUFormat::readCache()
{
    scanfiles::readLines(_cachePath, kMaxCacheLines, kMaxLineBytes, [this](const std::string& line) {
        AUInfo info;
        if (AUInfo::fromLine(line, info))
            _auInfos.emplace(info.unitCode, std::move(info));
    });
}

// Bad lines are skipped here too, which opens their units to probing again.
void AUFormat::readBlacklist()
{
    scanfiles::readLines(_blacklistPath, kMaxCacheLines, kMaxLineBytes, [this](const std::string& line) {
        AUComponentInfo info;
        if (AUComponentInfo::fromLine(line, info))
            _blacklist.push_back(std::move(info));
    });
}

// Walks the components of one type by passing the last match back in until null comes out. Results
// are appended, so one list can collect several types.
void AUFormat::listComponents(uint32_t type, std::vector<AUComponentInfo>& out)
{
    PAUComponentDesc desc;
    desc.type = type;
    for (const PAUComponent* c = PAUComponents::instance().findNext(nullptr, desc); c;
         c = PAUComponents::instance().findNext(c, desc)) {
        // internalUpdate compares versions, so a component without one could not be tracked.
        if (c->name.empty() || !c->hasVersion)
            continue;
        // The company passes through companyOf and fieldText as in unitBase, so an unchanged unit
        // compares equal to its record.
        out.push_back({c->desc.manufacturer, c->desc.type, c->desc.subType, c->version,
                       AUInfo::fieldText(AUInfo::companyOf(c->name))});
    }
}

// Brings the records in line with the installed units and answers whether there was something to
// add or remove. A blacklisted unit without a record counts as one to add each time, so true does
// not prove that the records changed.
bool AUFormat::internalUpdate()
{
    Log::info("AUFactory::internalUpdate in");
    PAUComponents::instance().rescan();
    std::vector<AUComponentInfo> installed;
    for (uint32_t type : kUnitTypes)
        listComponents(type, installed);
    Log::info("AUFactory::internalUpdate 1");
    // The units looked up by their keys, never by a walk of every record
    // per unit: a cache of many lines left by units that are gone is
    // updated in n log n.
    std::map<UnitKey, const AUInfo*, UnitKeyBefore> firstCached;
    // emplace keeps the first record of a key, which is enough because one probe gives a unit's
    // layouts the same version and company. The pointers hold until the erase loop below changes
    // _auInfos.
    for (const auto& entry : _auInfos)
        firstCached.emplace(unitKeyOf(entry.second), &entry.second);
    std::set<UnitKey, UnitKeyBefore> installedKeys;
    std::vector<AUComponentInfo> toAdd, toRemove;
    for (const AUComponentInfo& unit : installed) {
        installedKeys.insert(unitKeyOf(unit));
        const auto found = firstCached.find(unitKeyOf(unit));
        if (found == firstCached.end()) {
            toAdd.push_back(unit);
        } else if (found->second->version != unit.version && found->second->company == unit.company) {
            // A changed version puts the unit in both lists: with 3 cached and 4 installed, the
            // old records go and the unit is probed afresh. If the company differs too, the
            // records stay as they are.
            toAdd.push_back(unit);
            toRemove.push_back(unit);
        }
    }
    Log::info("AUFactory::internalUpdate 2");
    // Adds one entry per record, so a unit that is gone and had five layouts appears five times;
    // the set below folds them into one.
    for (const auto& entry : _auInfos) {
        const AUInfo& info = entry.second;
        if (!installedKeys.count(unitKeyOf(info)))
            toRemove.push_back({info.manufacturer, info.type, info.subType, info.version, info.company});
    }
    Log::info("AUFactory::internalUpdate 3");
    Log::info("AUFactory::internalUpdate toAdd: %zu", toAdd.size());
    Log::info("AUFactory::internalUpdate toRemove: %zu", toRemove.size());
    // With nothing to change, the cache file is left untouched.
    if (toAdd.empty() && toRemove.empty()) {
        Log::info("AUFactory::internalUpdate out");
        return false;
    }
    Log::info("AUFactory::internalUpdate 4");
    std::set<UnitKey, UnitKeyBefore> removed;
    for (const AUComponentInfo& unit : toRemove)
        removed.insert(unitKeyOf(unit));
    // Removes the records of each listed unit, whatever their layout. erase returns the next
    // position, which keeps the iterator valid.
    for (auto it = _auInfos.begin(); it != _auInfos.end();) {
        if (removed.count(unitKeyOf(it->second)))
            it = _auInfos.erase(it);
        else
            ++it;
    }
    Log::info("AUFactory::internalUpdate 5");
    // Saved before probing: probeNewUnits only appends lines, so the file would otherwise keep the
    // removed records beside the new ones.
    saveCache();
    Log::info("AUFactory::internalUpdate 6");
    probeNewUnits(toAdd);
    Log::info("AUFactory::internalUpdate 7");
    Log::info("AUFactory::internalUpdate out");
    return true;
}

// Drops the records and probes the installed units that are not on the blacklist in memory.
void AUFormat::resetCache()
{
    _auInfos.clear();
    // Writes an empty file at once. If a probe takes the program down, the next start finds a
    // cache file and reads the blacklist instead of beginning again with the same unit.
    saveCache();
    PAUComponents::instance().rescan();
    std::vector<AUComponentInfo> installed;
    for (uint32_t type : kUnitTypes)
        listComponents(type, installed);
    probeNewUnits(installed);
    // Replaces the lines appended during probing with one complete file in the order of _auInfos.
    saveCache();
}

void AUFormat::saveCache()
{
    Log::info("Saving AU Cache");
    // The whole file is replaced only once the new one is written.
    if (scanfiles::replace(_cachePath, "AU cache", [this](const auto& line) {
            for (const auto& [code, info] : _auInfos)
                line(info.toLine());
        }))
        Log::info("Saving AU Cache done");
}

// With the blacklist switched off its file is not written, though _blacklist still works in memory
// for this run.
void AUFormat::saveBlacklist()
{
    if (!_useBlacklist)
        return;
    scanfiles::replace(_blacklistPath, "AU blacklist", [this](const auto& line) {
        for (const AUComponentInfo& info : _blacklist)
            line(info.toLine());
    });
}

// Takes its own copy of the list because it strikes the blacklisted units from it. A unit that
// yields no layout stays on the blacklist: if one of three units gives nothing, found ends at 2
// and one entry remains.
void AUFormat::probeNewUnits(std::vector<AUComponentInfo> units)
{
    units.erase(std::remove_if(units.begin(), units.end(),
                               [this](const AUComponentInfo& u) {
                                   return std::find(_blacklist.begin(), _blacklist.end(), u) != _blacklist.end();
                               }),
                units.end());
    // Returns before a scan pass is made, so an update with nothing to probe sends no message
    // either.
    if (units.empty())
        return;
    _probeCount = 0;
    ScanPass pass({"Audio Unit", "Updating Audio Units cache", ""}, units.size());
    int32_t found = 0;
    for (const AUComponentInfo& u : units) {
        // Kept out until its probe gave a layout: a unit probed here that
        // takes the program down is not probed again.
        _blacklist.push_back(u);
        // Written before the unit's code runs, since the entry in memory would be lost with the
        // process.
        saveBlacklist();
        Log::info("about to load AU: %s - %s - %s", AUInfo::codeText(u.manufacturer).c_str(),
                  AUInfo::codeText(u.type).c_str(), AUInfo::codeText(u.subType).c_str());
        PAUComponentDesc desc{u.type, u.subType, u.manufacturer, 0, 0};
        std::vector<AUInfo> results;
        // If the component cannot be found there are no results, and the unit stays on the
        // blacklist.
        if (const PAUComponent* c = PAUComponents::instance().findNext(nullptr, desc)) {
            pass.next("Processing: " + AUInfo::nameOf(c->name));
            ++_probeCount;
            // The outside program takes a crash in its own process; without that program the
            // unit's code runs here.
            if (wrap_FileExists(runner_.program()))
                probeOutside(*c, u, results);
            else
                probeUnit(*c, results);
        }
        for (const AUInfo& info : results) {
            // Each record also goes to the file at once, so the units already probed are kept if a
            // later one ends the program.
            _auInfos.emplace(info.unitCode, info);
            scanfiles::append(_cachePath, info.toLine());
        }
        if (!results.empty()) {
            auto it = std::find(_blacklist.begin(), _blacklist.end(), u);
            if (it != _blacklist.end())
                _blacklist.erase(it);
            saveBlacklist();
            ++found;
        }
    }
    pass.finish();
    if (found > 0)
        UserMessenger::message(std::to_string(found) + " Audio Unit(s) found", UserMessenger::Information);
}

// Builds manufacturer:type:subType@bundle with decimal codes, such as 12:34:56@/x. probeNamed
// reads this form back, so the two must change together.
std::string AUFormat::probeCandidate(const PAUComponent& component)
{
    return std::to_string(component.desc.manufacturer) + ":" + std::to_string(component.desc.type) + ":" +
           std::to_string(component.desc.subType) + "@" + component.bundle;
}

// A malformed candidate throws out of here; a unit that yields no layout reports no record.
void AUFormat::reportProbe(const std::string& candidate, ProbeReport& report)
{
    std::vector<AUInfo> results;
    probeNamed(candidate, results);
    for (const AUInfo& info : results)
        report.record(info.toLine());
}

// Splits at the first @, so the bundle path may contain another. In 12:34:56@/x the @ is at 8 and
// start moves from 0 to 3 to 6, which gives 12, 34 and 56.
void AUFormat::probeNamed(const std::string& candidate, std::vector<AUInfo>& results)
{
    const size_t at = candidate.find('@');
    if (at == std::string::npos)
        throw std::runtime_error("not a unit candidate: " + candidate);
    uint32_t codes[3] = {};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? candidate.find(':', start) : at;
        // A colon found beyond the @ belongs to the path and means that a code is missing.
        if (end == std::string::npos || end > at)
            throw std::runtime_error("not a unit candidate: " + candidate);
        const auto [ptr, error] = std::from_chars(candidate.data() + start, candidate.data() + end, codes[i]);
        // The code must fill its field: an empty field, a letter or a value beyond 32 bits is
        // refused.
        if (error != std::errc() || ptr != candidate.data() + end)
            throw std::runtime_error("not a unit candidate: " + candidate);
        start = end + 1;
    }
    std::vector<PAUComponent> components;
    PAUComponents::readBundle(candidate.substr(at + 1), components);
    // The first match is probed. A bundle without the unit leaves results empty and throws
    // nothing.
    for (const PAUComponent& c : components)
        if (c.desc.manufacturer == codes[0] && c.desc.type == codes[1] && c.desc.subType == codes[2]) {
            probeUnit(c, results);
            return;
        }
}

std::vector<std::string> AUFormat::defaultSearchFolders() const
{
    return PAUComponents::defaultFolders();
}

// Asks for a name and a version as listComponents does, but goes by whether the type has a
// category instead of by kUnitTypes.
std::vector<std::string> AUFormat::findCandidates(const std::vector<std::string>& folders) const
{
    std::vector<std::string> out;
    for (const std::string& folder : folders) {
        std::vector<PAUComponent> components;
        PAUComponents::readFolder(folder, components);
        for (const PAUComponent& c : components)
            if (!c.name.empty() && c.hasVersion && !AUInfo::categoryOf(c.desc.type).empty())
                out.push_back(probeCandidate(c));
    }
    return out;
}

// Both ways of probing end in the same text lines, so one loop parses them. The cached records and
// the blacklist are not touched.
std::vector<PluginDescription> AUFormat::probe(const std::string& candidate)
{
    std::vector<std::string> lines;
    if (wrap_FileExists(runner_.program())) {
        try {
            // Only UnknownProbe is reworded; other exceptions reach the caller as they are.
            lines = probeRecords(runner_, kProbeFormat, candidate);
        } catch (const UnknownProbe&) {
            throw std::runtime_error("Unknown exception while querying " + candidate + ". It will not be used.");
        }
    } else {
        std::vector<AUInfo> here;
        probeNamed(candidate, here);
        for (const AUInfo& info : here)
            lines.push_back(info.toLine());
    }
    std::vector<PluginDescription> out;
    for (const std::string& line : lines) {
        AUInfo info;
        if (!AUInfo::fromLine(line, info))
            continue;
        PluginDescription d;
        d.typeId = info.moduleId();
        d.name = info.name;
        d.vendor = info.company;
        // The bundle follows the first @, as in probeNamed.
        d.bundlePath = candidate.substr(candidate.find('@') + 1);
        d.category = info.category;
        d.inputs = info.numIns;
        d.outputs = info.numOuts;
        d.isInstrument = info.type == kTypeMusicDevice;
        d.usesIOConfig = info.multiLayout;
        out.push_back(std::move(d));
    }
    return out;
}

// The type id carries the codes and the layout: 12_34_56_2_2 reads as manufacturer 12, type 34,
// subtype 56, two ins and two outs. Fewer than five numbers give null. The counts are read as
// signed, since entryLayouts can record a count of -2.
std::unique_ptr<Nodlet> AUFormat::createModule(const PluginDescription& description)
{
    uint32_t manufacturer = 0, type = 0, subType = 0;
    int32_t ins = 0, outs = 0;
    if (std::sscanf(description.typeId.c_str(), "%" SCNu32 "_%" SCNu32 "_%" SCNu32 "_%" SCNd32 "_%" SCNd32,
                    &manufacturer, &type, &subType, &ins, &outs) != 5)
        return nullptr;
    // The constructor takes type and subtype before the manufacturer, unlike the id.
    return std::make_unique<NodletAU>(description.typeId, type, subType, manufacturer, description.name, ins, outs,
                                      this);
}

// A failed run is logged and adds nothing, so probeNewUnits leaves the unit on the blacklist.
void AUFormat::probeOutside(const PAUComponent& component, const AUComponentInfo& unit, std::vector<AUInfo>& results)
{
    const ProbeResult result = runner_.run(kProbeFormat, probeCandidate(component));
    if (!result.ok()) {
        Log::error("AU probe: %s", result.summary(component.bundle).c_str());
        return;
    }
    // The child's lines are checked like a cache file's: only records of
    // the unit that was asked for are taken.
    for (const std::string& line : result.records) {
        AUInfo info;
        if (AUInfo::fromLine(line, info) && info.type == unit.type && info.subType == unit.subType &&
            info.manufacturer == unit.manufacturer)
            results.push_back(std::move(info));
    }
}

// Opens the unit, works out its layouts with or without a channel table and appends them to
// results. A unit that cannot be opened adds none. Once the library is loaded, each way out
// releases it once.
void AUFormat::probeUnit(const PAUComponent& component, std::vector<AUInfo>& results)
{
    if (component.name.empty())
        return;
    const AUInfo base = unitBase(component);
    Log::info("%s by %s begin", base.name.c_str(), base.company.c_str());

    PBundleCode* code = component.library.empty() ? nullptr : AUCodeCache::instance()->load(component.library);
    // Stays null when the library or its symbol is missing; opened then keeps
    // kErrComponentNotFound.
    auto factory = code ? reinterpret_cast<PAUFactoryProc>(code->function(component.factorySymbol.c_str())) : nullptr;
    std::unique_ptr<PAUUnit> unit;
    int32_t opened = kErrComponentNotFound;
    // When the guard answers false the call may not have set opened, so an error is put there.
    if (factory && !CallGuard::run([&] { opened = PAUUnit::open(component, factory, unit); }))
        opened = kErrFailedInitialization;
    if (opened != kNoErr || !unit) {
        Log::error("OpenAComponent/AudioComponentInstanceNew FAILED!!!");
        if (code)
            AUCodeCache::instance()->release(component.library);
        return;
    }
    std::vector<AUInfo> records;
    uint32_t size = 0;
    // Asks for the size alone. An entry takes 4 bytes, so a smaller size means there is no table
    // to read.
    const int32_t sizeResult = unit->getProperty(kPropertySupportedNumChannels, kScopeGlobal, 0, nullptr, &size);
    if (sizeResult != kNoErr || size < 4)
        untabledLayouts(*unit, base, records);
    else
        tabledLayouts(*unit, base, size, records);
    // Set once the records are all known. buildMenus shows channel counts only for units marked
    // this way.
    if (records.size() > 1)
        for (AUInfo& r : records)
            r.multiLayout = true;
    results.insert(results.end(), records.begin(), records.end());
    // The unit is closed before its library is released, because closing still runs the library's
    // code.
    unit.reset();
    AUCodeCache::instance()->release(component.library);
    Log::info("%s by %s ok", base.name.c_str(), base.company.c_str());
}

// Fills in what the layouts of a unit share. The subtype doubles as unitCode, the key of _auInfos;
// units of different manufacturers may have the same one, and internalUpdate tells them apart by
// the full key.
AUInfo AUFormat::unitBase(const PAUComponent& component)
{
    AUInfo base;
    base.company = AUInfo::fieldText(AUInfo::companyOf(component.name));
    base.name = AUInfo::fieldText(AUInfo::nameOf(component.name));
    base.category = AUInfo::categoryOf(component.desc.type);
    base.type = component.desc.type;
    base.subType = component.desc.subType;
    base.unitCode = component.desc.subType;
    base.manufacturer = component.desc.manufacturer;
    base.version = component.hasVersion ? component.version : 0;
    return base;
}

// Handles units without a table. A MIDI processor gets 0 ins and 0 outs, a music device the counts
// of its current formats, and other types are tried with equal ins and outs.
void AUFormat::untabledLayouts(PAUUnit& unit, const AUInfo& base, std::vector<AUInfo>& records)
{
    if (base.type == kTypeMIDIProcessor) {
        records.push_back(withLayout(base, 0, 0));
    } else if (base.type == kTypeMusicDevice) {
        Log::info("not implemented for MusicDevice, take current streamformat");
        PAUStreamFormat f;
        int32_t ins = 0, outs = 0;
        uint32_t formatSize = sizeof f;
        f.channelsPerFrame = 0;
        // A failed query leaves ins at 0. The cap comes before the cast, so a huge unsigned count
        // cannot turn negative.
        if (unit.getProperty(kPropertyStreamFormat, kScopeInput, 0, &f, &formatSize) != kNoErr)
            Log::error("AudioUnitGetProperty input kAudioUnitProperty_StreamFormat failed");
        else
            ins = static_cast<int32_t>(std::min<uint32_t>(f.channelsPerFrame, kMaxUnitTableChannels));
        f.channelsPerFrame = 0;
        // The size is passed by address and may have been changed by the first query, so it is set
        // again.
        formatSize = sizeof f;
        const int32_t outResult = unit.getProperty(kPropertyStreamFormat, kScopeOutput, 0, &f, &formatSize);
        if (outResult != kNoErr)
            Log::error("AudioUnitGetProperty output kAudioUnitProperty_StreamFormat failed");
        outs = static_cast<int32_t>(std::min<uint32_t>(f.channelsPerFrame, kMaxUnitTableChannels));
        // A music device is given an output in any case: a failed query or a count of 0 becomes 2.
        if (outResult != kNoErr || outs == 0) {
            Log::error("numOuts is still 0! what the @?!#!@#, forcing it to 2");
            outs = 2;
        }
        records.push_back(withLayout(base, ins, outs));
    } else {
        Log::info("not implemented -> pairs of anything");
        Layouts candidates;
        addStandardLayouts(candidates, [](int32_t k) { return std::make_pair(k, k); });
        tryLayouts(unit, base, candidates, records);
    }
}

// Reads the table and turns its entries into layouts. Fixed ones are recorded untested; candidates
// are recorded if the unit accepts them in tryLayouts.
void AUFormat::tabledLayouts(PAUUnit& unit, const AUInfo& base, uint32_t size, std::vector<AUInfo>& records)
{
    // Tables beyond 1024 entries are cut: nobody offers that many layouts.
    const uint32_t entries = std::min<uint32_t>(size / 4, 1024);
    // A size of 4100 bytes would make 1025 entries; 1024 are read.
    std::vector<PAUChannelInfo> table(entries);
    uint32_t read = entries * 4;
    // A failed read empties the table, so the unit gets no records from it.
    if (unit.getProperty(kPropertySupportedNumChannels, kScopeGlobal, 0, table.data(), &read) != kNoErr)
        table.clear();
    // The unit may return less than it announced: 8 bytes leave two entries, and the unfilled rest
    // is not mistaken for layouts.
    table.resize(std::min<size_t>(table.size(), read / 4));
    for (size_t i = 0; i < table.size(); ++i) {
        const int32_t in = table[i].inChannels, out = table[i].outChannels;
        Layouts fixed, candidates;
        entryLayouts(in, out, fixed, candidates);
        for (const auto& [ins, outs] : fixed)
            records.push_back(withLayout(base, ins, outs));
        if (!candidates.empty())
            tryLayouts(unit, base, candidates, records);
        Log::info("infos[ %zu] ins: %d outs: %d", i, in, out);
    }
}

// Translates one table entry. A positive number is an exact count. Among the wildcards, -1 mostly
// leads to the standard counts, and -3 or lower to the range from 1 up to its size. Pairs that
// match no branch, such as -2 with 0, add nothing.
void AUFormat::entryLayouts(int32_t in, int32_t out, Layouts& fixed, Layouts& candidates)
{
    // Upper ends of the ranges, capped at 256: -8 gives 8 and -1000 gives 256. For positive
    // numbers they come out negative and are not used.
    const int32_t n = std::min(-in, kMaxUnitTableChannels), m = std::min(-out, kMaxUnitTableChannels);
    const auto same = [](int32_t k) { return std::make_pair(k, k); };
    // With an exact out, the -2 is recorded as the in count. With an out of -3 or lower both
    // counts are recorded as kUnsettled.
    if (in == -2) {
        if (out == -1)
            addStandardLayouts(candidates, same);
        else if (out >= 1)
            fixed.emplace_back(-2, out);
        else if (out <= -3)
            fixed.emplace_back(NodletAU::kUnsettled, NodletAU::kUnsettled);
    } else if (in == -1) {
        // An out of -1 or -2 tries equal counts. An out of -8 combines 1 to 8 outs with the nine
        // standard in counts, which makes 72 candidates.
        if (out == -1 || out == -2)
            addStandardLayouts(candidates, same);
        else if (out >= 1)
            addStandardLayouts(candidates, [out](int32_t k) { return std::make_pair(k, out); });
        else if (out <= -3)
            for (int32_t j = 1; j <= m; ++j)
                addStandardLayouts(candidates, [j](int32_t k) { return std::make_pair(k, j); });
    } else if (in <= -3) {
        wildInputLayouts(n, m, out, candidates);
    } else if (in == 0) {
        // Layouts without input: an out of -2 tries one and two channels, an out of -4 tries 1 to
        // 4.
        if (out == -1)
            addStandardLayouts(candidates, [](int32_t k) { return std::make_pair(0, k); });
        else if (out == -2) {
            candidates.emplace_back(0, 1);
            candidates.emplace_back(0, 2);
        } else if (out >= 1)
            fixed.emplace_back(0, out);
        else if (out <= -3)
            for (int32_t j = 1; j <= m; ++j)
                candidates.emplace_back(0, j);
    } else {
        // For an exact in, an out of 0, -2 or a positive count is recorded as given; the other
        // wildcards become candidates.
        if (out == -1)
            addStandardLayouts(candidates, [in](int32_t k) { return std::make_pair(in, k); });
        else if (out <= -3)
            for (int32_t j = 1; j <= m; ++j)
                candidates.emplace_back(in, j);
        else
            fixed.emplace_back(in, out);
    }
}

// Lets the ins run from 1 to n. With n at 8, an out of -1 makes 8 times 9, or 72 candidates, and
// an exact out makes 8. An out of 0 or -2 adds none.
void AUFormat::wildInputLayouts(int32_t n, int32_t m, int32_t out, Layouts& candidates)
{
    if (out == -1) {
        for (int32_t j = 1; j <= n; ++j)
            addStandardLayouts(candidates, [j](int32_t k) { return std::make_pair(j, k); });
    } else if (out >= 1) {
        for (int32_t j = 1; j <= n; ++j)
            candidates.emplace_back(j, out);
    } else if (out <= -3) {
        // Large square ranges are thinned out. For 64 by 64 the first loops give 1024 pairs and
        // the second, from 36 to 64 in steps of 4, give 64, so 1088 are tried instead of 4096.
        // Mixed pairs such as 2 by 40 are left out.
        if (n == m && n % 4 == 0 && n >= 36) {
            for (int32_t a = 1; a <= 32; ++a)
                for (int32_t b = 1; b <= 32; ++b)
                    candidates.emplace_back(a, b);
            for (int32_t a = 36; a <= n; a += 4)
                for (int32_t b = 36; b <= n; b += 4)
                    candidates.emplace_back(a, b);
        } else {
            // Smaller or unequal limits are tried in full: 8 by 4 makes 32 pairs.
            for (int32_t a = 1; a <= n; ++a)
                for (int32_t b = 1; b <= m; ++b)
                    candidates.emplace_back(a, b);
        }
    }
}

// Offers each candidate to the open unit as stream formats and records those it accepts. The
// formats are not put back in between, so a candidate meets the unit as the one before left it.
void AUFormat::tryLayouts(PAUUnit& unit, const AUInfo& base, const std::vector<std::pair<int32_t, int32_t>>& candidates,
                           std::vector<AUInfo>& results)
{
    PAUStreamFormat f;
    f.sampleRate = 44100.0;
    f.formatID = kFormatLinearPCM;
    f.formatFlags = kFormatFlagsFloatPackedNonInterleaved;
    // Without interleaving each channel has its own buffer, so a frame is one 4-byte float
    // whatever the channel count; only channelsPerFrame changes below.
    f.bytesPerPacket = 4;
    f.framesPerPacket = 1;
    f.bytesPerFrame = 4;
    f.bitsPerChannel = 32;
    for (const auto& [ins, outs] : candidates) {
        bool failed = false;
        // A count of 0 or less sets no format, so 0 by 2 tests the output alone. A refused input
        // skips the output.
        if (ins > 0) {
            f.channelsPerFrame = static_cast<uint32_t>(ins);
            failed = unit.setProperty(kPropertyStreamFormat, kScopeInput, 0, &f, sizeof f) != kNoErr;
        }
        if (outs > 0 && !failed) {
            f.channelsPerFrame = static_cast<uint32_t>(outs);
            failed = unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &f, sizeof f) != kNoErr;
        }
        if (!failed) {
            AUInfo r = base;
            r.numIns = ins;
            r.numOuts = outs;
            results.push_back(r);
        }
    }
}

// Adds one menu entry per record, in the order of _auInfos, so a unit with several layouts appears
// once for each.
void AUFormat::buildMenus(PalettePaths& used, const AddEntry& add)
{
    (void)used;  // unit paths are unique by their layout
    Log::info("AUFactory::buildList in");
    int32_t sortByCompany = 1;
    readConfigIntValue(setting::AU_sortCompanyNames, sortByCompany);
    Log::info("AUFactory.sortByCompanyNames: %d", sortByCompany);
    Log::info("_auInfos.size(): %zu", _auInfos.size());
    // The length is checked before adding, so the text may pass 510 by one part; the cuts below
    // set the final limit.
    auto append = [](std::string& text, const std::string& part) {
        if (text.size() <= 510)
            text += part;
    };
    for (const auto& [code, info] : _auInfos) {
        const std::string id = info.moduleId();
        std::string name = info.name;
        if (info.multiLayout) {
            char counts[64];
            // Two ins and two outs are padded to two places each; without inputs the name mentions
            // the outs alone.
            if (info.numIns > 0)
                std::snprintf(counts, sizeof counts, " %2d ins %2d outs", info.numIns, info.numOuts);
            else
                std::snprintf(counts, sizeof counts, " %2d outs", info.numOuts);
            name += counts;
        }
        name = name.substr(0, 510);
        std::string path;
        // Tabs separate the parts of the path: category, company if the setting is above 0, name
        // and, for several layouts, counts such as 02 ins 02 outs.
        append(path, info.category + "\t");
        if (sortByCompany > 0)
            append(path, info.company + "\t");
        append(path, info.name);
        if (info.multiLayout) {
            char counts[64];
            std::snprintf(counts, sizeof counts, "\t%02d ins %02d outs", info.numIns, info.numOuts);
            append(path, counts);
        }
        // The extra 64 leaves room for the counts, whose buffer has that size.
        path = path.substr(0, 510 + 64);
        PluginDescription made;
        made.typeId = id;
        made.name = info.name;
        made.vendor = info.company;
        made.category = info.category;
        made.inputs = info.numIns;
        made.outputs = info.numOuts;
        add(FactoryEntry(id, name, path, "", 0), made);
    }
    Log::info("AUFactory::buildList out");
}

// Maps ids of the older form to the current ones. If two records share an older id, the one later
// in _auInfos wins.
std::map<std::string, std::string> AUFormat::olderIds() const
{
    std::map<std::string, std::string> older;
    for (const auto& [code, info] : _auInfos)
        older[info.olderId()] = info.moduleId();
    return older;
}

// An instance name of Reverb with n at 3 becomes Reverb_3. The limit of 126 characters covers the
// name and number together.
void AUFormat::nameModule(Nodlet& module, const FactoryEntry& entry, int32_t n)
{
    (void)entry;
    module.requestRename((module.getInstanceName() + "_" + std::to_string(n)).substr(0, 126));
}

} // namespace tarvik
