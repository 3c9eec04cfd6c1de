/*
 * Keeps three views of the group files in step: catalog_ (what the files hold), fileIndex_ (their
 * size and time when last read) and offered_ (palette entry to path). The constructor loads the
 * first two from the caches and rereads only files whose stamps differ, or rebuilds everything
 * when the caches are absent, unreadable or at odds. offered_ is derived from catalog_ and has to
 * be brought up to date after a change to it. Adding or removing a single file also tells the
 * registry, if there is one; rescan and the rebuilds do not.
 */
#include "document/catalog/GroupFactory.h"

#include "document/ProgressListener.h"
#include "document/SafeFileWriter.h"
#include "document/xml/XMLSerializer.h"
#include "document/catalog/CatalogSerializer.h"
#include "model/context/UserMessenger.h"
#include "model/registry/Factory.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace tarvik {

namespace {

std::optional<GroupFactory::Folders>& chosenFolders()
{
    static std::optional<GroupFactory::Folders> folders;
    return folders;
}

GroupFactory::Folders standardFolders()
{
    GroupFactory::Folders folders;
    readConfigStringValue("Application.baseDir", folders.baseDir);
    // A domain without a folder still gets an empty entry, because the constructor tells them
    // apart by position: 0 is the user's, 1 the local one.
    for (int32_t domain : {kDomainUser, kDomainLocal}) {
        std::string base;
        if (wrap_FindFolder(kFolderApplicationData, domain, base) && !base.empty())
            folders.applicationFolders.push_back(base + "/Tarvik/Nodlet");
        else
            folders.applicationFolders.emplace_back();
    }
    return folders;
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void GroupFactory::setFolders(Folders folders)
{
    chosenFolders() = std::move(folders);
}

void GroupFactory::useStandardFolders()
{
    chosenFolders().reset();
}

FactorySource GroupFactory::source()
{
    FactorySource s;
    s.make = []() -> NodletFactory* { return GroupFactory::instance(); };
    s.release = [](NodletFactory*) { GroupFactory::destroy(); };
    return s;
}

GroupFactory::GroupFactory()
{
    const Folders folders = chosenFolders() ? *chosenFolders() : standardFolders();
    if (!folders.baseDir.empty() && isFolder(folders.baseDir + "/groups"))
        groupFolders_.push_back(folders.baseDir + "/groups");
    const auto& app = folders.applicationFolders;
    // The caches live in the user folder only; without it both paths stay empty, writeCaches
    // answers false and the library works from memory alone.
    if (!app.empty() && !app[0].empty()) {
        applicationFolder_ = app[0];
        groupFolders_.push_back(app[0] + "/groups");
        catalogPath_ = app[0] + "/groups.cache";
        indexPath_ = app[0] + "/groupsfilelist.cache";
    } else {
        Log::info("Groups caches location fallback");
        Log::error("Groups caches location fallback");
    }
    if (app.size() >= 2 && !app[1].empty())
        groupFolders_.push_back(app[1] + "/groups");

    if (!catalogPath_.empty() && wrap_FileExists(catalogPath_) && wrap_FileExists(indexPath_)) {
        std::string error;
        if (!CatalogSerializer::loadFile(catalogPath_, catalog_, error)) {
            Log::error("Unable to load groups cache");
            UserMessenger::message("Unable to load groups cache\n" + error, UserMessenger::Error);
            fullRebuild();
            return;
        }
        readFileIndex();
        if (!cachesAgree()) {
            Log::error("The groups caches disagree (%s, %s); reading every group file again", catalogPath_.c_str(),
                       indexPath_.c_str());
            fullRebuild();
            return;
        }
        updateFromFiles();
        rebuildEntries();
        return;
    }
    fullRebuild();
}

GroupFactory::~GroupFactory()
{
    clear();
}

std::string GroupFactory::getDownloadFolder() const
{
    return applicationFolder_.empty() ? std::string() : applicationFolder_ + "/groups";
}

bool GroupFactory::stampOf(const std::string& path, Stamp& stamp)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // Kept as decimal text, as in the index file, so that stamps compare without parsing: 2048
    // bytes give "2048".
    stamp = {std::to_string(int64_t(info.st_size)), std::to_string(int64_t(info.st_mtime))};
    return true;
}

std::set<std::string> GroupFactory::listFiles() const
{
    std::set<std::string> files;
    for (const std::string& folder : groupFolders_)
        wrap_FileLister(folder, "*.ngrp", files, false);
    return files;
}

void GroupFactory::readFileIndex()
{
    fileIndex_.clear();
    std::ifstream in(indexPath_, std::ios::binary);
    std::string line;
    while (getLine(in, line)) {
        // path,size,mtime: the path may hold commas, the numbers never do.
        const size_t second = line.rfind(',');
        // In "/g/a,b.ngrp,2048,1700000000" the last comma is at 16 and the one before it at 11, so
        // the path keeps its own comma. The test for 0 keeps second - 1 from wrapping round; lines
        // with fewer than two commas or no path are skipped.
        const size_t first = second == std::string::npos || second == 0 ? std::string::npos
                                                                         : line.rfind(',', second - 1);
        if (first == std::string::npos || first == 0)
            continue;
        fileIndex_.emplace(line.substr(0, first),
                           Stamp{line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
}

// Checks one direction only: each catalogue entry needs an index line, and no path may occur
// twice. An index line without an entry is fine, as fullRebuild also stamps files that yield no
// entry.
bool GroupFactory::cachesAgree() const
{
    std::set<std::string> seen;
    for (const CatalogEntry& entry : catalog_) {
        if (!fileIndex_.count(entry.url) || !seen.insert(entry.url).second)
            return false;
    }
    return true;
}

bool GroupFactory::writeCaches()
{
    if (catalogPath_.empty() || indexPath_.empty())
        return false;
    // With the catalogue first, a stop before the index is written leaves an old stamp beside a
    // new entry, and the changed file is simply read again. The other order would pair a new stamp
    // with an old entry, which updateFromFiles would take as current.
    if (!CatalogSerializer::save(catalog_, catalogPath_))
        return false;
    SafeFileWriter writer(indexPath_);
    std::string error;
    if (writer.open(error)) {
        for (const auto& [path, stamp] : fileIndex_)
            writer.stream() << path << ',' << stamp.first << ',' << stamp.second << '\n';
        if (writer.commit(false, error))
            return true;
    }
    Log::error("Unable to write %s: %s", indexPath_.c_str(), error.c_str());
    return false;
}

void GroupFactory::fullRebuild()
{
    cleared_ = false;
    const std::set<std::string> files = listFiles();
    fileIndex_.clear();
    // Stamps are taken before the files are read, so a file whose size or time changes in between
    // differs from its stamp at the next scan and is read again.
    for (const std::string& path : files) {
        Stamp stamp;
        if (stampOf(path, stamp))
            fileIndex_[path] = stamp;
    }
    catalog_ = CatalogSerializer::buildFromFiles(files, true, true);
    rebuildEntries();
    writeCaches();
}

void GroupFactory::reloadPath()
{
    fullRebuild();
}

// Brings catalog_ and fileIndex_ in line with the disk but leaves offered_ as it was; callers run
// rebuildEntries afterwards. With a and b in the index, and b changed and c new on disk, gone
// becomes {a, b} and toBuild {b, c}: a changed file is in both, so its former entry goes before
// the new one is appended.
void GroupFactory::updateFromFiles()
{
    cleared_ = false;
    std::set<std::string> toBuild;
    std::set<std::string> gone;
    std::set<std::string> seen;
    for (const std::string& path : listFiles()) {
        auto it = fileIndex_.find(path);
        if (it == fileIndex_.end()) {
            toBuild.insert(path);
            continue;
        }
        // Marked before the stamp is taken, so a listed file whose stat fails keeps its entry
        // instead of counting as gone.
        seen.insert(path);
        Stamp stamp;
        if (stampOf(path, stamp) && stamp != it->second) {
            gone.insert(path);
            toBuild.insert(path);
        }
    }
    for (const auto& [path, stamp] : fileIndex_)
        if (!seen.count(path))
            gone.insert(path);
    if (gone.empty() && toBuild.empty())
        return;
    for (const std::string& path : gone) {
        auto entry = std::find_if(catalog_.begin(), catalog_.end(), [&](const CatalogEntry& e) { return e.url == path; });
        if (entry != catalog_.end())
            catalog_.erase(entry);
        fileIndex_.erase(path);
    }
    if (!toBuild.empty()) {
        const bool shown = ProgressListener::shown() != nullptr;
        // Only files that gave an entry are indexed here; another new file stays unknown and is
        // tried again at the next scan.
        for (CatalogEntry& entry : CatalogSerializer::buildFromFiles(toBuild, shown, shown)) {
            Stamp stamp;
            if (stampOf(entry.url, stamp))
                fileIndex_[entry.url] = stamp;
            catalog_.push_back(std::move(entry));
        }
    }
    writeCaches();
}

bool GroupFactory::rescan()
{
    updateFromFiles();
    rebuildEntries();
    return true;
}

// An entry named "Bass" with neither type nor display path becomes type "group.unknown.Bass" under
// "Groups", a tab, "Bass". A display path spells its tabs as a backslash and a "t", which become
// real tabs here.
FactoryEntry GroupFactory::entryOf(const CatalogEntry& entry)
{
    const std::string typeId = entry.type.empty() ? "group.unknown." + entry.name : entry.type;
    std::string palette;
    if (entry.displayPath.empty())
        palette = "Groups\t" + entry.name;
    else
        PStringReplacer(entry.displayPath, palette, "\\t", "\t");
    return FactoryEntry(typeId, entry.name, palette, std::string(), FactoryEntry::kGroupFile);
}

void GroupFactory::rebuildEntries()
{
    offered_.clear();
    for (const CatalogEntry& entry : catalog_) {
        // When two catalogue entries give an equal key, the later one's path wins.
        auto [it, added] = offered_.emplace(entryOf(entry), entry.url);
        if (!added)
            it->second = entry.url;
    }
}

void GroupFactory::list(std::vector<FactoryEntry>& out)
{
    Log::info("GroupFactory size: %zu", offered_.size());
    for (const auto& [entry, path] : offered_)
        out.push_back(entry);
}

Nodlet* GroupFactory::create(NodletContext* context, const std::string& typeId)
{
    // A new type starts at 0 and the value before the increment is used, so a group called "Bass"
    // becomes "Bass_0", then "Bass_1".
    const uint32_t n = instanceCounts_[typeId]++;
    auto offer = std::find_if(offered_.begin(), offered_.end(),
                              [&](const auto& o) { return o.first.getTypeId() == typeId; });
    if (offer == offered_.end() || !wrap_FileExists(offer->second))
        return nullptr;
    std::vector<Nodlet*> windows;
    XMLSerializer serializer;
    std::unique_ptr<NodletGroup> group = serializer.load(offer->second, context, &windows);
    if (!group)
        return nullptr;
    for (Nodlet* module : windows) {
        if (Parameter* open = module->getParameter(Nodlet::ParamOpenUI)) {
            module->setParameterBool(open, true);
            module->fireParameterUpdate(open, true);
        }
    }
    group->setTypeId(typeId);
    group->finishLoad();
    group->setTypeName(offer->first.getDisplayName());
    std::string name = group->getName() + "_" + std::to_string(n);
    if (name.size() > 126)
        name.resize(126);
    group->requestRename(name);
    return group.release();
}

void GroupFactory::addGroupFile(const std::string& path, CatalogEntry& out)
{
    cleared_ = false;
    const std::vector<CatalogEntry> built = CatalogSerializer::buildFromFiles({path}, false, false);
    if (built.empty())
        return;
    const CatalogEntry& entry = built.front();
    const FactoryEntry offer = entryOf(entry);
    // A new version may sit under another palette path: its former entry is
    // withdrawn, or the palette would keep an item for it beside the new one.
    std::vector<FactoryEntry> moved;
    // Must run before rebuildEntries, which replaces offered_; the copies in moved survive that.
    // Two entries count as different when either sorts before the other, the map's own test.
    for (const auto& [former, formerPath] : offered_)
        if (former.getTypeId() == offer.getTypeId() && (former < offer || offer < former))
            moved.push_back(former);
    std::erase_if(catalog_, [&](const CatalogEntry& e) { return e.type == entry.type; });
    catalog_.push_back(entry);
    out = entry;
    Stamp stamp;
    if (stampOf(path, stamp))
        fileIndex_[path] = stamp;
    writeCaches();
    rebuildEntries();
    if (Factory* registry = Factory::existing()) {
        for (const FactoryEntry& former : moved)
            registry->removeEntry(former);
        registry->addEntry(this, offer);
    }
}

void GroupFactory::removeGroupFile(const std::string& path)
{
    auto offer = std::find_if(offered_.begin(), offered_.end(), [&](const auto& o) { return o.second == path; });
    if (offer != offered_.end()) {
        // A copy, because erasing from offered_ destroys the key that the registry and catalogue
        // steps below still need.
        const FactoryEntry entry = offer->first;
        offered_.erase(offer);
        if (Factory* registry = Factory::existing())
            registry->removeEntry(entry);
        auto it = std::find_if(catalog_.begin(), catalog_.end(),
                               [&](const CatalogEntry& e) { return e.type == entry.getTypeId(); });
        if (it != catalog_.end())
            catalog_.erase(it);
    }
    fileIndex_.erase(path);
    writeCaches();
}

bool GroupFactory::deleteGroupFile(const std::string& path, std::string& error)
{
    // The path must equal a catalogue entry's url exactly; otherwise std::remove is not reached.
    // If the deletion fails, the library keeps its entry.
    const bool known =
        std::any_of(catalog_.begin(), catalog_.end(), [&](const CatalogEntry& e) { return e.url == path; });
    if (!known || std::remove(path.c_str()) != 0) {
        error = "Unable to delete file: " + path;
        return false;
    }
    removeGroupFile(path);
    return true;
}

// The caches are written while the maps are still full. cleared_ then stops a second call, such as
// the destructor's, from overwriting them with empty ones; fullRebuild, updateFromFiles and
// addGroupFile lower the flag again.
void GroupFactory::clear()
{
    instanceCounts_.clear();
    offered_.clear();
    if (!cleared_)
        writeCaches();
    cleared_ = true;
    fileIndex_.clear();
    catalog_.clear();
}

} // namespace tarvik
