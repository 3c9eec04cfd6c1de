#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One group of a catalogue: the local library's entry of a group file, or a
// remote catalogue's offer of a downloadable group. A plain value; a
// catalogue is an ordered vector of entries, keyed by type.
struct CatalogEntry {
    CatalogEntry() = default;
    CatalogEntry(std::string name, std::string type, std::string description, std::string email,
                 std::string author, std::string url, std::string displayPath, uint32_t versionMajor,
                 uint32_t versionMinor, uint32_t programVersionMajor, uint32_t programVersionMinor)
        : name(std::move(name)), description(std::move(description)), email(std::move(email)), url(std::move(url)),
          author(std::move(author)), displayPath(std::move(displayPath)), type(std::move(type)),
          versionMajor(versionMajor), versionMinor(versionMinor), programVersionMajor(programVersionMajor),
          programVersionMinor(programVersionMinor)
    {
    }

    bool operator==(const CatalogEntry&) const = default;

    std::string name;
    // Remote catalogues only: the text under the author line, and the
    // author's address.
    std::string description;
    std::string email;
    // A group file's path; in a remote catalogue an "http://" or "https://"
    // address, or a path relative to the catalogue's folder.
    std::string url;
    std::string author;
    // Palette category path as the group file stores it.
    std::string displayPath;
    // The group's module type id, which identifies it in every catalogue.
    std::string type;
    uint32_t versionMajor = 1;
    uint32_t versionMinor = 0;
    uint32_t programVersionMajor = 0;
    uint32_t programVersionMinor = 9;
};

} // namespace tarvik
