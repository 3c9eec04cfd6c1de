#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace tarvik {

// The schema-instance namespace the roots of saved files declare.
inline constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Writes the hand-made XML of patches, selections and presets line by line:
// TAB indentation, one element or end tag per line, LF endings, attribute
// values in double quotes after one space, numbers in the fixed forms of the
// formats. Text values go through SerializerBase::encodeText.
//
// A plain value over a caller's stream; no state of its own but the stream.
// Main thread (the serializers' thread).
class XMLLineWriter {
public:
    // Sets the classic locale on the stream unless it has it (numbers never
    // depend on the user's locale). Streams that are written by several
    // writers in turn get it before their first write (SafeFileWriter does).
    explicit XMLLineWriter(std::ostream& out);

    // level TABs, "<" and the name.
    XMLLineWriter& start(int level, const char* name);
    // One attribute: the text encoded.
    XMLLineWriter& text(const char* name, const std::string& value);
    // A real in the default stream form: six significant digits, exponent
    // form outside 1e-5..1e6 ("1e+06", "1.2e-06", "-1", "0.5").
    XMLLineWriter& real(const char* name, double value);
    // A parameter's user minimum or maximum (isMax) in real()'s form, unless
    // a reader would take those six digits as another bound inside the
    // parameter's range [minimum, maximum] (2147483647 read as 2147480000
    // pulls a value at the end of the range inward): then with the fewest
    // digits that read back the bound itself. Six digits that a reader
    // refuses (beyond the range, as "3.16228" for a maximum of 3.16227766...)
    // leave the bound as it is, so they stay.
    XMLLineWriter& userBound(const char* name, double bound, double minimum, double maximum, bool isMax);
    XMLLineWriter& integer(const char* name, int64_t value);
    XMLLineWriter& boolean(const char* name, bool value);
    // Text written as it stands (constants of the format).
    XMLLineWriter& raw(const std::string& piece);
    // ">" and LF; "/>" and LF.
    void open();
    void openEmpty();
    // ">", the value encoded, the end tag and LF on the same line (a value
    // of spaces only as references: "&#x20;" each).
    void openWithText(const char* name, const std::string& value);
    // level TABs, "</name>" and LF.
    void end(int level, const char* name);

    static std::string realText(double value);
    // The fewest digits, at least six, that read back the value itself.
    static std::string exactRealText(double value);
    std::ostream& stream() { return out_; }

private:
    std::ostream& out_;
};

} // namespace tarvik
