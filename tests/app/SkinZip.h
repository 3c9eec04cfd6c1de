#pragma once
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {

// Entries ending in "/" are folders; the others files with the given text.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip archive at path; entry names are stored as given (".."
// included).
inline void writeZip(const std::string& path, const ZipEntries& entries)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream out(file);
    for (const auto& [entry, text] : entries) {
        if (!entry.empty() && entry.back() == '/') {
            out.PutNextDirEntry(wxString::FromUTF8(entry));
            continue;
        }
        auto* zipEntry = new wxZipEntry(wxString::FromUTF8(entry));
        zipEntry->SetName(wxString::FromUTF8(entry), wxPATH_UNIX);
        out.PutNextEntry(zipEntry);
        out.Write(text.data(), text.size());
    }
    out.Close();
    file.Close();
}

} // namespace tarvik::test
