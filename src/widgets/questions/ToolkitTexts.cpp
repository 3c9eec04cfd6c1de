/*
 * Converts between byte strings and wxString, with a second reading where the first yields
 * nothing.
 */
#include "widgets/questions/ToolkitTexts.h"

namespace tarvik {

wxString toolkitText(const std::string& text)
{
    wxString out = wxString::FromUTF8(text.c_str(), text.size());
    // FromUTF8 answers an empty string for invalid UTF-8, so an empty result from a non-empty text
    // means the conversion failed.
    if (out.empty() && !text.empty())
        out = wxString::From8BitData(text.c_str(), text.size());
    return out;
}

wxString toolkitPath(const std::string& path)
{
    if (path.empty())
        return wxEmptyString;
    wxString out(path.c_str(), *wxConvFileName);
    return out.empty() ? toolkitText(path) : out;
}

std::string systemPath(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

} // namespace tarvik
