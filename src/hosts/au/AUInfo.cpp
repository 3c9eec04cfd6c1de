/*
 * Turns unit records into text and back: one line per channel layout for the cache, and one
 * shorter line per component for the blacklist. Both readers split a line with splitAUFields and
 * convert number fields through cacheNumber, while both writers pass free text through fieldText
 * so that a stored name cannot add a field or a line. Field order is therefore a contract between
 * each toLine and its fromLine. The remaining functions derive ids, palette categories and maker
 * or unit names from component data, and nothing here keeps state.
 */
#include "hosts/au/AUInfo.h"

#include "platform/au/PAUTypes.h"

#include <charconv>
#include <cstdio>

namespace tarvik {

namespace {

template <typename T>
T cacheNumber(const std::string& text)
{
    T value = 0;
    // from_chars needs no terminator and ignores the locale. Text that does not start with a
    // number, or one too large for T, gives 0; digits followed by other text still give the
    // leading number, so "12x" reads as 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

std::vector<std::string> splitAUFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(';', start);
        if (at == std::string::npos) {
            // The text after the last separator is a field too, so "a;;b" gives three fields, "a;"
            // gives two, and an empty line gives one empty field.
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

std::string AUInfo::moduleId() const
{
    char id[64];
    std::snprintf(id, sizeof id, "%u_%u_%u_%d_%d", manufacturer, type, subType, numIns, numOuts);
    return id;
}

std::string AUInfo::olderId() const
{
    char id[64];
    std::snprintf(id, sizeof id, "%u_%d_%d", unitCode, numIns, numOuts);
    // Older ids are at most 30 characters long. Three fields of full width could reach 34 (10 + 1
    // + 11 + 1 + 11), so the tail is cut; small channel counts never get that far.
    return std::string(id).substr(0, 30);
}

std::string AUInfo::toLine() const
{
    return std::to_string(unitCode) + ";" + std::to_string(version) + ";" + std::to_string(manufacturer) + ";" +
           std::to_string(type) + ";" + std::to_string(subType) + ";" + std::to_string(numIns) + ";" +
           std::to_string(numOuts) + ";" + fieldText(category) + ";" + fieldText(company) + ";" + fieldText(name) +
           ";" + (multiLayout ? "1" : "0");
}

bool AUInfo::fromLine(const std::string& line, AUInfo& out)
{
    const std::vector<std::string> f = splitAUFields(line);
    if (f.size() < 11)
        return false;
    // Filled apart from out, so a refused line leaves the caller's record as it was. Fields past
    // the eleventh are ignored.
    AUInfo info;
    info.unitCode = cacheNumber<uint32_t>(f[0]);
    info.version = cacheNumber<uint64_t>(f[1]);
    info.manufacturer = cacheNumber<uint32_t>(f[2]);
    info.type = cacheNumber<uint32_t>(f[3]);
    info.subType = cacheNumber<uint32_t>(f[4]);
    info.numIns = cacheNumber<int32_t>(f[5]);
    info.numOuts = cacheNumber<int32_t>(f[6]);
    info.category = f[7];
    info.company = f[8];
    info.name = f[9];
    info.multiLayout = cacheNumber<int32_t>(f[10]) == 1;
    out = std::move(info);
    return true;
}

std::string AUInfo::categoryOf(uint32_t type)
{
    using namespace au;
    switch (type) {
    case kTypeEffect: return "AU Effects";
    case kTypeMusicDevice: return "AU Music Devices";
    case kTypeMusicEffect: return "AU Music Effects";
    case kTypePanner: return "AU Panners";
    case kTypeGenerator: return "AU Generators";
    case kTypeMIDIProcessor: return "AU MIDI Processors";
    default: return "";
    }
}

std::string AUInfo::companyOf(const std::string& componentName)
{
    const size_t at = componentName.find(": ");
    return at == std::string::npos ? componentName : componentName.substr(0, at);
}

std::string AUInfo::nameOf(const std::string& componentName)
{
    const size_t at = componentName.find(": ");
    return at == std::string::npos ? std::string() : componentName.substr(at + 2);
}

std::string AUInfo::fieldText(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == ';' || c == '\n' || c == '\r')
            c = '_';
    return out;
}

std::string AUInfo::codeText(uint32_t code)
{
    std::string out(4, '_');
    for (int i = 0; i < 4; ++i) {
        // The highest byte comes first: 0x61756678 is shifted by 24, 16, 8 and 0 and reads "aufx".
        const unsigned char c = static_cast<unsigned char>(code >> (24 - 8 * i));
        if (c >= 0x20 && c < 0x7F)
            out[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

std::string AUComponentInfo::toLine() const
{
    return std::to_string(manufacturer) + ";" + std::to_string(type) + ";" + std::to_string(subType) + ";" +
           std::to_string(version) + ";" + AUInfo::fieldText(company);
}

bool AUComponentInfo::fromLine(const std::string& line, AUComponentInfo& out)
{
    const std::vector<std::string> f = splitAUFields(line);
    if (f.size() < 5)
        return false;
    out.manufacturer = cacheNumber<uint32_t>(f[0]);
    out.type = cacheNumber<uint32_t>(f[1]);
    out.subType = cacheNumber<uint32_t>(f[2]);
    out.version = cacheNumber<uint64_t>(f[3]);
    out.company = f[4];
    return true;
}

} // namespace tarvik
