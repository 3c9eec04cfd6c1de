/*
 * Finds, checks and unpacks a skin held in a zip archive. Both check and install start with
 * enterSkinFolder, which leaves the wxFileSystem positioned in the skin's folder; the searches
 * that follow are relative to that position. check settles the skin's name without writing
 * anything, and install copies the files one by one into a folder the caller has chosen. Names
 * from the archive pass through isSafeName before they become part of a path on disk.
 */
#include "app/preferences/SkinArchive.h"

#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/stream.h>

#include <cstdio>
#include <memory>

namespace tarvik {

namespace {

// The entry's own name: the location's inner path (after "#zip:") up to
// its last "/". Root entries come as "...#zip:name" or "...#zip:/name".
std::string afterLastSlash(const wxString& location)
{
    std::string text = location.utf8_string();
    // The archive path goes first: for "/tmp/a.zip#zip:knob", the last slash of the whole text
    // would give "a.zip#zip:knob" instead of "knob". With "#zip:Dark/knob.png" the cut leaves
    // "Dark/knob.png" and then "knob.png".
    const size_t inner = text.rfind("#zip:");
    if (inner != std::string::npos)
        text.erase(0, inner + 5);
    const size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Moves the file system to the skin's folder of the archive: its first root
// folder, or the root. Gives the folder's name ("" for the root).
std::string enterSkinFolder(wxFileSystem& fs, const std::string& archivePath)
{
    const wxString root = "file:" + wxString::FromUTF8(archivePath) + "#zip:";
    fs.ChangePathTo(root, true);
    const wxString folder = fs.FindFirst("*", wxDIR);
    if (folder.empty())
        return {};
    const std::string name = afterLastSlash(folder);
    // The name is not yet checked here; both callers test it with isSafeName before they use it.
    fs.ChangePathTo(root + wxString::FromUTF8(name) + "/", true);
    return name;
}

bool hasSkinFile(wxFileSystem& fs)
{
    return !fs.FindFirst("skin", wxFILE).empty() || !fs.FindFirst("SKIN", wxFILE).empty();
}

bool copyEntry(wxFSFile& entry, const std::string& path)
{
    wxInputStream* in = entry.GetStream();
    if (!in)
        return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    char buffer[65536];
    bool ok = true;
    while (ok && !in->Eof()) {
        in->Read(buffer, sizeof buffer);
        // A read may deliver less than a full buffer, so the count comes from LastRead. Zero bytes
        // end the loop even if the stream does not report its end.
        const size_t got = in->LastRead();
        if (got == 0)
            break;
        ok = std::fwrite(buffer, 1, got, out) == got;
    }
    // Reaching the end is a normal finish; other stream errors fail the copy, and an earlier write
    // failure is kept.
    ok = in->GetLastError() == wxSTREAM_NO_ERROR || in->GetLastError() == wxSTREAM_EOF ? ok : false;
    // fclose stands first so the file is closed even after a failure; its result counts because
    // buffered data may be written only now.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

} // namespace

bool SkinArchive::isSafeName(const std::string& name)
{
    // Both kinds of slash are refused on every platform, and so is an embedded null character,
    // which would cut the name short where it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<int> SkinArchive::domainChoices(const std::array<std::string, 3>& folders)
{
    std::vector<int> choices{0};
    // Folders {"/u", "", "/n"} give {0, 2}: the results are domain indexes, not positions in the
    // list.
    for (int i = 1; i < 3; ++i)
        if (!folders[i].empty())
            choices.push_back(i);
    return choices;
}

std::string SkinArchive::archiveBaseName(const std::string& archivePath)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = archivePath.substr(archivePath.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes, so "Dark.v2.zip" becomes "Dark.v2"; a leading dot is kept, so
    // ".zip" does not become empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

SkinArchive::Status SkinArchive::check(const std::string& archivePath, std::string& name)
{
    wxFileSystem fs;
    std::string found = enterSkinFolder(fs, archivePath);
    if (found.empty())
        found = archiveBaseName(archivePath);
    else if (!isSafeName(found)) {
        Log::error("refused skin folder \"%s\" in %s", found.c_str(), archivePath.c_str());
        return Status::UnsafeName;
    }
    if (!hasSkinFile(fs))
        return Status::NoSkinFile;
    if (!isSafeName(found))
        return Status::UnsafeName;
    // The caller's name is set only on Ok; the other results leave it as it was.
    name = found;
    return Status::Ok;
}

int SkinArchive::install(const std::string& archivePath, const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    if (!wxDirExists(wxString::FromUTF8(target))) {
        if (!wxMkdir(wxString::FromUTF8(target), 0777))
            return -1;
        wrap_fixFilePermission(parent, leaf);
    }
    wxFileSystem fs;
    const std::string folder = enterSkinFolder(fs, archivePath);
    if (!folder.empty() && !isSafeName(folder))
        return 0;
    int written = 0;
    // The listing is finished before a file is opened, so opening entries cannot disturb the
    // search that FindNext continues.
    std::vector<wxString> locations;
    for (wxString location = fs.FindFirst("*", wxFILE); !location.empty(); location = fs.FindNext())
        locations.push_back(location);
    for (const wxString& location : locations) {
        std::string name = afterLastSlash(location);
        // If an archive holds both spellings, they share one target file and the one copied later
        // replaces the other.
        if (name == "SKIN")
            name = "skin";
        if (!isSafeName(name)) {
            Log::error("refused skin file \"%s\" in %s", name.c_str(), archivePath.c_str());
            continue;
        }
        std::unique_ptr<wxFSFile> entry(fs.OpenFile(location));
        if (!entry)
            continue;
        if (!copyEntry(*entry, target + "/" + name)) {
            Log::error("could not write skin file %s/%s", target.c_str(), name.c_str());
            continue;
        }
        wrap_fixFilePermission(target, name);
        ++written;
    }
    return written;
}

} // namespace tarvik
