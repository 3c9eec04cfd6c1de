#pragma once
// What the program's tests read of the source tree: C++ text without its
// comments, bracket matching and the classes of a header with the range of
// their bodies (the interfaces' and the member hooks' lists are checked
// against what the sources declare).
#include <cctype>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace tarvik::test {

inline std::string withoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The index just past the bracket that closes the one at open.
inline size_t closing(const std::string& text, size_t open)
{
    const char in = text[open];
    const char out = in == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == in)
            ++depth;
        else if (text[i] == out && --depth == 0)
            return i + 1;
    }
    return text.size();
}

inline std::string squeezed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// The classes of a header with the range of their bodies.
struct ClassRange {
    std::string name;
    size_t begin, end;
};

inline std::vector<ClassRange> classesOf(const std::string& text)
{
    static const std::regex head(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{()]*)?\{)");
    std::vector<ClassRange> out;
    for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
        const size_t open = size_t(it->position(0) + it->length(0) - 1);
        out.push_back({(*it)[1], open, closing(text, open)});
    }
    return out;
}

inline std::string enclosing(const std::vector<ClassRange>& classes, size_t at)
{
    std::string name;
    size_t begin = 0;
    for (const ClassRange& c : classes)
        if (c.begin < at && at < c.end && c.begin >= begin) {
            name = c.name;
            begin = c.begin;
        }
    return name;
}

} // namespace tarvik::test
