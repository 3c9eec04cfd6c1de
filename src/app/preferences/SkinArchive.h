#pragma once
#include <array>
#include <string>
#include <vector>

namespace tarvik {

// A skin packed in a zip archive, read through the toolkit's archive file
// system ("file:" + path + "#zip:"; the handler is registered at start-up).
// Either the archive's first root folder is the skin (named after the
// folder) or, with no root folder, the root itself is (named after the
// archive without its extension); the skin's folder must hold a file named
// "skin" or "SKIN". Only the files directly in the skin's folder are
// installed, "SKIN" as "skin". Names taken from an archive that are empty,
// "." or ".." or hold a path separator are refused, so nothing is written
// outside the skin's own folder.
//
// GUI thread (the toolkit's file system is not shared between threads).
class SkinArchive {
public:
    enum class Status { Ok, NoSkinFile, UnsafeName };

    // Looks for the skin; Ok with its name.
    static Status check(const std::string& archivePath, std::string& name);
    // Writes the skin's files into target, which is made (one level, with
    // the permissions and owners of its parent) when missing; files already
    // there that the archive lacks stay. Returns the number of files written,
    // -1 when the target folder cannot be made.
    static int install(const std::string& archivePath, const std::string& target);

    // Whether a name read from an archive may become a file or folder name.
    static bool isSafeName(const std::string& name);
    // The domain index of each "Install for" choice: 0 (the user's) always,
    // then 1 and 2 for the local and network folders that are known.
    static std::vector<int> domainChoices(const std::array<std::string, 3>& folders);
    // The archive's file name without folder and extension.
    static std::string archiveBaseName(const std::string& archivePath);
};

} // namespace tarvik
