#pragma once
#include "document/catalog/CatalogEntry.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"
#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The group library: every group file (".ngrp") under the group folders is
// offered as a module type, and creating that type loads the file as a new
// group module. It keeps two caches in the first application folder, the
// catalogue of its group files "groups.cache" and their index
// "groupsfilelist.cache" (lines "path,size,mtime"), so that a start reads
// only new or changed files. The two are always written together, each
// safely, the catalogue first; a library whose catalogue names a file its
// index lacks (a stop between the two writes) is rebuilt from the files.
//
// Threads: GUI thread only; no lock.
class GroupFactory : public NodletFactory, public Singleton<GroupFactory> {
    friend class Singleton<GroupFactory>;

public:
    // Where the library looks: the base folder ("Application.baseDir") and
    // the application folders, user first. Set before the first instance()
    // (tests); unset, the standard folders are used.
    struct Folders {
        std::string baseDir;
        std::vector<std::string> applicationFolders;
    };
    static void setFolders(Folders folders);
    static void useStandardFolders();
    // The library as the registry takes it at start-up; the registry resets
    // the singleton at exit (which writes the catalogue).
    static FactorySource source();

    void list(std::vector<FactoryEntry>& out) override;
    // A new group of an offered type, loaded from its file and named after
    // its loaded name with "_<n>" (n counts the creations of the type since
    // start, from 0); null for a type not offered, a missing file or a file
    // that does not load.
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    // Reads every group file again and writes both caches.
    void reloadPath() override;
    // Writes both caches, then forgets everything.
    void clear() override;
    // Reads new and changed group files, drops gone ones.
    bool rescan() override;

    // A group file was added (downloaded): reads it, replaces the entries
    // of its type, writes both caches and offers the type. out receives the
    // entry; nothing happens for a file that holds no group.
    void addGroupFile(const std::string& path, CatalogEntry& out);
    // A group file was deleted: its type is withdrawn and both caches
    // written.
    void removeGroupFile(const std::string& path);
    // The group manager's Remove: deletes a library group's file and then
    // forgets it (removeGroupFile); false, with "Unable to delete file: " and
    // the path in error, when the file is not one of the library's or cannot
    // be deleted.
    bool deleteGroupFile(const std::string& path, std::string& error);

    const std::vector<CatalogEntry>& getCatalog() const { return catalog_; }
    const std::vector<std::string>& getGroupFolders() const { return groupFolders_; }
    // The folder downloaded groups go to: "groups" in the first application
    // folder ("" when there is none).
    std::string getDownloadFolder() const;
    const std::string& getCatalogPath() const { return catalogPath_; }
    const std::string& getIndexPath() const { return indexPath_; }

    // The palette entry of a catalogue entry.
    static FactoryEntry entryOf(const CatalogEntry& entry);

private:
    GroupFactory();
    ~GroupFactory() override;

    using Stamp = std::pair<std::string, std::string>;
    static bool stampOf(const std::string& path, Stamp& stamp);
    std::set<std::string> listFiles() const;
    void fullRebuild();
    void updateFromFiles();
    void rebuildEntries();
    void readFileIndex();
    bool cachesAgree() const;
    // Both caches, catalogue first; false when either could not be written.
    bool writeCaches();

    std::vector<CatalogEntry> catalog_;
    std::map<std::string, uint32_t> instanceCounts_;
    std::vector<std::string> groupFolders_;
    std::map<FactoryEntry, std::string> offered_;
    std::map<std::string, Stamp> fileIndex_;
    std::string applicationFolder_;
    std::string catalogPath_;
    std::string indexPath_;
    // Set by clear: a cleared library writes no caches (they would be empty).
    bool cleared_ = false;
};

} // namespace tarvik
