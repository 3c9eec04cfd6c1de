#pragma once
#include <string>

namespace tarvik {

// Syncs the folder that holds path, so that a rename into it (a file
// replaced through a temporary beside it) lasts through a crash. False
// when the folder cannot be opened or synced.
bool syncFolderOf(const std::string& path);

} // namespace tarvik
