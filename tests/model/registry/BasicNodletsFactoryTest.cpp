/*
 * Drives BasicNodletsFactory through a seven-row test table and through the full catalogue. A type
 * id passed to create() leads to a row, the row to its creator, and a made module to one rename
 * event in the fake context, whose text the naming tests read back. list() has to run before
 * create(), because ids are unknown until they are listed. The global flaky steers one creator,
 * and LogCapture holds the lines that explain refusals.
 */
#include "model/registry/BasicNodletsFactory.h"

#include "support/LogCapture.h"
#include "model/registry/InstantiationException.h"
#include "model/module/Nodlet.h"
#include "model/module/Sample.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;
using tarvik::test::LogCapture;
using Row = BasicNodletsCatalogue::Row;
using ArgType = BasicNodletsCatalogue::ArgType;

namespace basic_nodlets_factory_test {

// Hands declare() the type id the base already reports, so a subclass supplies nothing but its
// default name.
class NamedTestNodlet : public Nodlet {
public:
    explicit NamedTestNodlet(std::string defaultName) { declare(getTypeId(), std::move(defaultName)); }
    void process() override {}
};

struct TestGate : NamedTestNodlet {
    TestGate() : NamedTestNodlet("Gate") {}
};

// The defaulted argument lets one class serve two creators: createNodlet<TestDelay> leaves variant
// at 0, while createNodlet<TestDelay, std::int32_t> passes on the row's value.
struct TestDelay : NamedTestNodlet {
    explicit TestDelay(std::int32_t v = 0) : NamedTestNodlet("Delay Line"), variant(v) {}
    std::int32_t variant;
};

// 130 characters are more than the rename text holds, so the name test can see where it is cut.
struct TestLongName : NamedTestNodlet {
    TestLongName() : NamedTestNodlet(std::string(130, 'L')) {}
};

// What the next "com.tarvik.Flaky" creation does.
enum class Flaky { Make, ReturnNull, Throw };
// Global because a creator receives just the row and has no other way to learn what the test
// wants; SetUp() puts it back to Make.
Flaky flaky = Flaky::Make;

// The module is a TestGate, so names made for this id start with "Gate" and not "Flaky".
Nodlet* createFlaky(const Row&)
{
    if (flaky == Flaky::ReturnNull)
        return nullptr;
    if (flaky == Flaky::Throw)
        throw InstantiationException("no device");
    return new TestGate;
}

// Row order must match the creators array in testCreatorOf(), which is indexed by position. The
// Mismatch row pairs a Bool argument with a creator that takes an int32_t.
constexpr Row kTestRows[] = {
    {"com.tarvik.Gate", "Gate", "Building Blocks\t", "TestGate", 0, {}, false},
    {"com.tarvik.DelayLine", "Delay Line", "Building Blocks\t", "TestDelay", 0, {}, false},
    {"com.tarvik.DelayLine2", "Delay Line 2", "Building Blocks\t", "TestDelay", 1, {{ArgType::Int, 1}}, false},
    {"com.tarvik.Long", "Long", "Test\t", "TestLongName", 0, {}, false},
    {"com.tarvik.Flaky", "Flaky", "Test\t", "TestGate", 0, {}, false},
    {"com.tarvik.NotBuilt", "Not Built", "Test\t", "Missing", 0, {}, false},
    {"com.tarvik.Mismatch", "Mismatch", "Test\t", "TestDelay", 1, {{ArgType::Bool, 1}}, false},
};

// The creators of kTestRows, by row ("com.tarvik.NotBuilt" has none).
BasicNodletsCatalogue::Creator testCreatorOf(const Row& row)
{
    // Sized from the table: a surplus creator does not compile, but one left off the end becomes
    // nullptr and its row then counts as not built.
    constexpr BasicNodletsCatalogue::Creator creators[std::size(kTestRows)] = {
        &createNodlet<TestGate>, &createNodlet<TestDelay>, &createNodlet<TestDelay, std::int32_t>,
        &createNodlet<TestLongName>, &createFlaky, nullptr, &createNodlet<TestDelay, std::int32_t>,
    };
    // Works on the row's address, so it needs a reference into kTestRows and not a copy:
    // com.tarvik.DelayLine2 sits at kTestRows + 2 and gets creator 2.
    return creators[static_cast<std::size_t>(&row - kTestRows)];
}

class BasicNodletsFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        flaky = Flaky::Make;
        std::vector<FactoryEntry> entries;
        // The entries are thrown away; the call is made because listing registers the ids.
        factory.list(entries);
    }

    // Creates typeId and answers the name its rename event asks for ("" when
    // nothing was made).
    std::string createAndName(const std::string& typeId)
    {
        // Taken before creation so that the check below proves exactly one event was added, which
        // makes back() this module's event.
        const std::size_t before = context.events.size();
        std::unique_ptr<Nodlet> nodlet(factory.create(&context, typeId));
        if (!nodlet)
            return "";
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(nodlet->getContext(), &context);
        EXPECT_EQ(context.events.size(), before + 1);
        const InstanceEvent& event = context.events.back();
        EXPECT_EQ(event.kind, unsigned(InstanceEvent::Rename));
        EXPECT_EQ(std::string(event.uid), nodlet->getUID());
        return std::string(event.longText());
    }

    // Declared first, so it is capturing before the factory is constructed and still there when
    // the factory is destroyed.
    LogCapture log;
    FakeNodletContext context;
    BasicNodletsFactory factory{kTestRows, &testCreatorOf};
};

} // namespace basic_nodlets_factory_test
using namespace basic_nodlets_factory_test;

TEST_F(BasicNodletsFactoryTest, NamesFromDefaultNameAndPerIdNumber)
{
    EXPECT_EQ(createAndName("com.tarvik.Gate"), "Gate_0");
    EXPECT_EQ(createAndName("com.tarvik.Gate"), "Gate_1");
    // Numbering is per id, the name is the class's.
    EXPECT_EQ(createAndName("com.tarvik.DelayLine"), "Delay Line_0");
    // Number 0 again, although DelayLine has just used it: the two ids share a class name but not
    // a counter.
    EXPECT_EQ(createAndName("com.tarvik.DelayLine2"), "Delay Line_0");
    EXPECT_EQ(createAndName("com.tarvik.DelayLine2"), "Delay Line_1");
    EXPECT_EQ(createAndName("com.tarvik.Gate"), "Gate_2");

    // 130 letters plus "_0" make 132 characters, of which the first 126 arrive, so the number is
    // lost for a name this long.
    const std::string longName = createAndName("com.tarvik.Long");
    EXPECT_EQ(longName, std::string(126, 'L'));
}

TEST_F(BasicNodletsFactoryTest, RowArgumentsReachTheConstructor)
{
    std::unique_ptr<Nodlet> plain(factory.create(&context, "com.tarvik.DelayLine"));
    std::unique_ptr<Nodlet> variant(factory.create(&context, "com.tarvik.DelayLine2"));
    ASSERT_TRUE(plain && variant);
    // The casts hold because rows 1 and 2 of the table both have TestDelay creators.
    EXPECT_EQ(static_cast<TestDelay*>(plain.get())->variant, 0);
    EXPECT_EQ(static_cast<TestDelay*>(variant.get())->variant, 1);
    // The name is only requested: it changes when the instance handles the event.
    EXPECT_EQ(plain->getName(), "");
}

TEST_F(BasicNodletsFactoryTest, FailedCreationsUseUpTheirNumber)
{
    EXPECT_EQ(factory.create(&context, "com.tarvik.Nope"), nullptr);
    EXPECT_TRUE(log.contains("new instance of *com.tarvik.Nope* unknown type!"));

    flaky = Flaky::ReturnNull;
    EXPECT_EQ(factory.create(&context, "com.tarvik.Flaky"), nullptr);
    flaky = Flaky::Throw;
    EXPECT_THROW(factory.create(&context, "com.tarvik.Flaky"), InstantiationException);
    flaky = Flaky::Make;
    // The null result took number 0 and the exception number 1, which leaves 2 for the first
    // success.
    EXPECT_EQ(createAndName("com.tarvik.Flaky"), "Gate_2");
    // One event after several attempts: a failed creation posts none.
    EXPECT_EQ(context.events.size(), 1u);

    // Rows that cannot make their module say why and return nothing.
    EXPECT_EQ(factory.create(&context, "com.tarvik.NotBuilt"), nullptr);
    EXPECT_TRUE(log.contains("new instance of *com.tarvik.NotBuilt*: Missing is not available in this build"));
    EXPECT_EQ(factory.create(&context, "com.tarvik.Mismatch"), nullptr);
    EXPECT_TRUE(log.contains("com.tarvik.Mismatch"));
}

TEST_F(BasicNodletsFactoryTest, ClearForgetsEverythingUntilTheNextListing)
{
    EXPECT_EQ(createAndName("com.tarvik.Gate"), "Gate_0");
    EXPECT_EQ(createAndName("com.tarvik.DelayLine"), "Delay Line_0");
    factory.clear();
    // Unregistered now; the attempt itself still takes DelayLine's number 0.
    EXPECT_EQ(factory.create(&context, "com.tarvik.DelayLine"), nullptr);
    EXPECT_TRUE(log.contains("new instance of *com.tarvik.DelayLine* unknown type!"));

    std::vector<FactoryEntry> entries;
    factory.list(entries);
    // Rows that cannot be built are listed too, so all seven appear.
    EXPECT_EQ(entries.size(), std::size(kTestRows));
    // clear() dropped the counters along with the registrations, so Gate starts over.
    EXPECT_EQ(createAndName("com.tarvik.Gate"), "Gate_0");
    // The refused attempt came after clear() and list() does not reset counters, so number 0 stays
    // used.
    EXPECT_EQ(createAndName("com.tarvik.DelayLine"), "Delay Line_1");
}

TEST(BasicNodletsFactory, ListsTheWholeCatalogueInOrder)
{
    LogCapture log;
    BasicNodletsFactory factory;
    // A leftover entry shows that list() replaces the vector's contents; appending would give one
    // entry too many.
    std::vector<FactoryEntry> entries{FactoryEntry("com.tarvik.Stale", "Stale", "Stale")};
    factory.list(entries);
    const std::size_t expected = BasicNodletsCatalogue::size();
    // The row count depends on the variant, so adding or removing a catalogue row means changing
    // these numbers as well.
    ASSERT_EQ(expected, std::string(kVariantName) == "Nodlet64" ? 583u : 522u);
    ASSERT_EQ(entries.size(), expected);
    for (std::size_t i = 0; i < expected; ++i) {
        const Row& row = *BasicNodletsCatalogue::at(i);
        EXPECT_EQ(entries[i].typeId, row.typeId);
        EXPECT_EQ(entries[i].displayName, row.paletteName);
        EXPECT_EQ(entries[i].palettePath, row.palettePath());
        EXPECT_EQ(entries[i].extra, "");
        EXPECT_EQ(entries[i].flag, 0);
    }
    EXPECT_EQ(entries.front().palettePath, "Building Blocks\tDelay Line");
    EXPECT_EQ(entries.back().typeId, "com.tarvik.MagnitudeVariable");

    std::vector<FactoryEntry> again;
    factory.list(again);
    EXPECT_EQ(again.size(), expected);
    EXPECT_EQ(again.back().typeId, entries.back().typeId);
    const std::string sizeLine = "NodletFactory size: " + std::to_string(expected);
    int sizeLines = 0;
    for (const auto& line : log.lines())
        sizeLines += line.level == Log::Level::Info && line.text == sizeLine;
    // One size line per list() call, with the same total both times, so listing again does not
    // pile up entries.
    EXPECT_EQ(sizeLines, 2);
}

TEST(BasicNodletsFactory, DiscreteIdsAreUnknownWithoutTheDiscreteType)
{
    LogCapture log;
    FakeNodletContext context;
    BasicNodletsFactory factory;
    std::vector<FactoryEntry> entries;
    factory.list(entries);
    Nodlet* made = factory.create(&context, "com.tarvik.discrete.Counter");
#ifdef NODLET_DISCRETE
    // This branch checks just that the id is known; made may be null, which delete accepts.
    delete made;
    EXPECT_FALSE(log.contains("unknown type!"));
#else
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(log.contains("new instance of *com.tarvik.discrete.Counter* unknown type!"));
#endif
}

// Catches a creator put on the wrong row or given the wrong arguments.
TEST(BasicNodletsFactory, EveryCreatableRowMakesAModuleOfItsOwnId)
{
    LogCapture log;
    FakeNodletContext context;
    BasicNodletsFactory factory;
    std::vector<FactoryEntry> entries;
    factory.list(entries);
    for (const Row& row : BasicNodletsCatalogue::rows()) {
        // Rows without a creator in this build are skipped, as create() would return null for
        // them.
        if (BasicNodletsCatalogue::creatorOf(row) == nullptr)
            continue;
        // Freed at the end of each pass, so one module exists at a time.
        std::unique_ptr<Nodlet> nodlet(factory.create(&context, row.typeId));
        ASSERT_NE(nodlet, nullptr) << row.typeId;
        EXPECT_EQ(nodlet->getTypeId(), row.typeId);
        EXPECT_FALSE(nodlet->getInstanceName().empty()) << row.typeId;
    }
}
