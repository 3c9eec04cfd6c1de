/*
 * Runs a MIDILearnSession against a real controller source and checks the links it leaves in the
 * ParameterPool. A test begins the session on the source, touches a parameter, feeds controller
 * events and calls poll(); the links are looked up after that call. The second test parts session
 * and source in both orders: session ended first, then source destroyed first.
 */
#include "model/midi/MIDICCSource.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/parameters/ParameterPool.h"
#include "support/TestModule.h"
#include "widgets/plugins/common/MIDILearnSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

class Keys : public MIDICCSource {
public:
    Keys()
    {
        setInstanceName("Keys");
        createCCParameters(0);
    }
    void process() override {}
};

// Only counts the calls and passes nothing on, so a test that destroys the source has to call
// session.sourceDestroyed() itself.
struct Listener : MIDIParamsSourceLifeListener {
    void sourceDestroyed() override { ++told; }
    int told = 0;
};

// Status 0xB0 is a control change with 0 in the low four bits, the first MIDI channel. MIDI data
// bytes run from 0 to 127; nothing here checks that.
MIDIEvent controlChange(int controller, int value)
{
    MIDIEvent e;
    e.status = 0xB0;
    e.data1 = static_cast<uint8_t>(controller);
    e.data2 = static_cast<uint8_t>(value);
    return e;
}

class MIDILearnSessionTest : public ::testing::Test {
protected:
    MIDILearnSessionTest() : session(&listener, [this](const std::string& s) { status.push_back(s); })
    {
        level = target.addReal("Level", 0.5, 0.0, 1.0);
        width = target.addReal("Width", 0.5, 0.0, 1.0);
    }
    // This body runs before the members are destroyed, so target and its parameters still exist
    // while their links leave the shared pool.
    ~MIDILearnSessionTest() override
    {
        ParameterPool::instance()->unlinkParameter(level);
        ParameterPool::instance()->unlinkParameter(width);
    }
    std::vector<std::string> linksOf(Parameter* p)
    {
        std::vector<ParameterLink> links;
        ParameterPool::instance()->findLink(p, links);
        std::vector<std::string> out;
        for (const ParameterLink& l : links)
            out.push_back(l.producer ? l.producer->getName() : "");
        return out;
    }

    TestModule target;
    std::unique_ptr<Keys> keys = std::make_unique<Keys>();
    Listener listener;
    // Must stay declared before session, whose callback appends to it: members are built in this
    // order and destroyed in reverse.
    std::vector<std::string> status;
    MIDILearnSession session;
    Parameter* level = nullptr;
    Parameter* width = nullptr;
};

TEST_F(MIDILearnSessionTest, TouchedParameterThenControllerMakesOneLinkAndLearningGoesOn)
{
    session.begin(keys.get(), 0);
    ASSERT_TRUE(session.isLearning());
    // A controller before any touch is not learnt.
    keys->handleCCEvents({controlChange(7, 10)});
    session.poll();
    EXPECT_TRUE(linksOf(level).empty());

    session.touch(level);
    EXPECT_EQ(session.target(), level);
    ASSERT_EQ(status.back(), "Level");
    // Controller 7 again, which was ignored while there was no target; a link now proves that the
    // touch made the difference.
    keys->handleCCEvents({controlChange(7, 64)});
    session.poll();
    EXPECT_EQ(linksOf(level).size(), 1u);
    EXPECT_EQ(status.back(), "Level: " + keys->getParameter(7)->getName());
    EXPECT_EQ(session.target(), nullptr);
    EXPECT_TRUE(session.isLearning()) << "the next touched parameter can be learnt at once";

    session.touch(width);
    keys->handleCCEvents({controlChange(9, 1)});
    session.poll();
    EXPECT_EQ(linksOf(width).size(), 1u);
    EXPECT_EQ(linksOf(level).size(), 1u);
}

TEST_F(MIDILearnSessionTest, EndingOrLosingTheSourceLeavesNoTargetAndNoListener)
{
    session.begin(keys.get(), 0);
    session.touch(level);
    session.end();
    EXPECT_FALSE(session.isLearning());
    EXPECT_EQ(session.target(), nullptr);
    EXPECT_EQ(session.source(), nullptr);
    keys.reset();
    EXPECT_EQ(listener.told, 0) << "the session left the source's listeners";

    keys = std::make_unique<Keys>();
    session.begin(keys.get(), 0);
    session.touch(width);
    keys.reset();
    EXPECT_EQ(listener.told, 1);
    session.sourceDestroyed();
    EXPECT_FALSE(session.isLearning());
    EXPECT_EQ(session.target(), nullptr);
    EXPECT_EQ(session.source(), nullptr);
    EXPECT_EQ(status.back(), "");
    // With no source left, poll() has to return without reaching for the destroyed Keys.
    session.poll();
}

} // namespace
} // namespace tarvik::test
