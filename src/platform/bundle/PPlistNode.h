#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

// A whole property-list value tree (dictionaries keep their key order,
// arrays, strings, integers, reals, booleans and data), read from and
// written to the XML property-list form. Units of the unit layer hand their
// class information and preset files over in this form.
//
// A plain value; reentrant, any non-real-time thread.
class PPlistNode {
public:
    enum class Type { Dict, Array, String, Integer, Real, Boolean, Data };

    PPlistNode() = default;
    explicit PPlistNode(Type type) : type_(type) {}
    static PPlistNode text(std::string value);
    static PPlistNode integer(int64_t value);
    static PPlistNode real(double value);
    static PPlistNode boolean(bool value);
    static PPlistNode data(std::string bytes);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }

    // Dictionary: the value of a key, or null; set replaces or appends.
    const PPlistNode* find(const std::string& key) const;
    void set(const std::string& key, PPlistNode value);
    const std::vector<std::pair<std::string, PPlistNode>>& entries() const { return entries_; }
    // Array.
    void append(PPlistNode value) { items_.push_back(std::move(value)); }
    const std::vector<PPlistNode>& items() const { return items_; }

    // String text, data bytes (as a string), or the number's text.
    const std::string& textValue() const { return text_; }
    int64_t integerValue() const { return integer_; }
    double realValue() const { return real_; }
    bool boolValue() const { return integer_ != 0; }
    void setText(std::string value) { text_ = std::move(value); }

    // The tree of an XML property list; false with a reason when the text is
    // not one (unknown elements, keys without values, too deep).
    static bool parse(std::string_view xml, PPlistNode& out, std::string& why);
    // The XML property-list text of the tree.
    std::string toXml() const;

private:
    void write(std::string& out, int depth) const;

    Type type_ = Type::Dict;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::vector<std::pair<std::string, PPlistNode>> entries_;
    std::vector<PPlistNode> items_;
};

} // namespace tarvik
