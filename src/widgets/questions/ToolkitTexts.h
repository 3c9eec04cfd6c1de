#pragma once
#include <wx/string.h>

#include <string>

namespace tarvik {

// Texts and paths between the core (bytes) and the toolkit's dialogs. A text
// that is no UTF-8 is taken byte for byte as Latin-1; paths go through the
// file-name encoding both ways (an empty result when a path cannot be
// converted).
wxString toolkitText(const std::string& text);
wxString toolkitPath(const std::string& path);
std::string systemPath(const wxString& path);

} // namespace tarvik
