#pragma once
#include "hosts/common/PluginLimits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

// One module type a VST 2.x bundle offers, as "vst_x64.cache" keeps it: one
// line of eleven fields, each followed by ";", written unchanged (no
// quoting). A plain value; any thread may use its own copy.
struct VSTCacheRecord {
    std::string bundlePath;
    std::string bundleName;    // file name without ".so"
    std::string pluginName;    // may be empty
    std::string vendor;        // "Unknown vendor" when the plug-in named none
    std::string subFolder;     // folders below the search root, "/"-separated
    std::string typeId;        // "<id>" or "<id>_<ins>_<outs>"
    std::string uniqueIdText;  // the identifier's four characters
    bool isSynth = false;
    uint32_t hasIOConfig = 0;
    int32_t numIns = 0;
    int32_t numOuts = 0;

    // The line without its line end.
    std::string line() const;
    // Reads one line (without its line end) of any content: false for a line
    // that holds no record (fewer than seven fields, longer than kMaxLine, a
    // path longer than kMaxPath, an empty path or type id). Fields 9 to 11
    // missing or damaged give no I/O configuration.
    static bool parse(std::string_view line, VSTCacheRecord& out);
    // Reads a cache line only when it is whole and well-formed, as line()
    // writes it: eleven fields, an absolute ".so" path, texts of valid UTF-8,
    // a decimal type id (with "_<ins>_<outs>"), four characters, flags and
    // counts in range.
    static bool parseWhole(std::string_view line, VSTCacheRecord& out);

    static constexpr size_t kMaxLine = 8192;
    static constexpr size_t kMaxPath = 4095;
    static constexpr int32_t kMaxChannels = kMaxPluginChannels;
    static constexpr size_t kMaxLines = 200000;
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // Hands every line of a cache text to take (a line ends at LF, CR or CR
    // LF); a line longer than kMaxLine is handed over cut to kMaxLine + 1
    // bytes, so that the parsers refuse it. At most kMaxLines lines.
    static void splitLines(std::string_view text, const std::function<void(std::string_view)>& take);
    // The same for a cache file, of which at most kMaxFileBytes are read;
    // false when it cannot be opened.
    static bool readFile(const std::string& path, const std::function<void(std::string_view)>& take);

    bool operator==(const VSTCacheRecord&) const = default;
};

// What the last probe saw of one bundle file: size and modification time
// (whole seconds) as decimal texts. "vstfilelist2_x64.cache" keeps
// path,size,mtime lines and "vstfilelist_x64.cache" path:size:mtime lines.
struct VSTFileListRecord {
    std::string size;
    std::string modTime;

    static std::string line(const std::string& path, const VSTFileListRecord& record, char separator);
    // Splits at every separator; false for fewer than three parts, an empty
    // path, a line longer than VSTCacheRecord::kMaxLine or a path longer than
    // VSTCacheRecord::kMaxPath. Further parts are ignored.
    static bool parse(std::string_view line, char separator, std::string& path, VSTFileListRecord& out);

    bool operator==(const VSTFileListRecord&) const = default;
};

} // namespace tarvik
