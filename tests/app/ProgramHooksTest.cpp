// Every member hook of the sources is named in the program's list of hooks
// (ProgramHooks): a std::function member, a function-pointer member (of a
// type declared as one) or a pointer member to a listener, sink, observer or
// callback class. What the running program holds of the checked ones is
// the start-up tests' (tests/app/startup).
#include "app/NodletApp.h"
#include "app/ProgramHooks.h"
#include "app/SourceScan.h"
#include "support/DocumentHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A class body with what its members' functions, initialisers and nested
// classes hold left out, cut into its declarations.
std::vector<std::string> declarationsOf(const std::string& body)
{
    std::vector<std::string> out(1);
    int depth = 0;
    for (char c : body) {
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            if (depth == 0 && c == '}')
                out.emplace_back();
            continue;
        }
        if (depth > 0)
            continue;
        if (c == ';')
            out.emplace_back();
        else
            out.back() += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    return out;
}

struct HookScan {
    std::set<std::string> hooks;  // "Class::member"
};

std::vector<std::string> headerTexts(const fs::path& src)
{
    std::vector<std::string> texts;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        texts.push_back(withoutComments(text.str()));
    }
    return texts;
}

// The names of the types declared as a function pointer or a std::function.
std::set<std::string> functionTypes(const std::vector<std::string>& texts)
{
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*(?:std::function<|[\w:<>\s\*&,]+\(\s*\*\s*\)\s*\())");
    static const std::regex typedefed(R"(typedef\s+[\w:\s\*&]+\(\s*\*\s*(\w+)\s*\)\s*\()");
    std::set<std::string> names;
    for (const std::string& text : texts)
        for (const std::regex* re : {&alias, &typedefed})
            for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
                names.insert((*it)[1]);
    return names;
}

// The member a declaration makes a hook of, or "".
std::string hookOf(std::string d, const std::set<std::string>& types)
{
    static const std::regex access(R"(^\s*(?:(?:public|private|protected)\s*:\s*)*(?:mutable\s+|const\s+)?)");
    static const std::regex function(R"(^std::function<.*>\s+(\w+)\s*(?:=.*)?$)");
    static const std::regex typed(R"(^(?:std::atomic<)?([\w:]+)>?\s+(\w+)\s*(?:=.*)?$)");
    static const std::regex pointer(R"(^[\w:<>\s\*&,]+\(\s*\*\s*(\w+)\s*\)\s*\(.*\)\s*(?:=.*)?$)");
    static const std::regex listener(
        R"(^(?:std::atomic<)?(?:const\s+)?[\w:]*(?:Listener|Sink|Observer|Callback)\s*\*>?\s*(\w+)\s*(?:=.*)?$)");
    d = std::regex_replace(d, access, "");
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    for (const char* skip : {"static ", "using ", "typedef ", "friend ", "inline static", "template"})
        if (d.rfind(skip, 0) == 0)
            return {};
    std::smatch m;
    if (std::regex_match(d, m, function) || std::regex_match(d, m, pointer) || std::regex_match(d, m, listener))
        return m[1];
    if (std::regex_match(d, m, typed)) {
        const std::string type = m[1];
        if (types.count(type.substr(type.rfind(':') == std::string::npos ? 0 : type.rfind(':') + 1)))
            return m[2];
    }
    return {};
}

HookScan scanHooks(const fs::path& src)
{
    const std::vector<std::string> texts = headerTexts(src);
    const std::set<std::string> types = functionTypes(texts);
    HookScan scan;
    for (const std::string& text : texts)
        for (const ClassRange& c : classesOf(text))
            for (const std::string& d : declarationsOf(text.substr(c.begin + 1, c.end - c.begin - 2)))
                if (const std::string member = hookOf(d, types); !member.empty())
                    scan.hooks.insert(c.name + "::" + member);
    return scan;
}

TEST(ProgramHooks, TheListNamesEveryMemberHookOfTheSources)
{
    const std::string src = sourceTreeFile("src");
    ASSERT_FALSE(src.empty()) << "NODLET_SOURCE_DIR names no source tree";
    const HookScan scan = scanHooks(src);
    ASSERT_GT(scan.hooks.size(), 50u) << "the scan found too few hooks to be reading the sources";
    NodletApp app;
    std::set<std::string> listed;
    for (const ProgramHooks::Hook& hook : ProgramHooks::list(app)) {
        EXPECT_TRUE(listed.insert(hook.name).second) << hook.name << " is listed twice";
        EXPECT_TRUE(hook.checked || !hook.reason.empty()) << hook.name << " is neither checked nor explained";
    }
    const auto named = [&listed](const std::string& hook) {
        return listed.count(hook) || listed.count(hook.substr(0, hook.find("::")) + "::*");
    };
    for (const std::string& hook : scan.hooks)
        EXPECT_TRUE(named(hook)) << hook << " is a member hook the program's list of hooks does not name";
    // A row whose hook is gone from the sources goes too.
    for (const std::string& name : listed) {
        const std::string owner = name.substr(0, name.find("::"));
        bool found = scan.hooks.count(name) != 0;
        for (const std::string& hook : scan.hooks)
            found = found || (name == owner + "::*" && hook.rfind(owner + "::", 0) == 0);
        EXPECT_TRUE(found) << name << " is listed but the sources declare no such hook";
    }
}

} // namespace
} // namespace tarvik::test
