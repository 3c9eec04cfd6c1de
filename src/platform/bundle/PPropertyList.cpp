/*
 * Turns an XML property list into a flat table of the top dictionary's values. readFile loads the
 * text through readWhole and passes it to parse, which walks the dictionary's children as key and
 * value pairs and converts each value with valueOf. The reason for a failure travels back in a
 * string: readFile logs it, while parse leaves that to its caller. One badly paired entry drops
 * the whole list, so a caller gets a complete list or null.
 */
#include "platform/bundle/PPropertyList.h"

#include "util/Log.h"
#include "util/XmlReading.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace tarvik {

namespace {

constexpr size_t kMaxPropertyListBytes = 1u << 20;

bool readWhole(const std::string& path, std::string& text, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = strerror(errno);
        return false;
    }
    // The size is taken before any memory is reserved, so an oversized file is refused unread. A
    // stream that cannot tell its position gives -1 and leaves by the same exit; exactly 1 MiB
    // still passes.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxPropertyListBytes) {
        why = "larger than 1 MiB";
        return false;
    }
    in.seekg(0);
    text.assign(size_t(size), '\0');
    if (!in.read(text.data(), size)) {
        why = "read failed";
        return false;
    }
    return true;
}

std::string elementText(const tinyxml2::XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// A number counts only when its whole text converts. "12abc" leaves 12 in integer but keeps the
// type Other, so look at type before using a number.
PPropertyList::Value valueOf(const tinyxml2::XMLElement* element)
{
    using Type = PPropertyList::Value::Type;
    PPropertyList::Value value;
    const std::string tag = element->Name();
    if (tag == "string") {
        value.type = Type::Text;
        value.text = elementText(element);
    } else if (tag == "true" || tag == "false") {
        value.type = Type::Boolean;
        value.integer = tag == "true" ? 1 : 0;
    } else if (tag == "integer") {
        const std::string text = elementText(element);
        const char* begin = text.data();
        const char* end = begin + text.size();
        // from_chars accepts a minus sign but no plus, so "+5" is read from the 5 on.
        if (begin != end && *begin == '+')
            ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value.integer);
        if (ec == std::errc() && ptr == end && begin != end)
            value.type = Type::Integer;
    } else if (tag == "real") {
        const std::string text = elementText(element);
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value.real);
        if (ec == std::errc() && ptr == text.data() + text.size() && !text.empty())
            value.type = Type::Real;
    }
    return value;
}

} // namespace

std::unique_ptr<PPropertyList> PPropertyList::readFile(const std::string& path)
{
    struct stat info{};
    // Tested before opening, so that a file that does not exist gives null without the log entry a
    // failed readWhole causes.
    if (stat(path.c_str(), &info) != 0)
        return nullptr;
    std::string text;
    std::string why;
    if (!readWhole(path, text, why)) {
        Log::error("Cannot read property list %s: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    auto list = parse(text, why);
    if (!list)
        Log::error("Property list %s is not usable: %s", path.c_str(), why.c_str());
    return list;
}

std::unique_ptr<PPropertyList> PPropertyList::parse(std::string_view text, std::string& why)
{
    tinyxml2::XMLDocument document;
    if (!parseXml(text, document, why))
        return nullptr;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (!root || std::strcmp(root->Name(), "dict") != 0) {
        why = "no dictionary at the top";
        return nullptr;
    }
    auto list = std::make_unique<PPropertyList>();
    // Each pass uses up two siblings: the body moves key onto its value, and the loop step then
    // goes on to the next key.
    for (const tinyxml2::XMLElement* key = root->FirstChildElement(); key;
         key = key->NextSiblingElement()) {
        if (std::strcmp(key->Name(), "key") != 0) {
            why = "value without a key";
            return nullptr;
        }
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value) {
            why = "key without a value";
            return nullptr;
        }
        // The first of equal keys holds.
        list->values_.emplace(elementText(key), valueOf(value));
        key = value;
    }
    return list;
}

const PPropertyList::Value* PPropertyList::find(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

} // namespace tarvik
