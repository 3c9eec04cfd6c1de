/*
 * Loads the VST cache and the file lists into the factory's maps and writes them back. Reading the
 * cache also collects the bundles that have damaged lines; forgetDamagedBundles then removes them
 * from the maps, so it has to run after both the cache and a file list were read. The save methods
 * write whole files from the maps, while appendLine adds a single line to an existing file.
 */
#include "hosts/vst2/VSTFactory.h"

#include "document/SafeFileWriter.h"
#include "util/Log.h"

#include <cstdio>
#include <iterator>

namespace tarvik {

// Keeps three indexes together: records by bundle path, the bundle path by type id, and the type
// id by the four-character text. In the last two a later record replaces an earlier one with the
// same key, so a caller that wants the first to stay must check knownTypeIds beforehand, as
// updateCache does.
void VSTFactory::addRecord(const VSTCacheRecord& record)
{
    records.emplace(record.bundlePath, record);
    knownTypeIds[record.typeId] = record.bundlePath;
    uniqueIdAliases[record.uniqueIdText] = record.typeId;
}

void VSTFactory::readCache()
{
    VSTCacheRecord::readFile(cachePath, [this](std::string_view line) {
        VSTCacheRecord r;
        if (VSTCacheRecord::parseWhole(line, r)) {
            addRecord(r);
            return;
        }
        // A refused line may still tell which bundle it belonged to. If so, the bundle is noted;
        // an empty answer means the line is just skipped.
        std::string damaged = scancache::damagedBundle(line, ".so", VSTCacheRecord::kMaxPath);
        if (!damaged.empty())
            damagedBundles.insert(std::move(damaged));
    });
}

void VSTFactory::forgetDamagedBundles()
{
    // Their records go with them: the bundle is probed again as a new one.
    for (const std::string& path : damagedBundles) {
        Log::info("VST cache: a record of %s is damaged, it is probed again", path.c_str());
        records.erase(path);
        fileList.erase(path);
        // This map is keyed by type id, so the entries of a bundle are found by their value. erase
        // returns the next iterator, which keeps the loop valid while it removes.
        for (auto it = knownTypeIds.begin(); it != knownTypeIds.end();)
            it = it->second == path ? knownTypeIds.erase(it) : std::next(it);
    }
    damagedBundles.clear();
}

void VSTFactory::readFileList(const std::string& path, char separator)
{
    VSTCacheRecord::readFile(path, [this, separator](std::string_view line) {
        std::string bundle;
        VSTFileListRecord r;
        if (VSTFileListRecord::parse(line, separator, bundle, r))
            fileList.emplace(bundle, r);
    });
}

void VSTFactory::appendLine(const std::string& path, const std::string& line)
{
    if (path.empty())
        return;
    // Append mode creates the file when it is missing and puts the line at its end. The line comes
    // without a line end, so one is added.
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

void VSTFactory::saveCache()
{
    Log::info("Saving VST Cache");
    if (!cachePath.empty()) {
        SafeFileWriter writer(cachePath);
        std::string error;
        if (writer.open(error)) {
            for (const auto& [path, record] : records)
                writer.stream() << record.line() << '\n';
            if (!writer.commit(false, error))
                Log::error("VST cache %s not written: %s", cachePath.c_str(), error.c_str());
        }
    }
    Log::info("Saving VST Cache done");
}

void VSTFactory::saveFileListCache()
{
    Log::info("Saving VST Filelist Cache");
    // The same list goes to both files, with "," in one and ":" in the other. A target that is
    // unset or cannot be opened does not keep the other from being written.
    for (const auto& [target, separator] : {std::pair{fileList2Path, ','}, std::pair{fileListPath, ':'}}) {
        if (target.empty())
            continue;
        SafeFileWriter writer(target);
        std::string error;
        if (!writer.open(error))
            continue;
        for (const auto& [path, record] : fileList)
            writer.stream() << VSTFileListRecord::line(path, record, separator) << '\n';
        if (!writer.commit(false, error))
            Log::error("VST file list %s not written: %s", target.c_str(), error.c_str());
    }
    Log::info("Saving VST Filelist Cache done");
}

} // namespace tarvik
