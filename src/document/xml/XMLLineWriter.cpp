#include "document/xml/XMLLineWriter.h"

#include "document/xml/SerializerBase.h"
#include "util/StringTools.h"

#include <charconv>
#include <cmath>
#include <locale>

namespace tarvik {

XMLLineWriter::XMLLineWriter(std::ostream& out) : out_(out)
{
    // Only when needed: a file stream that already holds output writes it
    // out when its locale changes, and a failure there leaves the stream
    // unable to convert anything (every later write and its close throw).
    if (out_.getloc() != std::locale::classic())
        out_.imbue(std::locale::classic());
}

std::string XMLLineWriter::realText(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[32];
    // The C locale's "%g" at precision 6: what a default output stream writes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string XMLLineWriter::exactRealText(double value)
{
    std::string text = realText(value);
    double read = 0.0;
    if (!std::isfinite(value) || (PStringToStoredDouble(text, read) && read == value))
        return text;
    char buffer[40];
    for (int digits = 7; digits <= 17; ++digits) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        text.assign(buffer, result.ptr);
        if (PStringToStoredDouble(text, read) && read == value)
            break;
    }
    return text;
}

XMLLineWriter& XMLLineWriter::start(int level, const char* name)
{
    for (int i = 0; i < level; ++i)
        out_ << '\t';
    out_ << '<' << name;
    return *this;
}

XMLLineWriter& XMLLineWriter::text(const char* name, const std::string& value)
{
    out_ << ' ' << name << "=\"" << SerializerBase::encodeText(value) << '"';
    return *this;
}

XMLLineWriter& XMLLineWriter::real(const char* name, double value)
{
    out_ << ' ' << name << "=\"" << realText(value) << '"';
    return *this;
}

XMLLineWriter& XMLLineWriter::userBound(const char* name, double bound, double minimum, double maximum, bool isMax)
{
    std::string text = realText(bound);
    double read = 0.0;
    if (PStringToStoredDouble(text, read) && read != bound) {
        const bool taken = isMax ? minimum < read && read <= maximum : minimum <= read && read < maximum;
        if (taken)
            text = exactRealText(bound);
    }
    out_ << ' ' << name << "=\"" << text << '"';
    return *this;
}

XMLLineWriter& XMLLineWriter::integer(const char* name, int64_t value)
{
    out_ << ' ' << name << "=\"" << value << '"';
    return *this;
}

XMLLineWriter& XMLLineWriter::boolean(const char* name, bool value)
{
    out_ << ' ' << name << "=\"" << (value ? "true" : "false") << '"';
    return *this;
}

XMLLineWriter& XMLLineWriter::raw(const std::string& piece)
{
    out_ << piece;
    return *this;
}

void XMLLineWriter::open()
{
    out_ << ">\n";
}

void XMLLineWriter::openEmpty()
{
    out_ << "/>\n";
}

void XMLLineWriter::openWithText(const char* name, const std::string& value)
{
    out_ << '>';
    // The parser drops element text of nothing but white space: spaces alone
    // are written as references so that they are read back.
    if (!value.empty() && value.find_first_not_of(' ') == std::string::npos)
        for (size_t i = 0; i < value.size(); ++i)
            out_ << "&#x20;";
    else
        out_ << SerializerBase::encodeText(value);
    out_ << "</" << name << ">\n";
}

void XMLLineWriter::end(int level, const char* name)
{
    for (int i = 0; i < level; ++i)
        out_ << '\t';
    out_ << "</" << name << ">\n";
}

} // namespace tarvik
