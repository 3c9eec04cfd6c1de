/*
 * Turns cache records and file list records into text lines and back, and reads cache files line
 * by line. There are two readers for a cache line: parse accepts a line whose I/O fields are
 * missing or damaged, while parseWhole first checks the eleven fields strictly and then lets parse
 * fill the record. Both refuse overlong lines, which splitLines hands over cut but still one byte
 * too long. The output parameters are written only once a line has been accepted.
 */
#include "hosts/vst2/VSTCacheRecord.h"

#include "hosts/common/ScanCache.h"

#include <climits>
#include <fstream>

namespace tarvik {

namespace {

// The text up to the next ";" from pos; false when there is none.
bool cacheField(std::string_view line, size_t& pos, std::string_view& out)
{
    // Without a ";" both pos and out stay as they were. On success pos lands behind the ";", at
    // most at line.size(), which substr still accepts.
    const size_t end = line.find(';', pos);
    if (end == std::string_view::npos)
        return false;
    out = line.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

// The text up to the next ";" or the end of the line.
std::string_view lastCacheField(std::string_view line, size_t& pos, bool& more)
{
    const size_t end = line.find(';', pos);
    more = end != std::string_view::npos;
    std::string_view out = line.substr(pos, more ? end - pos : std::string_view::npos);
    pos = more ? end + 1 : line.size();
    return out;
}

// A number too large to be a channel count is INT64_MIN.
int64_t cacheNumber(std::string_view text)
{
    bool cut = false;
    const int64_t n = scancache::leadingDecimal(text, INT32_MAX, &cut);
    // INT64_MIN lies below the -1 that the range checks allow, so a cut number fails them instead
    // of passing as a smaller count.
    return cut ? INT64_MIN : n;
}

// A type id: the identifier, or "<identifier>_<ins>_<outs>".
bool wellFormedTypeId(std::string_view text)
{
    // "123_2_2" is checked as "123", "2" and "2"; "123_2" has no second "_" and is refused.
    const size_t first = text.find('_');
    if (first == std::string_view::npos)
        return scancache::integer(text);
    const size_t second = text.find('_', first + 1);
    return second != std::string_view::npos && scancache::integer(text.substr(0, first)) &&
           scancache::integer(text.substr(first + 1, second - first - 1)) &&
           scancache::integer(text.substr(second + 1));
}

bool channelCount(std::string_view text)
{
    if (!scancache::integer(text))
        return false;
    const int64_t n = cacheNumber(text);
    // -1 is a permitted count besides 0 to kMaxChannels.
    return n >= -1 && n <= VSTCacheRecord::kMaxChannels;
}

} // namespace

bool VSTCacheRecord::parseWhole(std::string_view line, VSTCacheRecord& out)
{
    std::string_view f[11];
    if (line.size() > kMaxLine || !scancache::wholeFields(line, f, 11))
        return false;
    // The indexes follow the order in which line() writes: 0 is the path, 5 the type id, 6 the
    // four characters, 7 and 8 the flags, 9 and 10 the channel counts. A new field has to be added
    // here, in line() and in parse.
    if (!scancache::bundlePath(f[0], ".so", kMaxPath) || !wellFormedTypeId(f[5]) || f[6].size() != 4)
        return false;
    for (size_t i : {1, 2, 3, 4, 6})
        if (!scancache::plainText(f[i]))
            return false;
    if (!scancache::flag(f[7]) || !scancache::flag(f[8]) || !channelCount(f[9]) || !channelCount(f[10]))
        return false;
    return parse(line, out);
}

std::string VSTCacheRecord::line() const
{
    std::string s;
    // The order of this list is the file format; parse assigns its first seven fields by the same
    // positions. For a synth with a configuration of 2 inputs and 2 outputs the line ends in
    // "1;1;2;2;".
    for (const std::string* f : {&bundlePath, &bundleName, &pluginName, &vendor, &subFolder, &typeId, &uniqueIdText}) {
        s += *f;
        s += ';';
    }
    s += isSynth ? "1;" : "0;";
    s += std::to_string(hasIOConfig) + ';' + std::to_string(numIns) + ';' + std::to_string(numOuts) + ';';
    return s;
}

bool VSTCacheRecord::parse(std::string_view line, VSTCacheRecord& out)
{
    if (line.size() > kMaxLine)
        return false;
    std::string_view f[7];
    size_t pos = 0;
    // These seven fields must each be closed by a ";", so a line that breaks off inside one of
    // them is refused.
    for (auto& one : f)
        if (!cacheField(line, pos, one))
            return false;
    if (f[0].empty() || f[0].size() > kMaxPath || f[5].empty())
        return false;
    // Filled on the side and moved at the end, so a refused line leaves out untouched.
    VSTCacheRecord r;
    r.bundlePath = f[0];
    r.bundleName = f[1];
    r.pluginName = f[2];
    r.vendor = f[3];
    r.subFolder = f[4];
    r.typeId = f[5];
    r.uniqueIdText = f[6];
    bool more = false;
    r.isSynth = lastCacheField(line, pos, more) == "1";
    if (more && pos < line.size()) {
        std::string_view config;
        // Counts are read only behind a flag of "1" that is itself closed by ";". With "0" the
        // record keeps counts of 0, whatever the line says after it.
        if (cacheField(line, pos, config) && config == "1") {
            const int64_t ins = cacheNumber(lastCacheField(line, pos, more));
            // A line ending right after the input count, as in "1;1;2", gives 2 inputs and 0
            // outputs.
            const int64_t outs = more ? cacheNumber(lastCacheField(line, pos, more)) : 0;
            // Counts no plug-in could have leave the entry without a configuration.
            if (ins >= -1 && ins <= kMaxChannels && outs >= -1 && outs <= kMaxChannels) {
                r.hasIOConfig = 1;
                r.numIns = static_cast<int32_t>(ins);
                r.numOuts = static_cast<int32_t>(outs);
            }
        }
    }
    out = std::move(r);
    return true;
}

void VSTCacheRecord::splitLines(std::string_view text, const std::function<void(std::string_view)>& take)
{
    size_t pos = 0, lines = 0;
    while (pos < text.size() && lines < kMaxLines) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The one extra byte keeps the line above kMaxLine, so it is refused; cut to exactly
        // kMaxLine it could pass as a complete record.
        take(line.size() > kMaxLine ? line.substr(0, kMaxLine + 1) : line);
        ++lines;
        pos = end;
        // CR and then LF are skipped as one line end, so "a\r\n\nb" gives "a", an empty line and
        // "b". Empty lines are handed over and count towards kMaxLines.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

bool VSTCacheRecord::readFile(const std::string& path, const std::function<void(std::string_view)>& take)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[65536];
    // The last, short block sets the stream's fail state but still has a count above 0, so the
    // loop tests gcount() and not the stream.
    while (text.size() < kMaxFileBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes)
        text.resize(kMaxFileBytes);
    splitLines(text, take);
    return true;
}

std::string VSTFileListRecord::line(const std::string& path, const VSTFileListRecord& record, char separator)
{
    return path + separator + record.size + separator + record.modTime;
}

bool VSTFileListRecord::parse(std::string_view line, char separator, std::string& path, VSTFileListRecord& out)
{
    if (line.size() > VSTCacheRecord::kMaxLine)
        return false;
    const size_t a = line.find(separator);
    if (a == std::string_view::npos)
        return false;
    const size_t b = line.find(separator, a + 1);
    if (b == std::string_view::npos)
        return false;
    // The third separator is optional and just ends the time: "/v/a.so:1200:99" and
    // "/v/a.so:1200:99:x" both give the path "/v/a.so", size "1200" and time "99".
    const size_t c = line.find(separator, b + 1);
    if (a == 0 || a > VSTCacheRecord::kMaxPath)
        return false;
    path = line.substr(0, a);
    out.size = line.substr(a + 1, b - a - 1);
    out.modTime = line.substr(b + 1, c == std::string_view::npos ? std::string_view::npos : c - b - 1);
    return true;
}

} // namespace tarvik
