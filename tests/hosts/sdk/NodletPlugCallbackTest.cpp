/*
 * Plays the bundle's part by calling the host callback directly, then checks what reaches the
 * loaded module's parameters, its links and the pushed events. SetUp describes the parameters in
 * the shared control record before loading, and takes the host record from it afterwards; every
 * test passes that record to callback. Some effects show at once, others only after runIdle, so
 * the order of calls within a test matters.
 */
#include "hosts/sdk/SDKTestSupport.h"
#include "model/parameters/Parameter.h"

namespace tarvik::test {
namespace {

class NodletPlugCallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.paramCount = 2;
        control.params[0] = numberInfo(0, "Level", 0.5, 0.0, 1.0);
        control.params[1] = NodletSDKParamInfo{};
        control.params[1].id = 1;
        control.params[1].kind = NODLET_SDK_KIND_TEXT;
        control.params[1].marksModified = 1;
        module = &bench.load(makeScripted());
        host = control.host;
        // Cleared last, so a notice sent while loading cannot be mistaken for one a test caused.
        control.changedCount = 0;
    }
    int32_t changes() const { return control.changedCount; }

    SDKTestControl& control = scriptedControl();
    ModuleBench bench;
    NodletPlug* module = nullptr;
    NodletSDKHostRecord* host = nullptr;
};

TEST_F(NodletPlugCallbackTest, ValuesReadAndSetThroughTheCallback)
{
    double d = 0;
    // Starts at a value the test never expects, so a read that writes nothing fails.
    int32_t i = -1;
    callback(host, NODLET_SDK_HOST_GET_DOUBLE, 0, &d);
    EXPECT_EQ(d, 0.5);
    const double set = 0.75;
    // The callback takes one non-const pointer for reads and writes alike, hence the cast on input
    // values.
    callback(host, NODLET_SDK_HOST_SET_DOUBLE, 0, const_cast<double*>(&set));
    EXPECT_EQ(bench.parameter(0), 0.75);
    EXPECT_EQ(changes(), 0) << "the bundle hears nothing of its own change";
    const int32_t one = 1;
    callback(host, NODLET_SDK_HOST_SET_INT, 0, const_cast<int32_t*>(&one));
    callback(host, NODLET_SDK_HOST_GET_INT, 0, &i);
    EXPECT_EQ(i, 1);
    const int32_t off = 0;
    callback(host, NODLET_SDK_HOST_SET_ENABLED, 0, const_cast<int32_t*>(&off));
    EXPECT_FALSE(module->getParameter(0)->getState());
    EXPECT_EQ(changes(), 0);

    const double range[2] = {0.25, 0.5};
    callback(host, NODLET_SDK_HOST_USER_RANGE, 0, const_cast<double*>(range));
    EXPECT_EQ(module->getParameter(0)->getUserMin(), 0.25);
    EXPECT_EQ(module->getParameter(0)->getUserMax(), 0.5);
    ASSERT_EQ(changes(), 1) << "a new user range is announced to the bundle too";
    EXPECT_EQ(control.changedIds[0], 0);
}

TEST_F(NodletPlugCallbackTest, AValueSetInsideProcessingIsAnnouncedByTheIdlePass)
{
    Parameter follower(nullptr, 0, "Follower", 0.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0);
    module->addLink(0, &follower);
    // Makes the scripted bundle set parameter 0 to 0.25 from inside its process call, which
    // runBlocks(1) triggers.
    control.setDuringProcess = 1;
    control.setId = 0;
    control.setValue = 0.25;
    bench.runBlocks(1);
    EXPECT_EQ(bench.parameter(0), 0.25);
    double seen = -1;
    follower.getValue(seen);
    EXPECT_EQ(seen, 0.0) << "links are not walked from processing";
    EXPECT_EQ(bench.processingAllocations(), 0u);
    bench.runIdle();
    follower.getValue(seen);
    EXPECT_EQ(seen, 0.25);
    EXPECT_EQ(changes(), 0);
    // The follower is a local and dies before the fixture's module, so it must be unlinked first.
    module->removeLink(0, &follower);
}

TEST_F(NodletPlugCallbackTest, AnIdThatNamesNoParameterChangesNothing)
{
    for (int32_t opcode = NODLET_SDK_HOST_GET_DOUBLE; opcode <= NODLET_SDK_HOST_MEDIA_FILE; ++opcode) {
        SCOPED_TRACE(opcode);
        std::vector<unsigned char> buffer(sizeof(NodletSDKMediaFileInfo), 0xAB);
        // The second id has its low 32 bits all zero: cut to 32 bits it would become 0, a real
        // parameter, and the buffer or the value could change.
        for (int64_t id : {int64_t(42), int64_t(1) << 33})
            callback(host, opcode, id, buffer.data());
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAB), static_cast<long>(buffer.size()));
    }
    const double range[2] = {0.0, 1.0};
    callback(host, NODLET_SDK_HOST_USER_RANGE, 42, const_cast<double*>(range));
    EXPECT_EQ(changes(), 0);
}

TEST_F(NodletPlugCallbackTest, TextValuesStayWithinTheBufferFromEverySource)
{
    const std::string longText(2000, 'q');
    // The 64 extra bytes catch an overrun, and the nonzero fill means strlen stops only at a
    // terminator the callback wrote.
    std::vector<char> buffer(NODLET_SDK_TEXT_BUFFER + 64, 0x7F);
    auto read = [&] {
        std::fill(buffer.begin(), buffer.end(), 0x7F);
        callback(host, NODLET_SDK_HOST_GET_TEXT, 1, buffer.data());
        EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(NODLET_SDK_TEXT_MAX));
        EXPECT_EQ(buffer[NODLET_SDK_TEXT_BUFFER], 0x7F) << "nothing written past 1024 bytes";
    };
    Parameter* text = module->getParameter(1);
    module->setParameterValue(1, longText);  // OSC and the patch reader
    read();
    // The extra letter makes this differ from the text set before, and at position 2000 it lies
    // beyond the cut, so the same result is expected.
    module->setParameterString(text, longText + "r");  // the window
    read();
    callback(host, NODLET_SDK_HOST_SET_TEXT, 1, const_cast<char*>(longText.c_str()));
    read();
    // The stored value itself is cut here, not just the copy handed out: 2000 letters went in and
    // NODLET_SDK_TEXT_MAX remain.
    EXPECT_EQ(text->getStringValue(), std::string(NODLET_SDK_TEXT_MAX, 'q'));
}

TEST_F(NodletPlugCallbackTest, PinNamesAskedForAreFetchedByTheIdlePassAndRenamesWait)
{
    std::strcpy(control.inputNames[0], "Fresh");
    const int32_t sent = control.opcodeCount;
    callback(host, NODLET_SDK_HOST_PIN_NAMES, 0, nullptr);
    // The request alone sends the bundle no opcode; the idle pass does the fetching, and counting
    // from sent leaves out those from loading.
    EXPECT_EQ(control.opcodeCount, sent);
    bench.runIdle();
    EXPECT_EQ(opcodesOf(control, sent), (std::vector<int32_t>{10, 11, 20}));
    EXPECT_EQ(module->getConnectors(Nodlet::Inputs)[0].name, "Fresh");

    callback(host, NODLET_SDK_HOST_RENAME, 0, const_cast<char*>("Renamed"));
    ASSERT_FALSE(bench.pushedEvents().empty());
    EXPECT_EQ(bench.pushedEvents().back().kind, static_cast<uint32_t>(InstanceEvent::Rename));
    EXPECT_EQ(bench.pushedEvents().back().longText(), "Renamed");
}

} // namespace
} // namespace tarvik::test
