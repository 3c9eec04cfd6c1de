/*
 * Turns each cached record into one palette entry. The name and category follow two settings, the
 * path is made unique among those already used, and the entry goes to the add callback along with
 * the description a module is made from.
 */
#include "hosts/vst2/VSTFormat.h"

#include "platform/preferences/Settings.h"
#include "util/SettingNames.h"

#include <cstdio>

namespace tarvik {

namespace {

// snprintf returns the length it wanted, not what it wrote: with size 128 and a text of 140 the
// result is cut to 127 characters. An encoding error gives an empty string.
std::string boundedText(size_t size, const char* format, const std::string& a, const std::string& b)
{
    std::string out(size, '\0');
    const int n = std::snprintf(out.data(), size, format, a.c_str(), b.c_str());
    out.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1));
    return out;
}

} // namespace

void VSTFormat::buildMenus(PalettePaths& usedPalettePaths, const AddEntry& add)
{
    int32_t byCompany = 1, byInternalName = 1;
    readConfigIntValue(setting::VST_sortCompanyNames, byCompany);
    readConfigIntValue(setting::VST_sortInternalNames, byInternalName);

    for (const auto& [path, r] : records) {
        std::string name = byInternalName > 0 && !r.pluginName.empty() ? r.pluginName : r.bundleName;
        std::string category;
        if (byCompany > 0) {
            category = r.vendor + "\t";
        } else if (!r.subFolder.empty()) {
            // Tabs separate the palette levels, so the sub-folder "a/b" and the name "Pad" become
            // "VST", "a", "b", "Pad".
            category = r.subFolder;
            for (char& c : category)
                if (c == '/')
                    c = '\t';
            category += '\t';
        }
        std::string palette = std::string(r.isSynth ? "VST Instruments\t" : "VST\t") + category + name;
        if (r.hasIOConfig == 1)
            PalettePaths::addCounts(r.numIns, r.numOuts, palette, name);
        // A taken path first gets the bundle name in brackets; if that is taken too, a free number
        // goes on the original path and name.
        if (usedPalettePaths.contains(palette)) {
            std::string uniquePalette = boundedText(128, "%s (%s)", palette, r.bundleName);
            std::string uniqueName = boundedText(128, "%s (%s)", name, r.bundleName);
            if (usedPalettePaths.contains(uniquePalette)) {
                const int k = usedPalettePaths.freeSuffix(palette);
                uniquePalette = PalettePaths::suffixed(palette, k);
                uniqueName = PalettePaths::suffixed(name, k);
            }
            palette = std::move(uniquePalette);
            name = std::move(uniqueName);
        }
        // Recorded before the next record is handled, so that a later duplicate is noticed.
        usedPalettePaths.insert(palette);
        PluginDescription made;
        made.typeId = r.typeId;
        made.name = name;
        made.vendor = r.vendor;
        made.bundlePath = r.bundlePath;
        made.inputs = r.numIns;
        made.outputs = r.numOuts;
        made.usesIOConfig = r.hasIOConfig == 1;
        add(FactoryEntry(r.typeId, name, palette, r.vendor, 0), made);
    }
}

} // namespace tarvik
