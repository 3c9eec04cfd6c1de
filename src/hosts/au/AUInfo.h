#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// One usable channel layout of one unit: a palette entry and one line of
// "au_x64.cache" (unitCode;version;manufacturer;type;subType;numIns;numOuts;
// category;company;name;multiLayout).
// Plain value; GUI thread.
struct AUInfo {
    uint32_t unitCode = 0;
    uint64_t version = 0;
    uint32_t type = 0;
    uint32_t subType = 0;
    uint32_t manufacturer = 0;
    int32_t numIns = 0;
    int32_t numOuts = 0;
    std::string category;
    std::string company;
    std::string name;
    bool multiLayout = false;

    // "%u_%u_%u_%d_%d" of manufacturer, type, subtype, ins, outs.
    std::string moduleId() const;
    // The older id "%u_%d_%d" of unitCode, ins, outs.
    std::string olderId() const;
    std::string toLine() const;
    // False (out untouched) for a line of fewer than 11 fields.
    static bool fromLine(const std::string& line, AUInfo& out);

    // The palette category of a component type ("AU Effects" ...); empty
    // for a type that is not enumerated.
    static std::string categoryOf(uint32_t type);
    // A component name "Maker: Unit": the part before the first ": " (the
    // whole name without one), and the part after it (empty without one).
    static std::string companyOf(const std::string& componentName);
    static std::string nameOf(const std::string& componentName);
    // A text fit for the ";"-separated files: ";" and line breaks become "_".
    static std::string fieldText(const std::string& text);
    // Four characters of a code, a byte that is not printable shown as "_".
    static std::string codeText(uint32_t code);
};

// One installed component as enumerated, and one line of
// "au_x64_blacklist.cache" (manufacturer;type;subType;version;company).
struct AUComponentInfo {
    uint32_t manufacturer = 0;
    uint32_t type = 0;
    uint32_t subType = 0;
    uint64_t version = 0;
    std::string company;

    bool operator==(const AUComponentInfo& other) const = default;
    std::string toLine() const;
    static bool fromLine(const std::string& line, AUComponentInfo& out);
};

// The ";"-separated fields of a line, empty ones kept.
std::vector<std::string> splitAUFields(const std::string& line);

} // namespace tarvik
