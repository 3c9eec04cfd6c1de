/*
 * Looks up and decodes images from the resources folder, and adjusts the background, sizes and
 * layout of existing windows. The decoder tells a missing image by the path lookup leaving its
 * string empty. Two of the helpers walk the window tree recursively, and the placement helper is
 * plain arithmetic.
 */
#include "widgets/WindowHelpers.h"

#include "widgets/ResourceFolders.h"
#include "util/Log.h"
#include "widgets/skin/Skin.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/window.h>

#include <filesystem>

#include <algorithm>

namespace tarvik {

wxBitmap imagesFolderBitmap(const std::string& name)
{
    std::string path;
    getImagePath(name, path);
    if (!path.empty() && std::filesystem::is_regular_file(path)) {
        wxFileInputStream in(wxString::FromUTF8(path));
        wxBufferedInputStream buffered(in, 1024);
        wxImage image;
        if (in.IsOk() && image.LoadFile(buffered, wxBITMAP_TYPE_GIF))
            return wxBitmap(image);
    }
    Log::error("loading through stream failed! for: %s", path.c_str());
    return wxBitmap(20, 20);
}

void getImagePath(const std::string& name, std::string& path)
{
    // A name must be one plain path component, so the lookup cannot leave the images folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return;
    const std::string candidate = ResourceFolders::resourcesFolder() + "/images/" + name;
    // With an error code, a failing file query counts as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec))
        path = candidate;
}

void applySkinBackground(wxWindow* window)
{
    Skin* skin = Skin::instance();
    if (!skin || !window)
        return;
    if (skin->colour(Skin::kWindowBackground) != skin->fallbackColour())
        window->SetBackgroundColour(skin->getColour(Skin::kWindowBackground));
}

void forgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetBestSizes(child);
}

void layOutAgain(wxWindow* window)
{
    if (window->GetSizer())
        window->Layout();
    // Children come after their parent, whose layout may change their sizes. Top-level children
    // are skipped with everything inside them.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            layOutAgain(child);
}

int centredTop(int top, int height, int areaTop, int areaHeight)
{
    if (areaHeight <= 0)
        return std::max(top, kMinCentredTop);
    // On an area from 0 with height 720, a window 700 high gets lowest 20, so top 5 becomes 20. At
    // height 800 lowest is -80 and the area's top, 0, wins over a negative top.
    const int lowest = std::min(kMinCentredTop, areaTop + areaHeight - height);
    return std::max({top, lowest, areaTop});
}

} // namespace tarvik
