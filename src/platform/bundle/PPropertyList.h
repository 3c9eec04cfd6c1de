#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarvik {

// One property-list dictionary read from an XML property-list file (the
// bundle's Info.plist and the side-car list beside the application bundle).
// Only the top-level dictionary's scalar values are kept; nested arrays and
// dictionaries, dates and data are recorded as Other.
//
// Immutable once read: any thread may look values up.
class PPropertyList {
public:
    struct Value {
        enum class Type { Integer, Real, Boolean, Text, Other };
        Type type = Type::Other;
        int64_t integer = 0; // Integer; Boolean as 0 or 1
        double real = 0.0;
        std::string text;
    };

    // Reads and parses the file; null when it is missing, larger than 1 MiB
    // or not a property list with a dictionary at its top (logged, except
    // a missing file).
    static std::unique_ptr<PPropertyList> readFile(const std::string& path);
    // Parses the text of a property list; null with a reason when it is not
    // one (also when it nests elements deeper than kMaxXmlDepth).
    static std::unique_ptr<PPropertyList> parse(std::string_view text, std::string& why);

    const Value* find(const std::string& key) const;
    size_t size() const { return values_.size(); }

private:
    std::map<std::string, Value> values_;
};

} // namespace tarvik
