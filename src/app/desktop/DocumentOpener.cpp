/*
 * Decides whether a file is opened now, kept for later or loaded as media. State lives with the
 * caller: pending holds the one waiting patch, and a newer patch replaces it.
 */
#include "app/desktop/DocumentOpener.h"

#include "platform/folders/Folders.h"

namespace tarvik {

namespace {

void openNow(const std::string& path, DocumentOpener::Target& target, std::string& pending)
{
    // Cleared before the question, so a patch the user declines is not offered again by
    // openPending.
    pending.clear();
    if (target.askSaveChanges())
        target.openPatch(path);
}

} // namespace

bool DocumentOpener::isPatch(const std::string& path)
{
    std::string extension;
    wrap_FilenameExtension(path, extension);
    return extension == "nodlet";
}

void DocumentOpener::open(const std::string& path, Target& target, bool& startupDone, std::string& pending)
{
    const bool patch = isPatch(path);
    if (patch)
        pending = path;
    // Without an instance or window the patch stays in pending and startupDone goes back to false.
    if (startupDone && patch) {
        if (target.hasInstance() && target.hasMainWindow())
            openNow(path, target, pending);
        else
            startupDone = false;
        return;
    }
    if (!target.hasInstance())
        return;
    if (!patch) {
        target.loadMedia(path);
        return;
    }
    if (target.hasMainWindow())
        openNow(path, target, pending);
}

void DocumentOpener::openPending(Target& target, std::string& pending)
{
    if (pending.empty() || !target.hasInstance() || !target.hasMainWindow())
        return;
    // A copy is needed: openNow clears pending, which would empty a path that refers to it.
    const std::string path = pending;
    openNow(path, target, pending);
}

} // namespace tarvik
