#pragma once
#include <string>
#include <vector>

namespace tarvik {

// Texts and small decisions of start-up that need no window.
struct StartupTexts {
    static constexpr const char* kProductVersion = "Tarvik Nodlet 0.9766";
    static constexpr const char* kProcessingVersion = " [64-bit processing version] ";
    static constexpr const char* kSlaveMark = " (ReWire Mode) ";

    // The compiler's date of this build, "Apr  1 2020" style.
    static std::string buildDate();
    // True in the build that processes 64-bit samples.
    static bool is64Bit();

    // "Tarvik Nodlet 0.9766 (<date>)" + " [64-bit processing version] " in
    // the 64-bit build, + " (ReWire Mode) " in slave mode.
    static std::string splashText(const std::string& date, bool is64, bool slave);
    // "Tarvik Nodlet 0.9766" + "(64-bit processing version) " in the 64-bit
    // build: the first title of the main window.
    static std::string firstTitle(bool is64);
    // The log's banner line naming the build.
    static std::string logTitle(const std::string& date);

    // Where the splash text's top left goes: right edge 10 and bottom 30
    // pixels inside the bitmap.
    static int splashTextX(int bitmapWidth, int textWidth) { return bitmapWidth - textWidth - 10; }
    static int splashTextY(int bitmapHeight, int textHeight) { return bitmapHeight - textHeight - 30; }
    // The splash point size for a screen's backing scale factor.
    static int splashPointSize(double scale) { return int(10 * scale); }

    // The virtual MIDI port names: "<name> " or "Nodlet " and the number
    // right-aligned in two characters, for 1 to count.
    static std::vector<std::string> virtualPortNames(int count, const std::string& plistName, bool hasPlistName);
    // The MIDI client name: the bundle folder's name without extension plus
    // " <version>" when the version is 1 to 15 ASCII characters; "Tarvik
    // Nodlet" when the bundle path has no name.
    static std::string midiClientName(const std::string& bundlePath, const std::string& version);

    // "-" repeated n times (the log's separator lines).
    static std::string dashes(int n) { return std::string(size_t(n), '-'); }
};

} // namespace tarvik
