#pragma once
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tarvik {

// True when the element is called name.
inline bool named(const tinyxml2::XMLElement& e, const char* name) { return std::strcmp(e.Name(), name) == 0; }

// Reading side of the documents: parses a file or a text into a tinyxml2
// document (converted to UTF-8 first, SerializerBase::documentToUtf8), and
// reads attributes and element texts the lenient way the formats ask for.
// Parsing goes through parseXml, which refuses elements nested deeper than
// kMaxXmlDepth, so builders that recurse along the tree stay bounded.
//
// Static helpers; reentrant. Main thread in practice (the serializers').
class XMLInput {
public:
    // Largest document read (a patch with its embedded state blocks).
    static constexpr uint64_t kMaxDocumentBytes = uint64_t(512) << 20;

    // False (with a reason in error) when the file cannot be read, is larger
    // than kMaxDocumentBytes or is not well-formed XML.
    static bool parseFile(const std::string& path, tinyxml2::XMLDocument& document, std::string& error);
    static bool parseText(const std::string& text, tinyxml2::XMLDocument& document, std::string& error);

    // The first element child of the document, or null.
    static tinyxml2::XMLElement* rootElement(tinyxml2::XMLDocument& document);

    // The attribute's text (control escape undone); fallback when absent.
    static std::string text(const tinyxml2::XMLElement& element, const char* name,
                            const std::string& fallback = std::string());
    static bool has(const tinyxml2::XMLElement& element, const char* name);
    // strtol / strtoul in base 10: absent, empty or not starting with a
    // number gives fallback / 0; trailing text is ignored; out-of-range
    // values are clamped to the type.
    static int64_t integer(const tinyxml2::XMLElement& element, const char* name, int64_t fallback = 0);
    static uint64_t unsignedInteger(const tinyxml2::XMLElement& element, const char* name);
    // The element's text (its first child when that is text), or empty.
    static std::string elementText(const tinyxml2::XMLElement& element);
};

} // namespace tarvik
