// Every interface the lower layers declare for the program has the
// program's implementation or a reason it needs none, and the list names
// every one the sources hold: a virtual whose default does nothing (or
// answers a constant) and an abstract class the lower layers cast to.
#include "app/ProgramInterfaces.h"
#include "app/SourceScan.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A body that does nothing: empty, "(void)name;" statements, or a constant.
bool doesNothing(const std::string& body)
{
    // The body is matched with its white space squeezed out, which is why the pattern has
    // "returnfalse;" and no blanks. An empty body matches as zero "(void)" statements, and
    // "(void)a; (void)b;" as two. "return 1;" is none of the constants, so that default counts as
    // doing something.
    static const std::regex nothing(R"((\(void\)\w+;)*|return(false|true|0|0\.0|-1|nullptr|\{\}|"");)");
    return std::regex_match(squeezed(body), nothing);
}

// Filled across many files, so the sets fold repeated finds into one. Cast targets and abstract
// classes are bare class names without a namespace, which lets the two sets be compared by name.
struct Scan {
    std::set<std::string> emptyVirtuals;  // "Class::function"
    std::set<std::string> abstractClasses;
    std::set<std::string> castTargets;
};

void scanHeader(const std::string& text, Scan& scan)
{
    // The ranges are offsets into this text, so they go only with positions found in the same
    // string.
    const std::vector<ClassRange> classes = classesOf(text);
    static const std::regex pure(R"(\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*0\s*;)");
    for (const ClassRange& c : classes)
        if (std::regex_search(text.begin() + long(c.begin), text.begin() + long(c.end), pure))
            scan.abstractClasses.insert(c.name);
    // Steps over the seven letters of "virtual" so that the next search finds a later one.
    for (size_t at = text.find("virtual"); at != std::string::npos; at = text.find("virtual", at + 7)) {
        const size_t paren = text.find('(', at);
        // A ";" or "{" ahead of the first "(" means the word starts no function here, as in "class
        // A : virtual B {", where it belongs to a base class.
        const size_t stop = text.find_first_of(";{", at);
        if (paren == std::string::npos || stop < paren)
            continue;
        // The name is read backwards from the parenthesis: blanks first, then letters, digits and
        // underscores. "virtual void changed (int)" gives "changed".
        size_t nameEnd = paren;
        while (nameEnd > at && std::isspace(static_cast<unsigned char>(text[nameEnd - 1])))
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > at && (std::isalnum(static_cast<unsigned char>(text[nameBegin - 1])) || text[nameBegin - 1] == '_'))
            --nameBegin;
        // The search goes on behind the whole parameter list, so a "=" of a default argument is
        // not taken for the function's own. Whichever comes first then decides: ";" is a
        // declaration only, "=" a pure or defaulted function, and only "{" opens a body to judge.
        const size_t after = closing(text, paren);
        const size_t end = text.find_first_of(";{=", after);
        if (end == std::string::npos || text[end] != '{')
            continue;
        // closing() answers the index past the "}", so the length takes off 2 for both braces.
        // With "{ }" at 10 it answers 13, and one character from index 11 is the body.
        if (doesNothing(text.substr(end + 1, closing(text, end) - end - 2)))
            scan.emptyVirtuals.insert(enclosing(classes, at) + "::" + text.substr(nameBegin, nameEnd - nameBegin));
    }
}

void scanCasts(const std::string& text, Scan& scan)
{
    // Namespaces and const are dropped: "dynamic_cast<const a::Foo*>" gives "Foo", the form in
    // which classesOf() names a class.
    static const std::regex cast(R"(dynamic_cast<\s*(?:const\s+)?(?:\w+::)*(\w+)\s*[*&])");
    for (std::sregex_iterator it(text.begin(), text.end(), cast), end; it != end; ++it)
        scan.castTargets.insert((*it)[1]);
}

// The layers below the program: everything but the windows and the program.
Scan scanLowerLayers(const fs::path& src)
{
    Scan scan;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        // The generic form has forward slashes on every platform, which the "widgets/" and "app/"
        // prefixes below rely on.
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Comments go first, so a virtual or a cast that is only written about does not count as
        // code.
        const std::string code = withoutComments(text.str());
        if (ext == ".h" && rel.rfind("widgets/", 0) != 0 && rel.rfind("app/", 0) != 0)
            scanHeader(code, scan);
        // Casts are gathered from headers and .cpp files alike, while the interfaces are taken
        // from headers alone.
        if (rel.rfind("widgets/", 0) != 0 && rel.rfind("app/", 0) != 0)
            scanCasts(code, scan);
    }
    return scan;
}


TEST(ProgramInterfaces, EachHasTheProgramsImplementationOrAReason)
{
    // The capture has to stand before the call that logs, or the messages checked below would be
    // missed.
    LogCapture log;
    ProgramInterfaces::logUnaccounted();
    std::set<std::string> names;
    for (const ProgramInterfaces::Interface& interface : ProgramInterfaces::list()) {
        EXPECT_TRUE(names.insert(interface.name).second) << interface.name << " is listed twice";
        EXPECT_TRUE(interface.accounted()) << interface.name << " is not implemented by "
                                           << interface.implementedBy;
        // The message is expected exactly for the interfaces that are not accounted for. The "
        // has" behind the name keeps one name from matching the message of a longer name that
        // begins with it.
        EXPECT_EQ(log.contains("program interface " + interface.name + " has"), !interface.accounted());
    }
}

TEST(ProgramInterfaces, TheListNamesEveryInterfaceTheLowerLayersDeclare)
{
    const std::string src = sourceTreeFile("src");
    ASSERT_FALSE(src.empty()) << "NODLET_SOURCE_DIR names no source tree";
    const Scan scan = scanLowerLayers(src);
    // An empty scan would let the loop over the functions pass without checking anything.
    ASSERT_FALSE(scan.emptyVirtuals.empty());
    std::set<std::string> listed;
    for (const ProgramInterfaces::Interface& interface : ProgramInterfaces::list())
        listed.insert(interface.name);
    // A row "Foo::*" stands for all functions of Foo: "Foo::changed" is looked up as itself, then
    // as "Foo::*".
    const auto named = [&listed](const std::string& name) {
        return listed.count(name) || listed.count(name.substr(0, name.find("::")) + "::*");
    };
    for (const std::string& function : scan.emptyVirtuals)
        EXPECT_TRUE(named(function)) << function << " does nothing by default and is not listed";
    // A class that is cast to but has no pure function in the scanned headers needs no row. An
    // abstract one needs a row with its bare name, as a "::*" row does not cover it here.
    for (const std::string& target : scan.castTargets) {
        if (scan.abstractClasses.count(target)) {
            EXPECT_TRUE(listed.count(target)) << "the abstract class " << target << " is a cast target and is not listed";
        }
    }
    // A row whose interface is gone from the sources goes too.
    for (const std::string& name : listed) {
        // A row without "::" is its own owner, since substr() then takes the whole name. The "::"
        // added to the owner below keeps functions of "FooBar" from justifying a row "Foo::*".
        const std::string owner = name.substr(0, name.find("::"));
        bool found = scan.emptyVirtuals.count(name) || scan.castTargets.count(name);
        for (const std::string& function : scan.emptyVirtuals)
            found = found || (name == owner + "::*" && function.rfind(owner + "::", 0) == 0);
        EXPECT_TRUE(found) << name << " is listed but the sources declare no such interface";
    }
}

} // namespace
} // namespace tarvik::test
