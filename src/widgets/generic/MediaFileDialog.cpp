/*
 * Lets the user pick media files and loads them into the pool. openMediaFileDialog gets the folder
 * setting, title and filter for the kind from the static helpers, and on OK passes the chosen
 * paths to loadAll. loadAll turns each load result into text with failureText and shows a message
 * when that text is not empty. Drops on a generic panel use failureText and toPaths too, but do
 * their own loading.
 */
#include "widgets/generic/MediaFileDialog.h"

#include "document/MediaPoolAccess.h"
#include "document/media/MediaPool.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/Settings.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include <filesystem>

namespace tarvik {

std::string MediaFileDialog::wildcard(unsigned kind)
{
    // The pool's filters name every type libsndfile reads; before they are
    // built (no pool yet) the dialog offers all files.
    const MediaPool* pool = MediaPool::existing();
    // A kind past AnyMedia gives an empty filter here, just as the default case below does.
    if (!pool || !pool->hasWildcards())
        return kind <= AnyMedia ? std::string("All Files|*.*") : std::string();
    std::string out;
    switch (kind) {
    case Audio:
        pool->getAudioWildcard(out, true);
        break;
    case MIDI:
        pool->getMIDIWildcard(out, true);
        break;
    case PVOC:
        pool->getPVOCWildcard(out, true);
        break;
    case AnyMedia:
        pool->getMediaWildcard(out);
        break;
    default:
        break;
    }
    return out;
}

std::string MediaFileDialog::message(unsigned kind)
{
    switch (kind) {
    case Audio:
        return _("Open an audio file").utf8_string();
    case MIDI:
        return _("Open a MIDI file").utf8_string();
    case PVOC:
        return _("Open a PVOC file").utf8_string();
    case AnyMedia:
        return _("Choose media file(s)").utf8_string();
    default:
        return std::string();
    }
}

const char* MediaFileDialog::folderSetting(unsigned kind)
{
    switch (kind) {
    case MIDI:
        return "Application.midiDir";
    case PVOC:
        return "Application.pvocDir";
    case AnyMedia:
        return "Application.mediaDir";
    default:
        // Audio shares this branch with unknown kinds, so the result is never null and can be used
        // as a settings key unchecked.
        return "Application.audioDir";
    }
}

std::string MediaFileDialog::failureText(int result, const std::string& path)
{
    // A result above 2 that the switch does not list still gives a text, " : " and the path, so it
    // is reported as well.
    if (result <= 2)
        return std::string();
    wxString reason;
    switch (result) {
    case MediaPoolAccess::NotFound:
        reason = _("File not found");
        break;
    case MediaPoolAccess::Failed:
        reason = _("This is not an audio file");
        break;
    case MediaPoolAccess::FailedFormat:
        reason = _("Load failed");
        break;
    default:
        break;
    }
    return reason.utf8_string() + " : " + path;
}

void MediaFileDialog::loadAll(const std::vector<std::string>& paths)
{
    MediaPoolAccess* pool = MediaPoolAccess::installed();
    if (!pool)
        return;
    for (const std::string& path : paths) {
        const std::string text = failureText(pool->loadFile(path), path);
        if (!text.empty())
            UserMessenger::message(text, UserMessenger::Error);
    }
}

std::vector<std::string> MediaFileDialog::toPaths(const wxArrayString& names)
{
    std::vector<std::string> paths;
    for (const wxString& name : names)
        paths.push_back(name.utf8_string());
    return paths;
}

void openMediaFileDialog(wxWindow* parent, unsigned kind)
{
    const char* setting = MediaFileDialog::folderSetting(kind);
    std::string folder;
    readConfigStringValue(setting, folder);
    std::error_code error;
    // A remembered folder that no longer exists is dropped. The overload with an error code does
    // not throw, and a failed query counts as no directory.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        folder.clear();
    wxFileDialog dialog(parent, wxString::FromUTF8(MediaFileDialog::message(kind)), wxString::FromUTF8(folder),
                        wxString(), wxString::FromUTF8(MediaFileDialog::wildcard(kind)),
                        wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Stored before loading, so the folder is remembered even when every file fails; a cancelled
    // dialog leaves it as it was.
    writeConfigStringValue(setting, dialog.GetDirectory().utf8_string());
    wxArrayString chosen;
    // With wxFD_MULTIPLE the choice has to be read with GetPaths, as GetPath is for single
    // selection.
    dialog.GetPaths(chosen);
    std::vector<std::string> paths;
    for (const wxString& path : chosen) {
        const wxCharBuffer bytes = path.mb_str(wxConvLibc);
        // A std::string must not be built from a null pointer, so a null buffer becomes an empty
        // path.
        paths.emplace_back(bytes.data() ? bytes.data() : "");
    }
    MediaFileDialog::loadAll(paths);
}

} // namespace tarvik
