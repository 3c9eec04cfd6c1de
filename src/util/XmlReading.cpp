#include "util/XmlReading.h"

namespace tarvik {

bool parseXml(std::string_view text, tinyxml2::XMLDocument& document, std::string& why)
{
    // An empty text would make tinyxml2 measure a text that is not there.
    if (text.empty()) {
        why = kEmptyXmlText;
        return false;
    }
    const tinyxml2::XMLError error = document.Parse(text.data(), text.size());
    if (error == tinyxml2::XML_SUCCESS)
        return true;
    if (error == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)
        why = "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels (line " +
              std::to_string(document.ErrorLineNum()) + ")";
    else
        why = document.ErrorStr();
    return false;
}

} // namespace tarvik
