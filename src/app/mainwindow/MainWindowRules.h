#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class NodletGroup;

// The decisions of the main window that need no window: its title, the
// autosave file, the file names of the save commands, the status texts and
// the refresh rate. Pure functions; any thread.
struct MainWindowRules {
    // What the title is made of.
    struct TitleParts {
        std::string path;          // the document path; empty or "Untitled" without a file
        bool onlyShowFilename = false;
        std::string customTitle;   // "MainWindowTitle" of Info.plist; empty: "Tarvik Nodlet"
        bool rewireMode = false;
        bool is64Bit = true;
        bool modified = false;
        bool autoSave = false;
    };
    static std::string title(const TitleParts& parts);

    // The display name of a document without a file.
    static const char* untitled() { return "Untitled"; }
    // What a failed save tells the user, by the system error number of the
    // failure (0: none known).
    static std::string saveFailureText(int error);
    // True when the document path names a file: neither empty (a failed
    // open or save) nor "Untitled" (New).
    static bool hasFile(const std::string& path);

    // Where the autosave of a patch at path goes: "<up to the last .nodlet>
    // (Autosaved).nodlet", "<path>(Autosaved)" without ".nodlet", and
    // "<appFolder>/(Autosaved).nodlet" for a patch without a file. Empty
    // when no path can be formed (no file and no application folder).
    static std::string autosavePath(const std::string& path, const std::string& appFolder);

    // A chosen save path without ".nodlet" anywhere gets it appended.
    static std::string withPatchExtension(const std::string& path);
    // The name Save As proposes: the file name of the path without folders
    // and extension, or for a document without a file the shown group's
    // name (or "Untitled") followed by ".nodlet".
    static std::string saveAsProposal(const std::string& path, const std::string& groupName);
    // The name Save proposes for a document without a file.
    static std::string saveProposal(const std::string& groupName);
    // The folder a patch file dialog opens in: "Application.nodletDir" when
    // it is a folder; else, for saving, the user's Documents folder (home
    // + "/Documents", when it is a folder, else home), and for opening the
    // base folder's "layouts". folderExists tells whether a path is a folder.
    static std::string patchDialogFolder(bool forSaving, const std::string& nodletDir, const std::string& baseDir,
                                         const std::string& home, bool (*folderExists)(const std::string&));
    // Whether a save to path would replace the shipped default patch (the
    // same file, however the path is spelt).
    static bool isShippedPatch(const std::string& path, const std::string& shipped);

    // "Application.refreshRate" brought into 10..60.
    static int refreshRate(int32_t setting);
    // Whether the redraw timer must wake the main loop itself: the GUI tick
    // already runs the instance's GUI group (guiTicksPerSecond, 0 without
    // it), so a redraw timer no faster adds wake-ups and no redraw.
    static bool redrawTimerNeeded(int refreshRate, double guiTicksPerSecond);
    // The relative widths of the four status fields for a worker count.
    static std::array<int, 4> statusWidths(int workers);
    // The same with the load fields (1 and 2) fixed at the width of their
    // longest text (every load at 100 %), as textWidth measures it in
    // pixels, plus a margin, so their figures are never cut.
    static std::array<int, 4> statusWidths(int workers, int (*textWidth)(const std::string&, void*), void* measurer);
    // Those widths on a status line `total` pixels wide: where the state
    // field's (3) share would be narrower than `stateWidth`, it gets exactly
    // that and field 0 the rest, so "Playing" is never cut on a narrow
    // window beside many workers' loads; on a line too narrow for the fixed
    // fields besides, the load field (1) gives up what is missing.
    static std::array<int, 4> statusWidthsFor(const std::array<int, 4>& widths, int total, int stateWidth);

    // Field 1 while processing in real time: "dsp: " and every load (the
    // audio thread's first, then one per worker) times 100 as "%5.2f",
    // joined by " - " up to eight values and by "-" beyond, then " %".
    static std::string dspLoadText(const std::vector<float>& loads);
    // Field 1 while rendering offline: whole seconds as "%H:%M:%S" with the
    // total hours in at least two digits.
    static std::string offlineTimeText(uint64_t seconds);
    // Field 2: "disk: " and the load times 100 as "%5.2f %".
    static std::string diskLoadText(float load);

    // One line per module of the group (descending into groups) that cannot
    // run offline: the names from the outermost group down to the module
    // joined by ".", empty names left out. A group's line comes before the
    // lines of its content.
    static void listOfflineIncapable(NodletGroup* group, std::string& text);
};

} // namespace tarvik
