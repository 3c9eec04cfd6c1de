#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// A print or scan format typed by the user or received over the network
// ("f=%f", "gain %.2f dB", "ch%d"), read by a strict parser of our own: plain
// characters, "%%" and exactly one conversion of d, i (integer), f, e, g
// (floating point) or s (text), with the flags - + space # 0, a width of at
// most 64 and a precision of at most 32 (print formats; scan formats take a
// width only). Everything else is refused with a reason: no conversion or
// more than one, "%n", "*", positional arguments ("%1$d"), length modifiers,
// other conversions, a format longer than kMaxFormatLength. The outside
// text never reaches a printf- or scanf-family call: printing rebuilds the
// one conversion from the parsed fields, scanning is done here.
//
// Threads: parse on any thread (it allocates); a parsed format is a plain
// value, and its scan and print members allocate nothing and may run on any
// thread, real-time ones included.
class ValueFormat {
public:
    enum class Kind { None, Integer, Floating, Text };
    enum class Use { Print, Scan };

    static constexpr size_t kMaxFormatLength = 1024;
    static constexpr int kMaxWidth = 64;
    static constexpr int kMaxPrecision = 32;

    // Reads text; false with the reason in error (and the format then of
    // kind None) when it is refused.
    bool parse(std::string_view text, Use use, std::string& error);
    Kind kind() const { return kind_; }

    // Scanning as the C library would with this format and one value: the
    // plain text before the conversion must match (a space in the format
    // matching any run of white space, none included), then the number is
    // read after optional white space. False when nothing was stored (no
    // match, no digits, or a value beyond the type's range).
    bool scanFloat(std::string_view input, float& out) const;
    bool scanInt(std::string_view input, int32_t& out) const;

    // Prints the plain text with the one value into out (size bytes, NUL
    // included), cut at size - 1 characters. False, with out empty, when the
    // conversion is of another kind.
    bool printDouble(double value, char* out, size_t size) const;
    bool printInt(int32_t value, char* out, size_t size) const;

private:
    // The flags, width and precision after a '%' from text[j] on, into the
    // fields; false, with the reason, for one that is refused.
    bool readFieldsBeforeConversion(std::string_view text, size_t& j, Use use, std::string& error);
    // The conversion rebuilt from its parsed fields ("%-08.3f").
    void conversionSpec(char* spec, size_t size) const;
    bool matchPrefix(std::string_view input, size_t& at) const;
    std::string_view numberField(std::string_view input, size_t at) const;
    void assemble(const char* number, char* out, size_t size) const;

    Kind kind_ = Kind::None;
    std::string prefix_;  // plain text before the conversion, "%%" as '%'
    std::string suffix_;  // plain text after it
    std::string flags_;
    int width_ = -1;
    int precision_ = -1;
    char conversion_ = 0;
};

} // namespace tarvik
