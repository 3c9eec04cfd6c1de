#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tarvik {

// What the scan caches of every format share: checks that a cache line is
// one the factory wrote (a damaged file must not become palette entries),
// and palette paths made unique in time linear in their number.
namespace scancache {

// Text a plug-in could have given: valid UTF-8 without control characters
// or ";".
bool plainText(std::string_view text);
// An absolute path of plain text ending in suffix, at most maxBytes long.
bool bundlePath(std::string_view text, std::string_view suffix, size_t maxBytes);
// A decimal integer of at most ten digits, with an optional leading "-".
bool integer(std::string_view text);
// The signed decimal number at the start of the text (0 without one), its
// digits read while its size stays within limit; *cut (when given) tells
// whether a digit was left for that.
int64_t leadingDecimal(std::string_view text, int64_t limit, bool* cut = nullptr);
// Exactly "0" or "1".
bool flag(std::string_view text);
// Cuts a line of fields, each ended by ";", into exactly count fields: false
// when it holds another number of them or text after the last ";".
bool wholeFields(std::string_view line, std::string_view* fields, size_t count);
// The path in field 1 of a line that is no whole record, when it looks like
// a bundle's (so that bundle is probed again); "" otherwise.
std::string damagedBundle(std::string_view line, std::string_view suffix, size_t maxBytes);

} // namespace scancache

// Palette paths in use. A path already taken gets "_<k>" with the first k
// not taken, counted on from the last k given for that path, and cut so
// that the suffix stays within the length limit.
//
// Threads: plain value type.
class PalettePaths {
public:
    static constexpr size_t kMaxBytes = 127;

    bool contains(const std::string& path) const { return used_.count(path) != 0; }
    // Takes the path as it is; false when it was taken already.
    bool insert(const std::string& path) { return used_.insert(path).second; }
    // The first free suffix number for path (at least 1), not yet taken.
    int freeSuffix(const std::string& path);
    void clear();

    // text cut to leave room for "_<k>", then "_<k>", at most kMaxBytes.
    static std::string suffixed(const std::string& text, int k);
    // An entry of a channel layout: "\t<counts>" after the path and
    // " <counts>" after the name, the counts "default ins default outs"
    // when both are -1, else "<ins> ins <outs> outs".
    static void addCounts(int32_t ins, int32_t outs, std::string& path, std::string& name);

private:
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, int> nextSuffix_;
};

} // namespace tarvik
