/*
 * Moves the scan's results between memory and the cache files. Reading works line by line, and a
 * record line that does not parse puts its bundle into damagedBundles. forgetDamagedBundles has to
 * follow both readers, since a file list read after it would bring the bundle's line back. Saving
 * writes records and fileList out whole.
 */
#include "hosts/vst2/VSTFormat.h"

#include "hosts/common/PluginScanner.h"
#include "util/Log.h"

#include <iterator>

namespace tarvik {

// A bundle may hold several records, but the two lookup maps keep one value per key, so the record
// added last wins.
void VSTFormat::addRecord(const VSTCacheRecord& record)
{
    records.emplace(record.bundlePath, record);
    knownTypeIds[record.typeId] = record.bundlePath;
    uniqueIdAliases[record.uniqueIdText] = record.typeId;
}

void VSTFormat::readCache()
{
    VSTCacheRecord::readFile(cachePath, [this](std::string_view line) {
        VSTCacheRecord r;
        if (VSTCacheRecord::parseWhole(line, r)) {
            addRecord(r);
            return;
        }
        std::string damaged = scancache::damagedBundle(line, ".so", VSTCacheRecord::kMaxPath);
        if (!damaged.empty())
            damagedBundles.insert(std::move(damaged));
    });
}

void VSTFormat::forgetDamagedBundles()
{
    // Their records go with them: the bundle is probed again as a new one.
    for (const std::string& path : damagedBundles) {
        Log::info("VST cache: a record of %s is damaged, it is probed again", path.c_str());
        records.erase(path);
        fileList.erase(path);
        // Several type ids can lead to one bundle, so the whole map is walked; erase returns the
        // next valid iterator.
        for (auto it = knownTypeIds.begin(); it != knownTypeIds.end();)
            it = it->second == path ? knownTypeIds.erase(it) : std::next(it);
    }
    damagedBundles.clear();
}

void VSTFormat::readFileList(const std::string& path, char separator)
{
    VSTCacheRecord::readFile(path, [this, separator](std::string_view line) {
        std::string bundle;
        VSTFileListRecord r;
        // emplace keeps the first line of a bundle, so a second file adds just the bundles still
        // absent.
        if (VSTFileListRecord::parse(line, separator, bundle, r))
            fileList.emplace(bundle, r);
    });
}

void VSTFormat::saveCache()
{
    scanfiles::save(cachePath, "VST Cache", [this](const auto& line) {
        for (const auto& [path, record] : records)
            line(record.line());
    });
}

void VSTFormat::saveFileListCache()
{
    Log::info("Saving VST Filelist Cache");
    for (const auto& [target, separator] : {std::pair{fileList2Path, ','}, std::pair{fileListPath, ':'}})
        scanfiles::replace(target, "VST file list", [this, separator = separator](const auto& line) {
            for (const auto& [path, record] : fileList)
                line(VSTFileListRecord::line(path, record, separator));
        });
    Log::info("Saving VST Filelist Cache done");
}

} // namespace tarvik
