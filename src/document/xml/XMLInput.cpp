/*
 * Loads XML documents and reads their attributes and texts with fallbacks in place of errors.
 * parseFile reads the whole file into memory and hands it to parseText, which converts it to UTF-8
 * before parseXml sees it. The readers below work on the finished tree and undo the control escape
 * through SerializerBase::decodeText.
 */
#include "document/xml/XMLInput.h"

#include "document/xml/SerializerBase.h"
#include "util/StringTools.h"
#include "util/XmlReading.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvik {

bool XMLInput::parseFile(const std::string& path, tinyxml2::XMLDocument& document, std::string& error)
{
    std::string local;
    localToFileSystem(path, local);
    std::ifstream in(local, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot read the file";
        return false;
    }
    // Checked before the buffer is made, so an oversized file costs no allocation; a file of
    // exactly kMaxDocumentBytes is still read.
    if (static_cast<uint64_t>(size) > kMaxDocumentBytes) {
        error = "the file is too large";
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    // An empty file skips the read and goes on to the parser as an empty text.
    if (size > 0 && !in.read(bytes.data(), size)) {
        error = "cannot read the file";
        return false;
    }
    return parseText(bytes, document, error);
}

bool XMLInput::parseText(const std::string& text, tinyxml2::XMLDocument& document, std::string& error)
{
    return parseXml(SerializerBase::documentToUtf8(text), document, error);
}

tinyxml2::XMLElement* XMLInput::rootElement(tinyxml2::XMLDocument& document)
{
    return document.FirstChildElement();
}

std::string XMLInput::text(const tinyxml2::XMLElement& element, const char* name, const std::string& fallback)
{
    const char* value = element.Attribute(name);
    // An attribute present but empty gives the empty text, not the fallback.
    return value ? SerializerBase::decodeText(value) : fallback;
}

bool XMLInput::has(const tinyxml2::XMLElement& element, const char* name)
{
    return element.Attribute(name) != nullptr;
}

int64_t XMLInput::integer(const tinyxml2::XMLElement& element, const char* name, int64_t fallback)
{
    const char* value = element.Attribute(name);
    if (!value)
        return fallback;
    errno = 0;
    const long long n = std::strtoll(value, nullptr, 10);
    return n;
}

uint64_t XMLInput::unsignedInteger(const tinyxml2::XMLElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    if (!value)
        return 0;
    // strtoul takes "-1" as the largest value; a count read from a file is
    // never negative.
    const char* p = value;
    // strtoull skips white space itself, so the sign is looked for behind it: " -5" gives 0,
    // "12abc" gives 12.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    if (*p == '-')
        return 0;
    return std::strtoull(p, nullptr, 10);
}

std::string XMLInput::elementText(const tinyxml2::XMLElement& element)
{
    // Text behind a child element is not looked for: with an element first the result is empty.
    const tinyxml2::XMLNode* first = element.FirstChild();
    if (!first || !first->ToText())
        return std::string();
    return SerializerBase::decodeText(first->Value());
}

} // namespace tarvik
