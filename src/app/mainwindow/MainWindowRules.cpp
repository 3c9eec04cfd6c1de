/*
 * Works out the texts, paths, field widths and rates the main window needs, from arguments alone
 * and without keeping state between calls. hasFile is the shared test for a document with a file:
 * the title, the autosave path and the Save As proposal all branch on it. The status functions
 * build on each other: the measuring statusWidths sizes fields with the very texts dspLoadText and
 * diskLoadText produce, and statusWidthsFor then adapts the result to the line's real width. Only
 * the patch listing and the shipped-patch test look beyond plain values, at the module tree and
 * the file system.
 */
#include "app/mainwindow/MainWindowRules.h"

#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

namespace tarvik {

// Pieces are appended in a fixed order, each bringing its own space. Path "/p/a.nodlet" with
// onlyShowFilename, is64Bit and modified set and no custom title gives "Tarvik Nodlet (64-bit
// processing) [ a.nodlet ]*".
std::string MainWindowRules::title(const TitleParts& parts)
{
    std::string name = parts.path;
    if (!hasFile(name)) {
        name = untitled();
    } else if (parts.onlyShowFilename) {
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
    }
    std::string text = parts.customTitle.empty() ? "Tarvik Nodlet" : parts.customTitle;
    text += " ";
    if (parts.rewireMode)
        text += "(ReWire Mode) ";
    if (parts.is64Bit)
        text += "(64-bit processing) ";
    text += "[ " + name + " ]";
    if (parts.modified)
        text += "*";
    if (parts.autoSave)
        text += " (auto-save mode)";
    return text;
}

bool MainWindowRules::hasFile(const std::string& path)
{
    return !path.empty() && path != untitled();
}

std::string MainWindowRules::autosavePath(const std::string& path, const std::string& appFolder)
{
    static const std::string extension = ".nodlet";
    if (hasFile(path)) {
        // The last ".nodlet" is the one split at, so a folder name that contains it does not
        // matter when the file has the extension too: "/x.nodlet.d/a.nodlet" gives
        // "/x.nodlet.d/a(Autosaved).nodlet".
        const size_t at = path.rfind(extension);
        if (at != std::string::npos)
            return path.substr(0, at) + "(Autosaved)" + extension;
        return path + "(Autosaved)";
    }
    if (appFolder.empty())
        return std::string();
    return appFolder + "/" + "(Autosaved).nodlet";
}

std::string MainWindowRules::withPatchExtension(const std::string& path)
{
    if (path.find(".nodlet") != std::string::npos)
        return path;
    return path + ".nodlet";
}

std::string MainWindowRules::saveProposal(const std::string& groupName)
{
    return (groupName.empty() ? std::string(untitled()) : groupName) + ".nodlet";
}

std::string MainWindowRules::saveAsProposal(const std::string& path, const std::string& groupName)
{
    if (!hasFile(path))
        return saveProposal(groupName);
    std::string name = path;
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    // Only the last extension goes, so "/p/song.v2.nodlet" proposes "song.v2". A dot in first
    // place is part of the name: ".nodlet" stays whole instead of becoming empty.
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

int MainWindowRules::refreshRate(int32_t setting)
{
    if (setting <= 9)
        return 10;
    if (setting >= 61)
        return 60;
    return int(setting);
}

bool MainWindowRules::redrawTimerNeeded(int refreshRate, double guiTicksPerSecond)
{
    return double(refreshRate) > guiTicksPerSecond;
}

std::array<int, 4> MainWindowRules::statusWidths(int workers)
{
    // Negative widths are wxStatusBar's proportional shares, positive ones are pixels. Eight
    // workers pass both tests and get {-3, -3, -1, -1}: the load field grows and the state field
    // shrinks.
    std::array<int, 4> widths{-3, -2, -1, -2};
    if (workers >= 4)
        widths[1] = -3;
    if (workers >= 8)
        widths[3] = -1;
    return widths;
}

std::array<int, 4> MainWindowRules::statusWidths(int workers, int (*textWidth)(const std::string&, void*),
                                                  void* measurer)
{
    std::array<int, 4> widths = statusWidths(workers);
    constexpr int kMargin = 16;  // the field's frame and padding
    // One load more than there are workers, for the audio thread. The real text function is used,
    // so its change to the shorter separator beyond eight values is measured too; a negative
    // worker count is taken as zero.
    const std::string dsp = dspLoadText(std::vector<float>(size_t(std::max(workers, 0)) + 1, 1.0f));
    widths[1] = textWidth(dsp, measurer) + kMargin;
    widths[2] = textWidth(diskLoadText(1.0f), measurer) + kMargin;
    return widths;
}

std::array<int, 4> MainWindowRules::statusWidthsFor(const std::array<int, 4>& widths, int total, int stateWidth)
{
    // Only a layout whose fields 0 and 3 are both proportional can be adapted. This also keeps
    // parts above zero for the division below.
    if (widths[0] >= 0 || widths[3] >= 0)
        return widths;
    int fixed = 0, parts = 0;
    for (int w : widths)
        (w >= 0 ? fixed : parts) += std::abs(w);
    const int rest = std::max(total - fixed, 0);
    // With widths {-3, 200, 100, -2}, a total of 600 and a state of 150, 300 pixels are shared in
    // 5 parts; field 3 would get 120, so it is fixed at 150. At a total of 400 the fixed fields
    // and the state need 450, so field 1 drops from 200 to 150.
    if (rest * -widths[3] / parts >= stateWidth)
        return widths;
    std::array<int, 4> fitted = widths;
    fitted[3] = stateWidth;
    // A line narrower than the fixed fields and the state (a high display
    // scale): the load figures give way, the state stays whole.
    if (const int over = fixed + stateWidth - total; over > 0 && fitted[1] >= 0)
        fitted[1] = std::max(0, fitted[1] - over);
    return fitted;
}

std::string MainWindowRules::dspLoadText(const std::vector<float>& loads)
{
    const char* separator = loads.size() <= 8 ? " - " : "-";
    std::string text = "dsp: ";
    char value[32];
    for (size_t i = 0; i < loads.size(); ++i) {
        if (i > 0)
            text += separator;
        // The load is a fraction: 0.125 prints as "12.50", and 0.05 as " 5.00", padded to five
        // characters.
        std::snprintf(value, sizeof value, "%5.2f", double(loads[i]) * 100.0);
        text += value;
    }
    return text + " %";
}

std::string MainWindowRules::offlineTimeText(uint64_t seconds)
{
    char text[48];
    // Hours are not wrapped at a day: 3725 seconds give "01:02:05" and 360000 give "100:00:00".
    std::snprintf(text, sizeof text, "%02llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  unsigned(seconds / 60 % 60), unsigned(seconds % 60));
    return text;
}

std::string MainWindowRules::diskLoadText(float load)
{
    char text[48];
    std::snprintf(text, sizeof text, "disk: %5.2f %%", double(load) * 100.0);
    return text;
}

void MainWindowRules::listOfflineIncapable(NodletGroup* group, std::string& text)
{
    if (!group)
        return;
    std::vector<Nodlet*> children;
    group->getChildren(children);
    for (Nodlet* module : children) {
        // A group that carries the flag is left out together with its content, because the
        // recursion below is not reached.
        if (!module || module->hasFlags(Nodlet::FlagOffline))
            continue;
        std::vector<const std::string*> names;
        // The names are collected from the module upwards, so the line is put together from the
        // back of the vector to start at the outermost group.
        for (Nodlet* at = module; at; at = at->getParentGroup())
            names.push_back(&at->getName());
        std::string line;
        for (size_t i = names.size(); i-- > 0;) {
            if (names[i]->empty())
                continue;
            line += *names[i];
            if (i > 0)
                line += ".";
        }
        text += line + "\n";
        if (auto* inner = dynamic_cast<NodletGroup*>(module))
            listOfflineIncapable(inner, text);
    }
}

std::string MainWindowRules::patchDialogFolder(bool forSaving, const std::string& nodletDir,
                                               const std::string& baseDir, const std::string& home,
                                               bool (*folderExists)(const std::string&))
{
    if (!nodletDir.empty() && folderExists(nodletDir))
        return nodletDir;
    if (!forSaving)
        return baseDir + "/layouts";
    // Saves go to the user's own folder, never beside the shipped patches.
    if (!home.empty() && folderExists(home + "/Documents"))
        return home + "/Documents";
    return home;
}

bool MainWindowRules::isShippedPatch(const std::string& path, const std::string& shipped)
{
    if (path.empty() || shipped.empty())
        return false;
    std::error_code error;
    // equivalent compares the files themselves and so sees through links, but it reports an error
    // when a path does not exist. The comparison of normalised paths then decides, for which the
    // last parts of a path need not exist.
    if (std::filesystem::equivalent(path, shipped, error))
        return true;
    return std::filesystem::weakly_canonical(path, error) == std::filesystem::weakly_canonical(shipped, error);
}

std::string MainWindowRules::saveFailureText(int error)
{
    // Error numbers that mean the same to the user share a text; the others fall through to the
    // system's own wording from strerror.
    switch (error) {
    case 0:
        return "Saving of layout failed";
    case EROFS:
    case EACCES:
    case EPERM:
        return "Saving of layout failed, destination is read-only?";
    case ENAMETOOLONG:
        return "Saving of layout failed: the file name is longer than the file system allows (255 bytes)";
    case ENOENT:
    case ENOTDIR:
        return "Saving of layout failed: the folder does not exist";
    case ENOSPC:
    case EDQUOT:
        return "Saving of layout failed: the disk is full";
    default:
        return std::string("Saving of layout failed: ") + std::strerror(error);
    }
}

} // namespace tarvik
