#pragma once
#include "document/catalog/CatalogEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What the group manager window shows of a remote catalogue, without the
// window: the fetched catalogue, its groups that are missing locally or
// newer than the local copy, and the remote list's rows. A missing entry's
// row carries its index; an upgradable entry's row carries 10000 plus its
// index (or the number of missing entries plus its index when there are
// more than 10000 of those), so every row number names one entry.
//
// Threads: GUI thread.
class CatalogLists {
public:
    static constexpr uint32_t kUpgradableBase = 10000;

    struct Row {
        std::string name;
        std::string version;
        uint32_t number = 0;
        bool operator==(const Row&) const = default;
    };

    // The catalogue address: the setting "Catalog.URL", or when it is empty
    // the maker's "/catalog/0.9766/catalog.xml".
    static std::string catalogURL();
    static std::string defaultURL();
    // The folder of an address with "/" after it: the base of relative
    // group addresses.
    static std::string baseOf(const std::string& address);

    // A fetched catalogue's text: keeps its entries (and the address's
    // folder) and compares them with the local library. False when the text
    // is not a catalogue (the lists are empty then).
    bool takeRemote(const std::string& address, const std::string& text, const std::vector<CatalogEntry>& local);
    // Compares the kept remote catalogue with the local library again (after
    // a download or a removal).
    void refresh(const std::vector<CatalogEntry>& local);
    // True when the remote catalogue offers nothing new ("Everything is up
    // to date").
    bool upToDate() const { return missing_.empty() && upgradable_.empty(); }
    // What the window tells after a fetch: "Everything is up to date" when
    // nothing is offered, else "".
    std::string upToDateMessage() const { return upToDate() ? "Everything is up to date" : ""; }

    // The remote list from the top: the upgradable entries, then the missing
    // ones, each in catalogue order.
    std::vector<Row> remoteRows() const;
    // The entry a row number names, or null.
    const CatalogEntry* entryForRow(uint32_t number) const;
    bool isUpgradable(uint32_t number) const { return number >= upgradableBase(); }
    uint32_t upgradableBase() const;

    const std::vector<CatalogEntry>& remote() const { return remote_; }
    const std::vector<CatalogEntry>& missing() const { return missing_; }
    const std::vector<CatalogEntry>& upgradable() const { return upgradable_; }
    const std::string& baseURL() const { return baseURL_; }

    // "%u.%u" of an entry's version.
    static std::string versionText(const CatalogEntry& entry);
    // The description pane's text of an entry.
    static std::string description(const CatalogEntry& entry);

private:
    std::vector<CatalogEntry> remote_;
    std::vector<CatalogEntry> missing_;
    std::vector<CatalogEntry> upgradable_;
    std::string baseURL_;
};

} // namespace tarvik
