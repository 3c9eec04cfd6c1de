/*
 * Measures the best size of a choice once per key and keeps it in two maps that last until the
 * program ends.
 */
#include "widgets/controls/CachedChoice.h"

#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(CachedChoice, Choice);

namespace {

// The process-wide best sizes by key; entries are never changed once written.
std::map<std::string, int>& widths()
{
    static std::map<std::string, int> map;
    return map;
}

std::map<std::string, int>& heights()
{
    static std::map<std::string, int> map;
    return map;
}

} // namespace

CachedChoice::CachedChoice() = default;

CachedChoice::CachedChoice(wxWindow* parent, wxWindowID id, const std::string& key, const wxSize& size)
    : Choice(parent, id, size)
    , cacheKey(key)
{
}

wxSize CachedChoice::DoGetBestSize() const
{
    // Both maps are filled together below, so a width found means the height is there too. The
    // first control measured under a key decides: a later one with longer items still gets that
    // size.
    if (auto it = widths().find(cacheKey); it != widths().end())
        return wxSize(it->second, heights()[cacheKey]);
    const wxSize best = Choice::DoGetBestSize();
    widths()[cacheKey] = best.x;
    heights()[cacheKey] = best.y;
    return best;
}
