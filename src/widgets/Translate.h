#pragma once
#include <wx/intl.h>

#include <string>

namespace tarvik {

// A user-visible text in the user's language (the catalogue's translation
// when there is one), as UTF-8.
inline std::string tr(const char* text)
{
    return wxGetTranslation(text).utf8_string();
}

} // namespace tarvik
