#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The declared shape of every creatable built-in module type: its pins after
// init at a fixed DSP setting and its full parameter list (everything a
// patch or preset stores or the generic panel shows). It is compared with a
// golden file kept beside this test, one per variant, so that reworking how
// modules are declared cannot change a saved form unnoticed.
//
// Regenerate the golden file only when a change of a module's declaration is
// intended (a new module type, a deliberate fix), never to make a difference
// go away:
//     NODLET_UPDATE_GOLDEN=1 build/tests/modules_tests_64 --gtest_filter='CatalogueParameters.*'
//     NODLET_UPDATE_GOLDEN=1 build/tests/modules_tests_32 --gtest_filter='CatalogueParameters.*'
// and review the diff of tests/modules/golden/ before committing it.

namespace tarvik::test {
namespace {

#ifdef NODLET_DISCRETE
constexpr const char* kGoldenName = "catalogue-parameters-64.txt";
#else
constexpr const char* kGoldenName = "catalogue-parameters-32.txt";
#endif

std::string goldenPath()
{
    // Appended in place: gcc 12 takes the temporaries of a chain of + for
    // writes past a string's bounds (-Warray-bounds).
    std::string path(NODLET_TESTS_SOURCE_DIR);
    path += "/modules/golden/";
    path += kGoldenName;
    return path;
}

// The shortest text that reads back as the same double.
std::string number(double x)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

// Quoted, with control characters, quotes and backslashes escaped, so that
// every entry stays on one line.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

const char* typeName(int type)
{
    switch (type) {
    case Parameter::RealType: return "real";
    case Parameter::StringType: return "string";
    case Parameter::BoolType: return "bool";
    case Parameter::IntType: return "int";
    default: return "?";
    }
}

std::string valueOf(const Parameter& p)
{
    switch (p.getType()) {
    case Parameter::RealType: {
        double v = 0;
        p.getValue(v);
        return number(v);
    }
    case Parameter::BoolType: {
        bool v = false;
        p.getValue(v);
        return v ? "true" : "false";
    }
    case Parameter::IntType: {
        int v = 0;
        p.getValue(v);
        return std::to_string(v);
    }
    default: return quoted(p.getStringValue());
    }
}

void describePins(Nodlet& module, int direction, std::ostream& out)
{
    const std::vector<PinInfo>& pins = module.getConnectors(direction);
    out << (direction == Nodlet::Outputs ? "  outputs" : "  inputs") << ' ' << pins.size() << '\n';
    for (const PinInfo& pin : pins)
        out << "    " << pin.index << " type=" << pin.type << " #" << pin.indexInType << ' '
            << quoted(pin.name) << '\n';
}

// One line: type and values first, then the shape (range, format, control,
// flags, user range, mutation); a parameter of the same shape as the one
// before it (long tables of points) writes "=" for its shape.
void describeParameter(const Parameter& p, std::string& previousShape, std::ostream& out)
{
    std::ostringstream f;
    f << "min=" << number(p.getMin()) << " max=" << number(p.getMax()) << " step=" << number(p.getStep())
      << " unit=" << quoted(p.getUnit()) << " decimals=" << p.getDecimals() << " curve=" << p.getCurve()
      << " gui=" << p.getGUIKind() << " visible=" << p.isVisible() << " remote=" << p.isRemote()
      << " saveable=" << p.isSaveable() << " state=" << p.getState() << " locked=" << p.isLockedForRandom()
      << " trigger=" << p.isTrigger() << " choice=" << p.isChoice() << " user=" << number(p.getUserMin()) << ".."
      << number(p.getUserMax()) << " defaultUser=" << number(p.getDefaultUserMin()) << ".."
      << number(p.getDefaultUserMax()) << " mutation=" << number(p.getMutationFactor())
      << " defaultMutation=" << number(p.getDefaultMutationFactor());
    const std::string shape = f.str();
    out << "  param " << p.getId() << ' ' << quoted(p.getName()) << ' ' << typeName(p.getType())
        << " value=" << valueOf(p) << " text=" << quoted(p.getStringValue())
        << " defaultText=" << quoted(p.getDefaultText()) << ' ' << (shape == previousShape ? "=" : shape) << '\n';
    previousShape = shape;
    const std::vector<std::string> choices = p.getChoices();
    if (!choices.empty()) {
        out << "    choices";
        for (const std::string& c : choices)
            out << ' ' << quoted(c);
        out << '\n';
    }
    Parameter::Properties properties;
    p.copyPropertiesTo(properties);
    for (const auto& [key, value] : properties)
        out << "    property " << quoted(key) << '=' << quoted(value) << '\n';
}

// Every creatable type of this build's catalogue, in table order, keyed by
// type id; the text of each begins with its "type" line.
std::vector<std::pair<std::string, std::string>> describeCatalogue()
{
    std::vector<std::pair<std::string, std::string>> types;
    LogCapture quiet;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        std::ostringstream out;
        DSPInfo dsp(44100, 256, 512, 2, 0, 0);
        FakeNodletContext context(&dsp);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        out << "type " << row.typeId;
        if (!module) {
            out << " not created\n";
            types.emplace_back(row.typeId, out.str());
            continue;
        }
        module->setContext(&context);
        module->init(&context, &dsp);
        out << ' ' << quoted(module->getInstanceName()) << " module=" << quoted(module->getTypeId())
            << " flags=" << module->getFlags() << " gui=" << module->getGUIType() << '\n';
        describePins(*module, Nodlet::Inputs, out);
        describePins(*module, Nodlet::Outputs, out);
        std::vector<Parameter*> parameters;
        module->getParameters(parameters);
        std::string previousFields;
        for (const Parameter* p : parameters)
            describeParameter(*p, previousFields, out);
        module.reset();
        types.emplace_back(row.typeId, out.str());
    }
    return types;
}

// The golden file split into the same per-type texts.
std::map<std::string, std::string> readGolden(std::vector<std::string>& order)
{
    std::map<std::string, std::string> types;
    std::ifstream in(goldenPath());
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.rfind("type ", 0) == 0) {
            const size_t end = line.find(' ', 5);
            current = line.substr(5, end == std::string::npos ? std::string::npos : end - 5);
            order.push_back(current);
        }
        if (!current.empty())
            types[current] += line + '\n';
    }
    return types;
}

// The lines of a and b that differ, each marked - (golden) or + (now).
std::string lineDiff(const std::string& golden, const std::string& now)
{
    std::vector<std::string> a, b;
    std::istringstream ia(golden), ib(now);
    for (std::string l; std::getline(ia, l);)
        a.push_back(l);
    for (std::string l; std::getline(ib, l);)
        b.push_back(l);
    // Longest common subsequence: the lists are short (a module's lines).
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1])) {
            out += "  - " + a[i++] + '\n';
        } else {
            out += "  + " + b[j++] + '\n';
        }
    }
    return out;
}

TEST(CatalogueParameters, EveryTypeMatchesTheGoldenFile)
{
    const auto types = describeCatalogue();
    ASSERT_GT(types.size(), 100u);

    if (const char* update = std::getenv("NODLET_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream out(goldenPath(), std::ios::trunc);
        for (const auto& [id, text] : types)
            out << text;
        ASSERT_TRUE(out.good()) << "cannot write " << goldenPath();
        GTEST_SKIP() << "wrote " << goldenPath();
    }

    std::vector<std::string> goldenOrder;
    const auto golden = readGolden(goldenOrder);
    ASSERT_FALSE(golden.empty()) << "no golden file at " << goldenPath();

    std::vector<std::string> nowOrder;
    for (const auto& [id, text] : types) {
        nowOrder.push_back(id);
        auto it = golden.find(id);
        if (it == golden.end()) {
            ADD_FAILURE() << id << " is not in the golden file (a new type? see the comment at the top)";
            continue;
        }
        EXPECT_TRUE(it->second == text) << id << " differs from the golden file:\n" << lineDiff(it->second, text);
    }
    for (const std::string& id : goldenOrder)
        if (std::find(nowOrder.begin(), nowOrder.end(), id) == nowOrder.end())
            ADD_FAILURE() << id << " is in the golden file but can no longer be created";
}

} // namespace
} // namespace tarvik::test
