#pragma once
#include <string>

namespace tarvik {

class GroupAccess;

// A rectangle on the screen, stored with a saved patch.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the patch instance needs of its document (the patch file, its root
// group and its undo history). The document layer implements it; the
// instance owns it and makes it through InstanceServices.
//
// Threads: GUI thread.
class PatchDocument {
public:
    virtual ~PatchDocument() = default;

    // The root group; null while the document holds no patch.
    virtual GroupAccess* getRootGroup() = 0;
    // The document's file name (the untitled name before a first save).
    virtual std::string getPath() = 0;
    // Loads the file into a new root group, with the instance's loading
    // counter at 1 meanwhile; name, when given, becomes the document's path
    // instead of path. False on failure.
    virtual bool openDocument(const std::string& path, const std::string* name) = 0;
    // Writes the patch (rect, when given, as the root group's geometry).
    // rememberPath makes path the document's path on success; clearModified
    // clears the instance's modified flag.
    virtual bool saveDocument(const std::string& path, const ScreenRect* rect, bool rememberPath,
                              bool clearModified) = 0;
    // The default patch ("DefaultLayout" setting, else the application's
    // "default.nodlet").
    virtual std::string getDefaultLayoutPath(bool mustExist) = 0;
};

} // namespace tarvik
