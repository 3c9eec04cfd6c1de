#pragma once
#include "document/catalog/CatalogEntry.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// The catalogue format (root element of any name, one CatalogEntry element
// per group): reading a local file or a remote address, building entries
// from group files, comparing a remote catalogue with the local one, and
// writing a catalogue file. Texts go through byte for byte in both
// directions; only "&", "<", ">" and the double quote are escaped.
//
// Threads: any thread except a real-time one (the remote form blocks while
// it downloads); static, no shared state.
class CatalogSerializer {
public:
    // The program version the catalogue address and the user agent name.
    static constexpr uint32_t kProgramVersionMajor = 0;
    static constexpr uint32_t kProgramVersionMinor = 9766;

    // Appends the entries of the catalogue at source: a file path, or with
    // remote an address fetched by HttpTransfer. Throws CatalogException
    // when a remote transfer fails; a file that cannot be read, an empty
    // answer or a text that is not well-formed XML append nothing.
    static void load(const std::string& source, std::vector<CatalogEntry>& catalogue, bool remote);
    // Appends the entries of a catalogue text (what load parses); false
    // when the text is not well-formed XML.
    static bool loadText(std::string_view text, std::vector<CatalogEntry>& catalogue);
    // Appends the entries of a local catalogue file; false, with the
    // reason, when it cannot be read or is not well-formed.
    static bool loadFile(const std::string& path, std::vector<CatalogEntry>& catalogue, std::string& error);

    // One entry per group file of the set, in set order; files that do not
    // load or hold no BoardLayout/NodletGroup pair are skipped. showProgress
    // shows "Updating groups cache" (ProgressListener::shown) and then "%d
    // groups found": to the user with announce, else in the log.
    static std::vector<CatalogEntry> buildFromFiles(const std::set<std::string>& files, bool showProgress,
                                                    bool announce);

    // Appends copies of the remote entries: to missing when no local entry
    // has their type, to upgradable when it has an older version.
    template <class Iterator>
    static void compare(const std::vector<CatalogEntry>& local, Iterator remoteFirst, Iterator remoteLast,
                        std::vector<CatalogEntry>& upgradable, std::vector<CatalogEntry>& missing)
    {
        for (; remoteFirst != remoteLast; ++remoteFirst)
            classify(local, *remoteFirst, upgradable, missing);
    }

    // Writes the catalogue to path safely (SafeFileWriter): the former file
    // stays unless the new one was written whole. False with an error line
    // when it could not be written.
    static bool save(const std::vector<CatalogEntry>& catalogue, const std::string& path);
    // The document text that save writes.
    static std::string text(const std::vector<CatalogEntry>& catalogue);

    // A "major.minor" version: each part's leading decimal digits (saturating
    // at the largest value); without a point, the fallback.
    static void splitVersion(const char* text, uint32_t fallbackMajor, uint32_t fallbackMinor, uint32_t& major,
                             uint32_t& minor);

private:
    static void classify(const std::vector<CatalogEntry>& local, const CatalogEntry& remote,
                         std::vector<CatalogEntry>& upgradable, std::vector<CatalogEntry>& missing);
};

} // namespace tarvik
