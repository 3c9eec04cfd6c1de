#pragma once
#include <cstddef>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

// Text and number helpers used all over the program. Every function here is
// reentrant, keeps no state and may be called from any thread. Texts are byte
// strings; multi-byte characters are not interpreted.
namespace tarvik {

// Reads one line ending in LF, CR or CR LF (the ending is consumed, not
// stored). False only when nothing could be read any more: a last line without
// an ending is returned with true and the next call gives false. A lone CR is
// a line end like a lone LF.
bool getLine(std::istream& in, std::string& line);

// Locale-independent number parser. Skips leading white space and control
// characters, then reads an optional sign, digits, an optional "." or ","
// decimal separator with digits and an optional exponent ("e", "E", "d" or
// "D", optional sign, digits). Hex forms, inf and nan are not numbers.
// When no digit is found the result is 0 and *end is the start of the text.
// The value is the correctly rounded one, whatever the number of digits, and
// the range is that of the whole number (mantissa and exponent together).
// Range errors set errno to ERANGE: a number too small for a double, even a
// subnormal one, gives 0; one too large gives 4294967295 (a finite stand-in
// kept for compatibility with saved values). Subnormal numbers are read as
// they are.
double PStrtod(const char* text, char** end = nullptr);

// True when the whole text (leading white space allowed) is one number; the
// value is stored whenever the text is not null or empty, even when the
// result is false (trailing white space, for example, gives false).
bool PStringToDouble(const char* text, double& value);
bool PStringToDouble(const std::string& text, double& value);

// The same as PStringToDouble, in the (text, out value) -> bool form that
// most readers of patch files use.
inline bool PStrtod(const char* text, double& value) { return PStringToDouble(text, value); }
inline bool PStrtod(const std::string& text, double& value) { return PStringToDouble(text, value); }

// A stored number read back: what PStringToDouble reads, and also the texts
// PDoubleToString writes for values that are no number ("nan", "inf",
// "-inf"), so a kept value comes back as it was written.
bool PStringToStoredDouble(const char* text, double& value);
inline bool PStringToStoredDouble(const std::string& text, double& value)
{
    return PStringToStoredDouble(text.c_str(), value);
}

// Formats a double: "%.1f" for whole numbers below 2^63 (and NaN, always
// "nan" whatever its sign bit); infinities as "inf" and "-inf"; "%f" for
// 1e-6 < |x| < 1e12; otherwise "%.16e". The C library's decimal separator
// follows the process locale. forceDot is for texts that are kept or read
// again (files, OSC, parameter texts): every "," becomes "." so that they
// never depend on the user's locale, and "%f" is only taken when it reads back
// as the same value, so that every finite value reads back unchanged through
// PStrtod. Without it (texts shown to the user) six decimals stay.
void PDoubleToString(std::string& text, double value, bool forceDot);
// Same, with the flag before the value (the order several callers use).
inline void PDoubleToString(std::string& text, bool forceDot, double value)
{
    PDoubleToString(text, value, forceDot);
}

// Splits text at every occurrence of delimiter and appends the pieces to out.
// Empty pieces at the start and in the middle are kept; an empty piece at the
// very end (a text ending in the delimiter) is dropped. A text without the
// delimiter, the empty text included, is appended whole. An empty delimiter
// appends the whole text.
void PSimpleStringTokenizer(const std::string& text, const std::string& delimiter,
                            std::vector<std::string>& out);

// As PSimpleStringTokenizer, but an empty last piece is kept.
void PSimpleStringTokenizer2(const std::string& text, const std::string& delimiter,
                             std::vector<std::string>& out);

// out = text with every occurrence of search (left to right, no overlap)
// replaced; the replacement is never searched again. out may be text itself.
// An empty search text leaves the text unchanged.
void PStringReplacer(const std::string& text, std::string& out, const std::string& search,
                     const std::string& replacement);

// out = text without leading and trailing C white space (space, tab, LF, VT,
// FF, CR). out may be text itself.
void trim(const std::string& text, std::string& out);

// out = the path in the file system's form. Paths are UTF-8 bytes on this
// platform, so this is a copy; it stays the one place to adapt paths.
void localToFileSystem(const std::string& text, std::string& out);

// True when part occurs anywhere in text.
inline bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The text of a fixed-size character field: up to its first NUL, at most
// bytes long (a field that fills its array has no NUL).
inline std::string boundedText(const char* text, size_t bytes) { return std::string(text, ::strnlen(text, bytes)); }

} // namespace tarvik
