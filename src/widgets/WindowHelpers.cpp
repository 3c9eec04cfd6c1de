#include "widgets/WindowHelpers.h"

#include "widgets/ResourceFolders.h"
#include "widgets/skin/Skin.h"

#include <wx/window.h>

#include <filesystem>

namespace tarvik {

void getImagePath(const std::string& name, std::string& path)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return;
    const std::string candidate = ResourceFolders::resourcesFolder() + "/images/" + name;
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

} // namespace tarvik
