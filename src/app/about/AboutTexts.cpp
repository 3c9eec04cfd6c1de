/*
 * Composes the about box's strings and figures without touching a window, so each function can be
 * called by itself. For the memory lines, currentMemory asks the system, memoryOf converts the
 * record to megabytes and memoryText formats them. linkAddress decides whether the skin author's
 * address may become a link. No state is kept between calls.
 */
#include "app/about/AboutTexts.h"

#include "app/StartupTexts.h"
#include "widgets/controls/parameter/LinkAddress.h"

#include <wx/intl.h>

#include <cinttypes>
#include <cstdio>
#include <strings.h>
#include <sys/sysinfo.h>

namespace tarvik {

namespace {

// A text that no loaded catalogue knows comes back unchanged, so the literals double as the
// English wording.
std::string tr(const char* text)
{
    return std::string(wxGetTranslation(wxString::FromUTF8(text)).utf8_str());
}

} // namespace

// The literals are the catalogue's keys, leading spaces and dashes included: changing one
// character of a piece loses its translation.
std::string AboutTexts::textBlock(bool is64)
{
    std::string text = tr(StartupTexts::kProductVersion) + tr(" (standalone)");
    if (is64)
        text += tr(" [64-bit processing version]");
    text += "\n\n" + tr("Nodlet is made by Tarvik, 2004-2026.");
    text += "\n\n" + tr("Technologies:");
    text += "\n" + tr("- VST and ASIO technologies are trademarks of Steinberg Media Technologies GmbH.");
    text += "\n" + tr("- ReWire technology is a trademark of Propellerhead Software, Stockholm, Sweden.");
    text += "\n" + tr("- OpenSound Control (OSC) from CNMAT, Berkeley, California.");
    text += "\n\n" + tr("Libraries:") + "\n\n";
    static const char* const libraries[] = {
        "- Formulc 2.22, A byte-compiler for mathematical functions (LGPL).",
        "- FreeType, by the FreeType Project.",
        "- FTGL, a font rendering library for OpenGL.",
        "- libcurl, a multiprotocol file transfer library, by Daniel Stenberg and contributors.",
        "- libsndfile, by Erik de Castro Lopo (LGPL).",
        "- PortAudio, Portable Real-Time Audio Library.",
        "- wxWidgets, GUI library, by the wxWidgets team.",
    };
    for (size_t i = 0; i < std::size(libraries); ++i)
        text += (i ? "\n" : "") + tr(libraries[i]);
    text += "\n\n" + tr("All rights reserved by Tarvik.");
    text += "\n\n";
    return text;
}

std::string AboutTexts::memoryText(const Memory& memory)
{
    // Each number is padded to 30 characters, and a 64-bit value has at most 20 digits, so the
    // line always fits.
    char line[128];
    std::string text = "Current Memory footprint: \n";
    std::snprintf(line, sizeof line, "%30" PRIu64, memory.totalMB);
    text += std::string(line) + " total Mbytes of physical memory.\n";
    std::snprintf(line, sizeof line, "%30" PRIu64, memory.freeMB);
    text += std::string(line) + " free Mbytes of physical memory.\n";
    text += "\n";
    return text;
}

AboutTexts::Memory AboutTexts::memoryOf(const struct sysinfo& info)
{
    // sysinfo counts memory in blocks of mem_unit bytes; 0 is taken as single bytes. With 4194304
    // blocks of 4096 bytes the total is 16384 MB. Widening before the multiplication keeps the
    // product from overflowing where unsigned long has 32 bits.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    Memory memory;
    memory.totalMB = (uint64_t(info.totalram) * unit) >> 20;
    memory.freeMB = uint64_t(info.freeram) * unit / 1048576;
    return memory;
}

AboutTexts::Memory AboutTexts::currentMemory()
{
    // The struct keyword is needed: the function of the same name hides the type.
    struct sysinfo info{};
    if (sysinfo(&info) != 0)
        return {};
    return memoryOf(info);
}

std::string AboutTexts::skinLine(const std::string& name, const std::string& author)
{
    return tr("Skin: ") + name + tr(" by ") + author;
}

std::string AboutTexts::linkAddress(const std::string& authorUrl)
{
    // The scheme is compared without regard to case, and a string shorter than the prefix simply
    // fails to match. Passing this test is not enough: LinkAddress must accept the address too.
    const bool web = strncasecmp(authorUrl.c_str(), "http://", 7) == 0 ||
                     strncasecmp(authorUrl.c_str(), "https://", 8) == 0;
    return web && LinkAddress::isOpenable(authorUrl) ? authorUrl : std::string();
}

} // namespace tarvik
