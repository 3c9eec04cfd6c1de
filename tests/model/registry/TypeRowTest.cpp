/*
 * Checks rows of the module type table, built at compile time from two small classes and one
 * listed-only entry. The first test reads the fields a row took from its declaration, the second
 * passes rows through create and inspects the objects, and the last compares the table with a list
 * of ids. The tests share the constant rows, so a change to kTestTypes has to be followed in the
 * expected values, which address its rows by index.
 */
#include "model/registry/TypeRow.h"

#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Two module types of the tests' own, each its class and its table row(s):
// one type named by kTypeId, one class building two types by kTypeIds.
class Hum : public DeclaredNodlet {
public:
    // typeRow reads this constant for the row's id, and the constructor declares the same
    // constant, so the row and a built object can't disagree.
    static constexpr const char* kTypeId = "com.tarvik.test.Hum";
    explicit Hum(std::uint32_t voices = 1, bool loud = false) : voices(voices), loud(loud)
    {
        declare(kTypeId, "Hum");
        // No inputs and one signal output for each voice, so the output count shows which argument
        // reached the constructor: 4u gives four outputs.
        pins(SignalSample, 0, voices);
    }
    void process() override {}
    const std::uint32_t voices;
    const bool loud;
};

class Tone : public DeclaredNodlet {
public:
    // Pairs a constructor argument with an id. typeIdFor picks the id by kind, so Tone(1) declares
    // com.tarvik.test.Tone2, the same pair its table row names.
    static constexpr TypeIdFor<std::int32_t> kTypeIds[] = {{0, "com.tarvik.test.Tone"}, {1, "com.tarvik.test.Tone2"}};
    explicit Tone(std::int32_t kind = 0) : kind(kind) { declare(typeIdFor(kTypeIds, kind), "Tone"); }
    void process() override {}
    const std::int32_t kind;
};

// The three ways to make a row: one class with one id, one id out of a class's several, and an id
// with a class name but no class behind it. The last has no creator.
constexpr BasicNodletsCatalogue::Row kTestTypes[] = {
    typeRow<Hum>("Hum", "Tests\t"),
    typeRowFor<Tone>("com.tarvik.test.Tone2", "Tone 2", "Tests\tTones\t", 1),
    listedTypeRow("com.tarvik.test.Later", "Later", "Tests\t", "Later", std::uint16_t{3}),
};
// Arguments of every type a row can pass.
constexpr BasicNodletsCatalogue::Row kLoudHum = typeRow<Hum>("Loud Hum", "Tests\t", 4u, true);

using ArgType = BasicNodletsCatalogue::ArgType;

TEST(TypeRow, RowsTakeTheirIdClassAndArgumentsFromTheDeclaration)
{
    // The row is held by reference, which works because the rows are constants at namespace scope
    // and outlive the cases.
    struct Expected {
        const BasicNodletsCatalogue::Row& row;
        const char* typeId;
        const char* className;
        const char* palettePath;
        std::vector<std::pair<ArgType, std::int64_t>> args;
        bool creatable;
    };
    const std::vector<Expected> cases = {
        {kTestTypes[0], "com.tarvik.test.Hum", "Hum", "Tests\tHum", {}, true},
        {kTestTypes[1], "com.tarvik.test.Tone2", "Tone", "Tests\tTones\tTone 2", {{ArgType::Int, 1}}, true},
        {kTestTypes[2], "com.tarvik.test.Later", "Later", "Tests\tLater", {{ArgType::UShort, 3}}, false},
        {kLoudHum, "com.tarvik.test.Hum", "Hum", "Tests\tLoud Hum", {{ArgType::UInt, 4}, {ArgType::Bool, 1}}, true},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.palettePath);
        EXPECT_STREQ(c.row.typeId, c.typeId);
        EXPECT_STREQ(c.row.className, c.className);
        // The path is the row's folder text with the label appended: "Tests\tTones\t" and "Tone 2"
        // give "Tests\tTones\tTone 2".
        EXPECT_EQ(c.row.palettePath(), c.palettePath);
        EXPECT_FALSE(c.row.discreteOnly);
        EXPECT_EQ(c.row.creator != nullptr, c.creatable);
        // Has to stop the test on a mismatch, since the loop below indexes the row's arguments by
        // the expected count.
        ASSERT_EQ(c.row.argCount, c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            EXPECT_EQ(c.row.args[i].type, c.args[i].first);
            EXPECT_EQ(c.row.args[i].value, c.args[i].second);
        }
    }
}

TEST(TypeRow, CreatorsBuildTheClassFromTheRowsArguments)
{
    // create returns a plain pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<Nodlet> hum(BasicNodletsCatalogue::create(kTestTypes[0], kTestTypes[0].creator));
    auto* plain = dynamic_cast<Hum*>(hum.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->voices, 1u);
    EXPECT_FALSE(plain->loud);

    std::unique_ptr<Nodlet> loudHum(BasicNodletsCatalogue::create(kLoudHum, kLoudHum.creator));
    auto* loud = dynamic_cast<Hum*>(loudHum.get());
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->voices, 4u);
    EXPECT_TRUE(loud->loud);
    EXPECT_EQ(loud->getNumOutputs(SignalSample), 4u);

    std::unique_ptr<Nodlet> tone(BasicNodletsCatalogue::create(kTestTypes[1], kTestTypes[1].creator));
    auto* second = dynamic_cast<Tone*>(tone.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, 1);
    EXPECT_EQ(second->getTypeId(), "com.tarvik.test.Tone2");

    LogCapture log;
    // A row without a creator yields null and one error naming its id and class, not a crash.
    EXPECT_EQ(BasicNodletsCatalogue::create(kTestTypes[2], kTestTypes[2].creator), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "new instance of *com.tarvik.test.Later*: Later is not available in this build"});
}

// The test types' own list agrees with their table; a second row for one
// of its ids is caught.
TEST(TypeRow, TheTableFitsItsList)
{
    static constexpr BasicNodletsCatalogue::Listed ids[] = {
        {"com.tarvik.test.Hum"}, {"com.tarvik.test.Tone2"}, {"com.tarvik.test.Later"}};
    EXPECT_EQ(BasicNodletsCatalogue::mismatches(ids, kTestTypes), std::vector<std::string>{});
    std::vector<BasicNodletsCatalogue::Row> twice(std::begin(kTestTypes), std::end(kTestTypes));
    // The loud row carries the id of the first row under another label. The message lists class
    // names, so it shows Hum twice and not "Loud Hum".
    twice.push_back(kLoudHum);
    EXPECT_EQ(BasicNodletsCatalogue::mismatches(ids, twice),
              std::vector<std::string>{"catalogue id *com.tarvik.test.Hum* has 2 type rows: *Hum*, *Hum*"});
}

} // namespace
} // namespace tarvik::test
