/*
 * Composes the start-up titles, log banner, splash line and MIDI names from fixed texts and the
 * arguments, and keeps no state.
 */
#include "app/StartupTexts.h"

#include <cstdio>

namespace tarvik {

std::string StartupTexts::buildDate()
{
    return __DATE__;
}

bool StartupTexts::is64Bit()
{
#ifdef NODLET_DISCRETE
    return true;
#else
    return false;
#endif
}

std::string StartupTexts::splashText(const std::string& date, bool is64, bool slave)
{
    std::string text = std::string(kProductVersion) + " (" + date + ")";
    if (is64)
        text += kProcessingVersion;
    if (slave)
        text += kSlaveMark;
    return text;
}

std::string StartupTexts::firstTitle(bool is64)
{
    return std::string(kProductVersion) + (is64 ? "(64-bit processing version) " : "");
}

std::string StartupTexts::logTitle(const std::string& date)
{
    return std::string(kProductVersion) + " ( built: " + date + " ) log file";
}

std::vector<std::string> StartupTexts::virtualPortNames(int count, const std::string& plistName, bool hasPlistName)
{
    std::vector<std::string> names;
    const std::string base = hasPlistName ? plistName + " " : std::string("Nodlet ");
    for (int i = 1; i <= count; ++i) {
        char number[16];
        // The width of 2 pads single digits: 1 gives "Nodlet  1", 10 gives "Nodlet 10".
        snprintf(number, sizeof number, "%2d", i);
        names.push_back(base + number);
    }
    return names;
}

std::string StartupTexts::midiClientName(const std::string& bundlePath, const std::string& version)
{
    const size_t slash = bundlePath.rfind('/');
    const size_t dot = bundlePath.rfind('.');
    // At least one character must stand between the last slash and the last dot. "/Apps/.app" has
    // them at 5 and 6 and gets the fixed name; "/Apps/Nodlet.app" has them at 5 and 12 and yields
    // the 6 characters "Nodlet".
    if (slash == std::string::npos || dot == std::string::npos || dot <= slash + 1)
        return "Tarvik Nodlet";
    std::string name = bundlePath.substr(slash + 1, dot - slash - 1);
    bool ascii = !version.empty() && version.size() <= 15;
    // Read as unsigned, a byte from 0x80 up fails the test; as a signed char it would be negative
    // and pass.
    for (unsigned char c : version)
        ascii = ascii && c < 0x80;
    if (ascii)
        name += " " + version;
    return name;
}

} // namespace tarvik
