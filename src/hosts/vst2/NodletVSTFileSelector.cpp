/*
 * Answers a VST 2 plug-in's request for a file or folder dialog and later releases what the answer
 * allocated. Opening turns the plug-in's record into a chooser request, then writes the chosen
 * paths back into the same record, in the plug-in's buffer or in memory allocated here. Two
 * process-wide flags carry the ownership of that memory from the open call to the close call, so
 * each open should be followed by its close before the next open.
 */
#include "hosts/common/PluginFileChooser.h"
#include "hosts/vst2/NodletVST.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace tarvik {

using namespace vst2;

namespace {

// One dialog per process at a time (the dialogs are modal): what the open
// request allocated for the plug-in, freed by the close request.
bool hostAllocatedPath = false;
bool hostAllocatedPathList = false;

constexpr int32_t kMaxFileTypes = 256;
constexpr size_t kHostPathBytes = 70;

// The fixed-size fields of the record may be filled to the last byte with no terminator, so
// reading stops at size.
std::string bounded(const char* text, size_t size)
{
    return std::string(text, ::strnlen(text, size));
}

} // namespace

intptr_t NodletVST::openFileSelector(VstFileSelect* select)
{
    // The range test must come first: the command's number is cast straight to a chooser kind
    // below.
    if (!select || select->command < kVstFileLoad || select->command > kVstDirectorySelect)
        return 0;
    PluginFileChooser::Request request;
    request.kind = static_cast<PluginFileChooser::Kind>(select->command);
    request.title = bounded(select->title, sizeof select->title);
    if (select->command != kVstDirectorySelect) {
        // A negative count becomes 0 and a count of 300 becomes 256, so the loop never runs
        // backwards or without limit.
        const int32_t types = std::clamp(select->nbFileTypes, 0, kMaxFileTypes);
        for (int32_t i = 0; select->fileTypes && i < types; ++i) {
            const VstFileType& t = select->fileTypes[i];
            request.types.emplace_back(bounded(t.name, sizeof t.name), bounded(t.dosType, sizeof t.dosType));
        }
        if (select->initialPath) {
            std::error_code ec;
            // The folder is only a hint. One that does not exist is dropped, and the error_code
            // overload keeps a failed lookup from throwing into the plug-in's call.
            const std::string folder = bounded(select->initialPath, 4096);
            if (std::filesystem::is_directory(folder, ec))
                request.initialFolder = folder;
        }
    }
    const bool ownPath = select->returnPath == nullptr;
    if (ownPath)
        hostAllocatedPath = true;
    PluginFileChooser* chooser = PluginFileChooser::installed();
    std::vector<std::string> paths;
    if (!chooser || !chooser->choose(request, paths) || paths.empty())
        return 0;
    if (select->command == kVstMultipleFilesLoad) {
        hostAllocatedPathList = true;
        // The array and each string come from new[], to match the delete[] calls in
        // closeFileSelector(), which relies on nbReturnPath for the number of strings.
        select->returnMultiplePaths = new char*[paths.size()];
        for (size_t i = 0; i < paths.size(); ++i) {
            select->returnMultiplePaths[i] = new char[paths[i].size() + 1];
            std::memcpy(select->returnMultiplePaths[i], paths[i].c_str(), paths[i].size() + 1);
        }
        select->nbReturnPath = static_cast<int32_t>(paths.size());
        select->future[0] = 0;
        return 1;
    }
    const std::string& path = paths.front();
    size_t room = 0;
    if (ownPath) {
        // Our own buffer is made big enough for the whole path.
        room = select->future[0] == 1 ? path.size() + 1 : std::max(kHostPathBytes, path.size() + 1);
        select->returnPath = new char[room];
    } else {
        // The plug-in's buffer is written only within the size it gave; a
        // path that does not fit is not cut into another file's name.
        room = select->sizeReturnPath > 0 ? static_cast<size_t>(select->sizeReturnPath) : 0;
        // The terminator counts too: a 10-byte buffer takes a path of at most 9 characters.
        if (path.size() + 1 > room)
            return 0;
    }
    std::memcpy(select->returnPath, path.c_str(), path.size() + 1);
    select->nbReturnPath = 1;
    // The field now holds the length without the terminator, no longer the capacity that was
    // tested above.
    select->sizeReturnPath = static_cast<int32_t>(path.size());
    select->future[0] = 0;
    return 1;
}

intptr_t NodletVST::closeFileSelector(VstFileSelect* select)
{
    if (select && hostAllocatedPathList && select->returnMultiplePaths) {
        for (int32_t i = 0; i < select->nbReturnPath; ++i)
            delete[] select->returnMultiplePaths[i];
        delete[] select->returnMultiplePaths;
        // Clearing the pointer tells the plug-in that the list is gone and keeps a second close
        // from freeing it again.
        select->returnMultiplePaths = nullptr;
    } else if (select && hostAllocatedPath && select->returnPath) {
        delete[] select->returnPath;
        select->returnPath = nullptr;
    }
    hostAllocatedPath = false;
    hostAllocatedPathList = false;
    return 1;
}

} // namespace tarvik
