/*
 * Converts between property-list XML and a tree of typed nodes. For reading, parse has parseXml
 * fill a document, steps past a plist root and lets plistNodeOf build the tree by recursion; the
 * first fault stops it, with the reason in why. For writing, toXml puts the header and footer
 * around what write produces by recursion over the same nodes. Booleans share integer_ and data
 * bytes share text_, so type_ decides how a field is read.
 */
#include "platform/bundle/PPlistNode.h"

#include "util/Base64.h"
#include "util/XmlReading.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

std::string plistElementText(const tinyxml2::XMLElement* element)
{
    // GetText() returns null for an element without text such as <string/>, which here becomes an
    // empty string.
    const char* text = element->GetText();
    return text ? text : "";
}

// Used for keys and strings. Escaping '>' as well keeps "]]>" out of the text, where XML does not
// allow it.
void plistEscapeInto(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        // A raw carriage return would read back as a line feed.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// Lets numbers and base64 be indented or wrapped over lines. Space inside goes too, so "1 234"
// becomes "1234".
std::string plistWithoutSpace(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out += c;
    return out;
}

// Builds out from one element and, for dict and array, from its children. When it returns false,
// out may already hold the entries read before the fault, so callers must not use it then.
bool plistNodeOf(const tinyxml2::XMLElement* element, PPlistNode& out, std::string& why)
{
    using Type = PPlistNode::Type;
    const std::string tag = element->Name();
    if (tag == "dict") {
        out = PPlistNode(Type::Dict);
        for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key;
             key = key->NextSiblingElement()) {
            if (std::strcmp(key->Name(), "key") != 0) {
                why = "value without a key";
                return false;
            }
            // A dict is a flat run of key, value, key, value. Whatever follows a key is taken as
            // its value, so two keys in a row fail as unknown element <key>.
            const tinyxml2::XMLElement* value = key->NextSiblingElement();
            if (!value) {
                why = "key without a value";
                return false;
            }
            // The value of a repeated key is still parsed before it is dropped, so a fault in it
            // fails the whole list.
            PPlistNode child;
            if (!plistNodeOf(value, child, why))
                return false;
            // The first of equal keys holds.
            if (!out.find(plistElementText(key)))
                out.set(plistElementText(key), std::move(child));
            // Moves on to the value; the loop's own step then reaches the next key.
            key = value;
        }
        return true;
    }
    if (tag == "array") {
        out = PPlistNode(Type::Array);
        for (const tinyxml2::XMLElement* item = element->FirstChildElement(); item;
             item = item->NextSiblingElement()) {
            PPlistNode child;
            if (!plistNodeOf(item, child, why))
                return false;
            out.append(std::move(child));
        }
        return true;
    }
    if (tag == "string") {
        out = PPlistNode::text(plistElementText(element));
        return true;
    }
    if (tag == "true" || tag == "false") {
        out = PPlistNode::boolean(tag == "true");
        return true;
    }
    if (tag == "integer") {
        const std::string text = plistWithoutSpace(plistElementText(element));
        // from_chars does not accept a leading '+', so it is stepped over here.
        const char* begin = text.data() + (!text.empty() && text[0] == '+');
        const char* end = text.data() + text.size();
        int64_t value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // The whole text must be used up: "12px" stops at 'p' and is refused. A number outside the
        // int64_t range sets ec instead of wrapping round.
        if (ec != std::errc() || ptr != end || begin == end) {
            why = "integer \"" + text + "\" is no number";
            return false;
        }
        out = PPlistNode::integer(value);
        return true;
    }
    if (tag == "real") {
        const std::string text = plistWithoutSpace(plistElementText(element));
        double value = 0.0;
        // Unlike strtod, from_chars takes '.' as the decimal point in any locale. It also accepts
        // "inf" and "nan".
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) {
            why = "real \"" + text + "\" is no number";
            return false;
        }
        out = PPlistNode::real(value);
        return true;
    }
    if (tag == "data") {
        const std::string text = plistWithoutSpace(plistElementText(element));
        // The decoder writes straight into this buffer, so it is sized first and then cut to the
        // count of bytes the decoder reports.
        std::string bytes(PBase64DecodedSize(text), '\0');
        uint64_t count = 0;
        int64_t sum = 0;
        PBase64Decode(text, count, sum, bytes.data());
        bytes.resize(count);
        out = PPlistNode::data(std::move(bytes));
        return true;
    }
    // One element of another kind, <date> for example, fails the whole list rather than being
    // skipped.
    why = "unknown element <" + tag + ">";
    return false;
}

void plistIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth), '\t');
}

} // namespace

// This and the next four functions each set the type and the one field that type uses; the other
// value fields keep their defaults.
PPlistNode PPlistNode::text(std::string value)
{
    PPlistNode n(Type::String);
    n.text_ = std::move(value);
    return n;
}

PPlistNode PPlistNode::integer(int64_t value)
{
    PPlistNode n(Type::Integer);
    n.integer_ = value;
    return n;
}

PPlistNode PPlistNode::real(double value)
{
    PPlistNode n(Type::Real);
    n.real_ = value;
    return n;
}

PPlistNode PPlistNode::boolean(bool value)
{
    PPlistNode n(Type::Boolean);
    n.integer_ = value ? 1 : 0;
    return n;
}

// The bytes may include zeros; the string's size, not a terminator, marks their end.
PPlistNode PPlistNode::data(std::string bytes)
{
    PPlistNode n(Type::Data);
    n.text_ = std::move(bytes);
    return n;
}

// Compares keys exactly, one after another. The pointer leads to the stored value itself, so a
// later set() of the same key changes what it shows.
const PPlistNode* PPlistNode::find(const std::string& key) const
{
    for (const auto& [k, v] : entries_)
        if (k == key)
            return &v;
    return nullptr;
}

// An existing key keeps its place and gets the new value, so write() lists keys in the order they
// were first added. The last call wins here, which is why plistNodeOf asks find() before it adds a
// key.
void PPlistNode::set(const std::string& key, PPlistNode value)
{
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

bool PPlistNode::parse(std::string_view xml, PPlistNode& out, std::string& why)
{
    tinyxml2::XMLDocument document;
    if (!parseXml(xml, document, why))
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    // The plist wrapper is optional: a bare <dict> root is read as well. Inside a wrapper only the
    // first element counts, and an empty one is an error.
    if (root && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (!root) {
        why = "no value in the property list";
        return false;
    }
    return plistNodeOf(root, out, why);
}

std::string PPlistNode::toXml() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    // Depth 0 puts the root value at the left margin, level with the plist tag.
    write(out, 0);
    out += "</plist>\n";
    return out;
}

void PPlistNode::write(std::string& out, int depth) const
{
    plistIndent(out, depth);
    switch (type_) {
    case Type::Dict:
        out += "<dict>\n";
        for (const auto& [k, v] : entries_) {
            plistIndent(out, depth + 1);
            out += "<key>";
            plistEscapeInto(out, k);
            out += "</key>\n";
            // A value stands on its own line at the same depth as its key, the flat order that
            // plistNodeOf expects.
            v.write(out, depth + 1);
        }
        plistIndent(out, depth);
        out += "</dict>\n";
        return;
    case Type::Array:
        out += "<array>\n";
        for (const auto& v : items_)
            v.write(out, depth + 1);
        plistIndent(out, depth);
        out += "</array>\n";
        return;
    case Type::String:
        // No line break or indentation may go between the tags, since it would become part of the
        // string.
        out += "<string>";
        plistEscapeInto(out, text_);
        out += "</string>\n";
        return;
    case Type::Integer:
        out += "<integer>" + std::to_string(integer_) + "</integer>\n";
        return;
    case Type::Real: {
        char number[40];
        // 17 significant digits tell any two doubles apart, so 0.1 is written as
        // 0.10000000000000001. The longest result has 24 characters, which fits the buffer.
        std::snprintf(number, sizeof number, "%.17g", real_);
        out += std::string("<real>") + number + "</real>\n";
        return;
    }
    case Type::Boolean:
        out += integer_ ? "<true/>\n" : "<false/>\n";
        return;
    case Type::Data: {
        std::string encoded;
        PBase64Encode(text_.data(), text_.size(), encoded);
        out += "<data>" + encoded + "</data>\n";
        return;
    }
    }
}

} // namespace tarvik
