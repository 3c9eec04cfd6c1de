#pragma once
#include <string>
#include <string_view>
#include <tinyxml2.h>

namespace tarvik {

// The one way the program reads XML (property lists, patches, presets,
// selections, catalogues): tinyxml2, which stops at a fixed element depth
// instead of recursing without bound. Writers do not go through here: each
// file format writes its exact text with its own writer.

// Deepest element nesting an XML text may have.
constexpr int kMaxXmlDepth = TINYXML2_MAX_ELEMENT_DEPTH;

// The reason parseXml gives for an empty text.
constexpr const char* kEmptyXmlText = "the text is empty";

// Parses text (it need not end in a zero) into document. False with a short
// English reason for the caller's error line when the text is not
// well-formed XML or nests elements deeper than kMaxXmlDepth. Reentrant; any
// non-real-time thread.
bool parseXml(std::string_view text, tinyxml2::XMLDocument& document, std::string& why);

} // namespace tarvik
