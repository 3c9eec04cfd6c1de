/*
 * Takes the bundle's state through the patch properties and back, and checks what happens when a
 * block is too large, absent or damaged. preSave asks the bundle for its bytes and stores them as
 * encoded text with two sizes; postLoad checks the three properties together and hands the bytes
 * over with opcode 17. A refused block leaves the bundle untouched, and a save that yields nothing
 * leaves the earlier properties in place.
 */
#include "hosts/sdk/SDKTestSupport.h"
#include "support/LogCapture.h"
#include "util/StateBlock.h"

namespace tarvik::test {
namespace {

class NodletPlugStateTest : public ::testing::Test {
protected:
    void SetUp() override { module = &bench.load(makeScripted()); }
    std::vector<int32_t> sentAfter(int32_t from) const { return opcodesOf(control, from); }

    // Declared before the bench so that the control is reset first. SetUp runs after the members
    // are built, so the log also catches what loading writes.
    SDKTestControl& control = scriptedControl();
    ModuleBench bench;
    NodletPlug* module = nullptr;
    LogCapture log;
};

TEST_F(NodletPlugStateTest, TheBundlesBytesGoIntoThePatchAndBackExactly)
{
    control.stateSize = 200;
    // 7 shares no factor with 256, so the 200 bytes all differ (i = 37 gives 259, stored as 3).
    // The first is zero, which would end the state early if it were handled as a C string.
    for (int i = 0; i < 200; ++i)
        control.state[i] = static_cast<uint8_t>(i * 7);
    module->preSave();
    ASSERT_TRUE(module->hasProperty("pluginData"));
    EXPECT_EQ(module->getProperty("pluginDataSize"), "200");
    EXPECT_FALSE(module->getProperty("pluginDataSizeCompressed").empty());

    const int32_t sent = control.opcodeCount;
    module->postLoad();
    // Loading sends opcode 17 once and nothing else.
    EXPECT_EQ(sentAfter(sent), std::vector<int32_t>{17});
    ASSERT_EQ(control.receivedSize, 200);
    EXPECT_EQ(std::memcmp(control.received, control.state, 200), 0);
}

// A state too large to keep (2^40 bytes, never read) or a stored one that
// cannot be taken is told under the module's name, the plug-in's until the
// module is named.
TEST_F(NodletPlugStateTest, AStateThatIsNotKeptOrTakenIsToldUnderTheModulesName)
{
    // Collects the error texts pushed so far and empties the queue, so that a later call returns
    // just the new ones.
    const auto told = [&] {
        std::vector<std::string> texts;
        for (const InstanceEvent& e : bench.pushedEvents())
            if (e.kind == InstanceEvent::ErrorMessage)
                texts.emplace_back(e.longText());
        bench.context().events.clear();
        return texts;
    };
    module->setProperty("pluginData", "earlier");
    control.stateSize = int64_t(1) << 40;
    module->preSave();
    EXPECT_EQ(module->getProperty("pluginData"), "earlier");
    EXPECT_EQ(told(), std::vector<std::string>{HostedPluginNodlet::stateNotSavedText(
                          module->getInstanceName(), "state block size out of bounds")});
    // An empty name would let the comparisons pass without showing whose state was refused.
    ASSERT_FALSE(module->getInstanceName().empty());

    // The stored size is out of bounds too. It is refused on the size, before the text "earlier"
    // could be reported as damaged.
    module->setProperty("pluginDataSize", std::to_string(int64_t(1) << 40));
    module->setProperty("pluginDataSizeCompressed", "12");
    module->postLoad();
    EXPECT_EQ(told(), std::vector<std::string>{module->getInstanceName() +
                                               " keeps its state: state block size out of bounds"});
}

TEST_F(NodletPlugStateTest, NoStateFromTheBundleKeepsTheEarlierProperties)
{
    module->setProperty("pluginData", "earlier");
    control.stateSize = 0;
    module->preSave();
    EXPECT_EQ(module->getProperty("pluginData"), "earlier");
}

TEST_F(NodletPlugStateTest, ABlockThatIsIncompleteOrDamagedIsNeverHandedOver)
{
    StateBlock good;
    const std::string bytes(64, 'z');
    ASSERT_EQ(StateBlock::encode(bytes.data(), bytes.size(), good), StateBlock::Result::Ok);
    const std::string size = std::to_string(good.uncompressedSize);
    const std::string compressed = std::to_string(*good.compressedSize);
    // A null data leaves out the compressed size, an empty one stands for the good text, and other
    // text is stored as it is. A null line means that no log text is checked.
    struct Case {
        const char* what;
        const char* data;
        const char* size;
        const char* compressedSize;
        const char* line;
    } cases[] = {
        {"two of three", nullptr, "64", "", nullptr},
        {"not a number", "", "64x", "12", "the stored sizes are not numbers"},
        {"beyond the bound", "", "99999999999999", "12", "state block size out of bounds"},
        {"claims more than it holds", "", "65", "12", "does not expand to its stored size"},
        {"claims less than it holds", "", "63", "12", "does not expand to its stored size"},
        {"damaged", "AAAAAAAAAAAA", "64", "12", "state block damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case so that none inherits a property from the one before; the first
        // case needs the compressed size to be absent.
        for (const char* key : {"pluginData", "pluginDataSize", "pluginDataSizeCompressed"})
            module->removeProperty(key);
        module->setProperty("pluginData", c.data && *c.data ? c.data : good.text);
        module->setProperty("pluginDataSize", c.size);
        if (c.data)
            module->setProperty("pluginDataSizeCompressed", c.compressedSize);
        const int32_t sent = control.opcodeCount;
        module->postLoad();
        // The refusal has to come before opcode 17, since the bundle could not tell a bad block
        // from a good one by its arrival.
        EXPECT_EQ(sentAfter(sent), std::vector<int32_t>{});
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.line;
        }
    }
    // The same module then takes the intact block, 64 bytes, so earlier refusals do not block a
    // later load.
    module->setProperty("pluginDataSize", size);
    module->setProperty("pluginDataSizeCompressed", compressed);
    module->setProperty("pluginData", good.text);
    module->postLoad();
    EXPECT_EQ(control.receivedSize, 64);
}

} // namespace
} // namespace tarvik::test
