#include "document/catalog/CatalogLists.h"

#include "document/catalog/CatalogSerializer.h"
#include "platform/preferences/Settings.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
constexpr const char* kCatalogHost = "https://www.tarvik.com";
}

std::string CatalogLists::defaultURL()
{
    char path[128];
    std::snprintf(path, sizeof path, "/catalog/%d.%d/catalog.xml", int(CatalogSerializer::kProgramVersionMajor),
                  int(CatalogSerializer::kProgramVersionMinor));
    return std::string(kCatalogHost) + path;
}

std::string CatalogLists::catalogURL()
{
    std::string url;
    readConfigStringValue("Catalog.URL", url);
    return url.empty() ? defaultURL() : url;
}

std::string CatalogLists::baseOf(const std::string& address)
{
    const size_t slash = address.rfind('/');
    return (slash == std::string::npos ? address : address.substr(0, slash)) + "/";
}

bool CatalogLists::takeRemote(const std::string& address, const std::string& text,
                              const std::vector<CatalogEntry>& local)
{
    baseURL_ = baseOf(address);
    remote_.clear();
    const bool parsed = !text.empty() && CatalogSerializer::loadText(text, remote_);
    refresh(local);
    return parsed;
}

void CatalogLists::refresh(const std::vector<CatalogEntry>& local)
{
    missing_.clear();
    upgradable_.clear();
    CatalogSerializer::compare(local, remote_.begin(), remote_.end(), upgradable_, missing_);
}

uint32_t CatalogLists::upgradableBase() const
{
    return std::max<uint32_t>(kUpgradableBase, uint32_t(missing_.size()));
}

std::string CatalogLists::versionText(const CatalogEntry& entry)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u", entry.versionMajor, entry.versionMinor);
    return text;
}

std::string CatalogLists::description(const CatalogEntry& entry)
{
    return entry.name + "\nBy " + entry.author + " <" + entry.email + ">\n\n" + entry.description;
}

std::vector<CatalogLists::Row> CatalogLists::remoteRows() const
{
    std::vector<Row> rows;
    const uint32_t base = upgradableBase();
    for (size_t i = 0; i < upgradable_.size(); ++i)
        rows.push_back({upgradable_[i].name, versionText(upgradable_[i]), base + uint32_t(i)});
    for (size_t i = 0; i < missing_.size(); ++i)
        rows.push_back({missing_[i].name, versionText(missing_[i]), uint32_t(i)});
    return rows;
}

const CatalogEntry* CatalogLists::entryForRow(uint32_t number) const
{
    const uint32_t base = upgradableBase();
    if (number >= base) {
        const size_t index = number - base;
        return index < upgradable_.size() ? &upgradable_[index] : nullptr;
    }
    return number < missing_.size() ? &missing_[number] : nullptr;
}

} // namespace tarvik
