/*
 * Turns class records into cache lines and back. parse is lenient and takes shortened lines, while
 * parseWhole checks the form of all nine fields first and then lets parse fill the record.
 */
#include "hosts/vst3/VST3ClassRecord.h"

#include "hosts/common/ScanCache.h"
#include "platform/vst3/PVst3ClassId.h"

#include <charconv>

namespace tarvik {

namespace {

int32_t fieldNumber(const std::string& text)
{
    int32_t value = 0;
    // Reading stops at the first character that is no digit: "12abc" gives 12, while "abc", an
    // empty text or a number too large for 32 bits gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

bool VST3ClassRecord::parseWhole(const std::string& line, VST3ClassRecord& out)
{
    std::string_view f[9];
    if (!scancache::wholeFields(line, f, 9) || !scancache::bundlePath(f[0], ".vst3", kMaxPath))
        return false;
    if (!scancache::plainText(f[1]) || !scancache::plainText(f[2]))
        return false;
    // The id is parsed only as a check; the record keeps its text.
    vst3::Uid id;
    if (!vst3::PVst3ClassId::parseRegistryString(std::string(f[3]), id))
        return false;
    if (!scancache::integer(f[4]) || !scancache::integer(f[5]) || !scancache::flag(f[6]) || !scancache::integer(f[7]) ||
        !scancache::integer(f[8]))
        return false;
    return parse(line, out);
}

std::string VST3ClassRecord::line() const
{
    return bundlePath + ";" + name + ";" + vendor + ";" + classId + ";" + std::to_string(instrument) + ";" +
           std::to_string(simpleMode) + ";0;0;0;";
}

bool VST3ClassRecord::parse(const std::string& line, VST3ClassRecord& out)
{
    std::string fields[9];
    size_t count = 0;
    size_t start = 0;
    while (count < 9) {
        const size_t end = line.find(';', start);
        // Text after the last ";" is no field, so "a;b;c;d" counts three and is refused, while
        // "a;b;c;d;" passes.
        if (end == std::string::npos)
            break;
        fields[count++] = line.substr(start, end - start);
        start = end + 1;
    }
    if (count < 4 || fields[0].empty() || fields[3].empty())
        return false;
    VST3ClassRecord r;
    r.bundlePath = fields[0];
    r.name = fields[1];
    r.vendor = fields[2];
    r.classId = fields[3];
    r.instrument = count > 4 ? fieldNumber(fields[4]) : 0;
    r.simpleMode = count > 5 ? fieldNumber(fields[5]) : 0;
    // Counts are taken only when all three fields are there, so a short line leaves them unknown.
    if (count > 8 && fields[6] == "1") {
        r.channelCountsKnown = 1;
        r.inputs = fieldNumber(fields[7]);
        r.outputs = fieldNumber(fields[8]);
    }
    out = r;
    return true;
}

} // namespace tarvik
