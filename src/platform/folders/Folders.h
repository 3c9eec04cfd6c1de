#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace tarvik {

// Paths, folders and file names. Paths are byte texts (UTF-8 in practice);
// where a function takes a path it also takes a "file://" URL and uses the
// URL's (percent-decoded) path. None of these functions logs or throws.
// Any thread except a real-time one; only getNodletTempDir keeps state (under
// its own lock).

// True when a file or folder exists at the path (links are followed).
bool wrap_FileExists(const std::string& path);

// Gives folder/name the permission bits, owner and group of the folder (as far
// as the user may). Symbolic links are left alone, and the temporary folder
// (getNodletTempDir) never gets group or other permissions.
void wrap_fixFilePermission(const std::string& folder, const std::string& name);

// Folder kinds and domains of wrap_FindFolder.
enum : int32_t { kFolderApplicationData = 0, kFolderLibrary = 1 };
enum : int32_t { kDomainUser = 0, kDomainLocal = 1, kDomainSystem = 2, kDomainNetwork = 3 };

// Stores a standard folder's path into out without creating it; false (out
// untouched) for an unknown kind or a folder this system does not have.
//   application data: user $XDG_DATA_HOME (~/.local/share), local
//                     /usr/local/share, system /usr/share
//   library:          user ~/.local/lib, local /usr/local/lib, system /usr/lib
// The network domain has neither; any other domain value means the user.
bool wrap_FindFolder(int32_t kind, int32_t domain, std::string& out);

// Creates the folder at the URL's path (or a plain path), with the missing
// intermediate folders when asked. True when the folder was made (with
// intermediate folders also when it already existed).
bool wrap_CreateFolders(const std::string& fileUrl, bool createIntermediate);

// The file-name helpers use the last component of the path; trailing "/" do
// not form an empty component. A path that is not UTF-8 leaves out untouched.
//   wrap_FilenameExtension("/a/Song.WAV") -> "wav"; no extension -> ""
//   wrap_FilenameFilename("/a/b/Song.wav") -> "Song.wav" ("Song" stripped);
//     an empty path leaves out untouched
//   wrap_FilenamePath("/a/b/Song.wav") -> "/a/b"; a bare name leaves out untouched
void wrap_FilenameExtension(const std::string& path, std::string& out);
void wrap_FilenameFilename(const std::string& path, std::string& out, bool stripExtension);
void wrap_FilenamePath(const std::string& path, std::string& out);

// The program's private temporary folder, without a trailing "/":
// <application data>/Tarvik/Nodlet/Temp, made on demand (mode 0700, owned by
// the user; a looser mode of the user's own folder is tightened). Without an
// application-data folder: $XDG_RUNTIME_DIR/nodlet, else /tmp/nodlet-<uid>,
// made the same way. Empty when no safe folder can be had (a symbolic link,
// a folder of another user); then nothing is cached and the next call tries
// again. The application and the device library find the same folder.
std::string getNodletTempDir();
void getNodletTempDir(std::string& out);
// Forgets the cached folder (tests that change the environment).
void forgetNodletTempDir();

// Makes path a folder that only the user can enter: creates it with mode
// 0700, or accepts an existing real folder of the user and takes group and
// other permissions off it. False for a symbolic link, a non-folder or a
// folder of another user.
bool makePrivateFolder(const std::string& path);

// Adds to out the full path of every file and folder at any depth below
// folder that matches: with matchWholeName the item's name equals pattern,
// otherwise its extension does ("*.ngrp" is taken as "ngrp"). Exact and
// case-sensitive; folder links are not followed; paths of 2048 bytes or more
// are skipped.
void wrap_FileLister(const std::string& folder, const std::string& pattern,
                     std::set<std::string>& out, bool matchWholeName);

// "file://" URLs and paths. The path of a URL that is not a local file URL
// is empty.
std::string PFileURLFromPath(const std::string& path);
std::string PPathFromFileURL(const std::string& url);

} // namespace tarvik
