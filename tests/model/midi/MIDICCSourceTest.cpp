/*
 * Feeds MIDI events to a MIDICCSource and checks what its controller parameters and their linked
 * followers do. Each channel and controller pair has one parameter and one type, both found at
 * channel * 128 + controller, counted from the base parameter id. The type decides how
 * handleCCEvents reads a message: as an absolute value, as a relative step for the linked
 * parameters, or as half of a 14-bit value. Learning is a small cycle on top of this: one poll
 * arms it, a matching message is recognised, and the next poll collects the parameter. The types
 * are saved as a text property, and life listeners hear the source go.
 */
#include "model/midi/MIDICCSource.h"

#include "support/PoolTestSupport.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

class CCModule : public MIDICCSource {
public:
    explicit CCModule(bool create = true)
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        // With base 0 a parameter's id equals its type index, so the tests use one number for
        // both.
        if (create)
            createCCParameters(0);
    }
    void process() override {}
};

MIDIEvent cc(int channel, int controller, int value)
{
    MIDIEvent e;
    // The channel counts from 0 and must stay within 0 to 15, or the OR would alter the status
    // bits: channel 4 gives 0xB4.
    e.status = static_cast<uint8_t>(0xB0 | channel);
    e.data1 = static_cast<uint8_t>(controller);
    e.data2 = static_cast<uint8_t>(value);
    return e;
}

double valueOf(const Parameter* p)
{
    double v = -1;
    p->getValue(v);
    return v;
}

TEST(MIDICCSource, ControllerParametersAreNamedByControllerAndChannel)
{
    CCModule source(false);
    EXPECT_FALSE(source.offersParameters());
    source.createCCParameters(100);
    EXPECT_TRUE(source.offersParameters());
    EXPECT_EQ(source.getBaseParameterId(), 100);

    struct Case {
        int channel;
        int controller;
        const char* name;
    };
    const Case cases[] = {
        {0, 7, "CC_007 Channel Volume Channel  01"},
        {15, 127, "CC_127 Poly mode on (incl mono=off +all notes off) Channel  16"},
        {2, 48, "CC_048 General Purpose Controller #1 Channel  03"},
        {9, 83, "CC_083 General Purpose Controller #8 Channel  10"},
        {0, 75, "CC_075 Sound Controller 6 Channel  01"},
        {0, 95, "CC_095 Effects 5 Depth Channel  01"},
        {0, 99, "CC_099 Non-Registered Parameter Number Channel  01"},
        {0, 119, "CC_119 Undefined Channel  01"},
    };
    for (const Case& c : cases) {
        // With base 100, channel 2 and controller 48 give 100 + 256 + 48 = 404. The names count
        // channels from 1, so this one reads "Channel  03".
        Parameter* p = source.getParameter(100 + c.channel * 128 + c.controller);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->getName(), c.name);
        EXPECT_FALSE(p->isSaveable());
        EXPECT_TRUE(p->isVisible());
    }
    // The 16 * 128 = 2048 controller parameters take ids 100 to 2147, and the switch follows at
    // 2148. It is saved, the controllers are not.
    Parameter* assume = source.getParameter(100 + 2048);
    ASSERT_NE(assume, nullptr);
    EXPECT_EQ(source.getAssumeChannel1ParameterId(), 2148);
    EXPECT_EQ(assume->getName(), "Assume Channel 1");
    EXPECT_EQ(assume->getType(), Parameter::BoolType);
    EXPECT_TRUE(assume->isSaveable());
    std::vector<Parameter*> visible;
    source.getVisibleParameters(visible);
    EXPECT_EQ(visible.size(), 2049u);
    EXPECT_STREQ(MIDICCSource::ccTypeLabel(3), "Relative (MSB)");
}

TEST(MIDICCSource, AbsoluteControllersFollowTheChannelUnlessAssumingChannelOne)
{
    CCModule source;
    Parameter* onChannel5 = source.getParameter(4 * 128 + 7);
    Parameter* onChannel1 = source.getParameter(7);
    MIDIEvent note = cc(4, 7, 100);
    note.status = 0x94;
    source.handleCCEvents({note, cc(4, 7, 5)});
    EXPECT_FLOAT_EQ(valueOf(onChannel5), 5.0f / 127.0f);
    EXPECT_EQ(valueOf(onChannel1), 0.0);

    Parameter* assume = source.getParameter(source.getAssumeChannel1ParameterId());
    source.setParameterBool(assume, true);
    source.fireParameterUpdate(assume, true);
    // With the switch on, a message from channel 5 moves channel 1's parameter, and channel 5's
    // own keeps its 5/127.
    source.handleCCEvents({cc(4, 7, 127)});
    EXPECT_EQ(valueOf(onChannel1), 1.0);
    EXPECT_FLOAT_EQ(valueOf(onChannel5), 5.0f / 127.0f);
}

TEST(MIDICCSource, RelativeControllersStepTheLinkedParameters)
{
    struct Case {
        int type;
        int data;
        int change;
    };
    // Type 1 is two's complement in seven bits: 127 means 127 - 128 = -1. Type 2 counts from 64:
    // 63 means -1. Type 3 takes bit 64 as the minus sign and the lower six bits as the size: 127
    // means -63. An unknown type such as 7 changes nothing.
    const Case cases[] = {
        {1, 1, 1},   {1, 127, -1}, {1, 64, -64}, {1, 63, 63},
        {2, 65, 1},  {2, 63, -1},  {2, 64, 0},   {2, 0, -64},
        {3, 65, -1}, {3, 1, 1},    {3, 64, 0},   {3, 127, -63}, {3, 63, 63}, {3, 0, 0},
        {7, 1, 0},
    };
    CCModule source;
    PoolModule target("Target");
    auto* follower = new Parameter(&target, 0, "Steps", 200, 3, "", 0, 400, 0);
    target.addParameter(follower);
    Parameter* controller = source.getParameter(2 * 128 + 10);
    source.addLink(controller->getId(), follower);
    for (const Case& c : cases) {
        // Back to the middle of 0 to 400, so steps neither add up across cases nor hit a limit.
        follower->setValue(200);
        source.setCCType(2 * 128 + 10, c.type);
        source.handleCCEvents({cc(2, 10, c.data)});
        int now = 0;
        follower->getValue(now);
        EXPECT_EQ(now - 200, c.change) << "type " << c.type << " data " << c.data;
        // A relative message moves the followers and leaves the controller's own value alone.
        EXPECT_EQ(valueOf(controller), 0.0);
    }
}

TEST(MIDICCSource, FourteenBitControllersNeedTheirPartnerInTheSameBlock)
{
    CCModule source;
    source.setCCType(1, MIDICCSource::Absolute14Bit);
    Parameter* coarse = source.getParameter(1);
    // The low half of controller n is controller n + 32. Together they give (high * 128 + low) /
    // 16383, so 64 and 0 make 8192 / 16383, and 127 and 127 make 1.
    Parameter* fine = source.getParameter(33);

    // A partner on another channel is another controller's low half.
    source.handleCCEvents({cc(0, 1, 64), cc(3, 33, 0)});
    EXPECT_EQ(valueOf(coarse), 0.0);
    source.handleCCEvents({cc(0, 1, 64), cc(0, 33, 0)});
    EXPECT_DOUBLE_EQ(valueOf(coarse), 8192.0 / 16383.0);
    source.setCCType(3 * 128 + 1, MIDICCSource::Absolute14Bit);
    source.handleCCEvents({cc(3, 1, 0), cc(0, 33, 127), cc(3, 1, 0), cc(3, 33, 127)});
    EXPECT_DOUBLE_EQ(valueOf(source.getParameter(3 * 128 + 1)), 127.0 / 16383.0);
    EXPECT_DOUBLE_EQ(valueOf(coarse), 8192.0 / 16383.0);
    source.handleCCEvents({cc(0, 1, 127), cc(0, 33, 127)});
    EXPECT_DOUBLE_EQ(valueOf(coarse), 1.0);
    EXPECT_EQ(valueOf(fine), 1.0);  // the partner is handled on its own too

    source.handleCCEvents({cc(0, 33, 0), cc(0, 1, 0)});  // partner first, then alone at the end
    EXPECT_DOUBLE_EQ(valueOf(coarse), 1.0);
    // Controller 34 is the partner of 2, not of 1, so the high half is dropped and the old value
    // stays.
    source.handleCCEvents({cc(0, 1, 0), cc(0, 34, 0)});
    EXPECT_DOUBLE_EQ(valueOf(coarse), 1.0);
}

TEST(MIDICCSource, LearningRecognisesTheLearnTypeAndAppliesEverythingElseAsAbsolute)
{
    CCModule source;
    PoolModule target("Target");
    auto* follower = new Parameter(&target, 0, "Steps", 10, 3, "", 0, 20, 0);
    target.addParameter(follower);
    source.addLink(7, follower);
    source.setCCType(20, MIDICCSource::RelativeTwosComplement);
    source.setLearnCCType(MIDICCSource::RelativeTwosComplement);

    Parameter* learned = nullptr;
    EXPECT_FALSE(source.pollLearnedParameter(learned));  // arms
    EXPECT_TRUE(source.isLearning());
    // Two's complement learning waits for a single step, 1 or 127. A 5 is neither, so it is
    // applied as an absolute value and learning goes on.
    source.handleCCEvents({cc(0, 7, 5)});
    EXPECT_FALSE(source.pollLearnedParameter(learned));
    EXPECT_FLOAT_EQ(valueOf(source.getParameter(7)), 5.0f / 127.0f);

    // The first 127 is learnt, which sets controller 7's type. Controller 20 also sends a step,
    // but the search is already over, so its type and the learnt id stay as they are.
    source.handleCCEvents({cc(0, 7, 127), cc(0, 20, 127), cc(0, 8, 1)});
    EXPECT_EQ(source.getCCType(7), MIDICCSource::RelativeTwosComplement);
    EXPECT_EQ(source.getCCType(8), 0);
    EXPECT_FLOAT_EQ(valueOf(source.getParameter(7)), 5.0f / 127.0f);  // learnt, not applied
    EXPECT_EQ(valueOf(source.getParameter(20)), 1.0);  // relative, but absolute while learning
    EXPECT_FLOAT_EQ(valueOf(source.getParameter(8)), 1.0f / 127.0f);  // after the learnt one

    // Collecting the parameter also ends learning and resets the learnt id to -1; a further poll
    // would arm it again.
    ASSERT_TRUE(source.pollLearnedParameter(learned));
    EXPECT_EQ(learned, source.getParameter(7));
    EXPECT_FALSE(source.isLearning());
    EXPECT_EQ(source.getLearnedParameterId(), -1);
    follower->setValue(10);  // absolute moves above were copied into it
    source.handleCCEvents({cc(0, 7, 1)});
    int steps = 0;
    follower->getValue(steps);
    EXPECT_EQ(steps, 11);

    EXPECT_FALSE(source.pollLearnedParameter(learned));
    source.cancelLearn();
    EXPECT_FALSE(source.isLearning());
}

TEST(MIDICCSource, EachLearnTypeLearnsOnlyItsOwnMessages)
{
    struct Case {
        int learnType;
        std::vector<MIDIEvent> events;
        int learnedId;
    };
    // Type 0 learns from a plain message, even with value 0: channel 1, controller 10 gives 138.
    // Type 4 needs a high half and its partner on the same channel; 40 and 72 are 32 apart, but a
    // high half must lie below 32.
    const Case cases[] = {
        {0, {cc(1, 10, 0)}, 138},
        {1, {cc(0, 10, 5)}, -1},
        {1, {cc(0, 10, 1)}, 10},
        {2, {cc(0, 10, 64)}, -1},
        {2, {cc(0, 10, 63)}, 10},
        {3, {cc(0, 10, 64)}, -1},
        {3, {cc(0, 10, 65)}, 10},
        {4, {cc(0, 3, 1)}, -1},
        {4, {cc(0, 40, 1), cc(0, 72, 1)}, -1},
        {4, {cc(0, 3, 1), cc(0, 35, 2)}, 3},
        {4, {cc(0, 3, 1), cc(5, 35, 2)}, -1},  // the partner is on another channel
        {4, {cc(5, 3, 1), cc(5, 35, 2)}, 5 * 128 + 3},
        {7, {cc(0, 10, 1)}, -1},
    };
    for (const Case& c : cases) {
        CCModule source;
        source.setLearnCCType(c.learnType);
        Parameter* learned = nullptr;
        source.pollLearnedParameter(learned);
        source.handleCCEvents(c.events);
        EXPECT_EQ(source.getLearnedParameterId(), c.learnedId) << "learn type " << c.learnType;
        if (c.learnedId >= 0) {
            EXPECT_EQ(source.getCCType(c.learnedId), c.learnType);
        }
    }
}

TEST(MIDICCSource, CCTypesAreSavedAndLoadedAsAProperty)
{
    CCModule source;
    source.setCCType(7, 1);
    source.setCCType(263, 4);
    source.preSave();
    // Index and type pairs, with types of 0 left out; 263 is channel 2, controller 7.
    EXPECT_EQ(source.getProperty("CCTypes"), "7,1,263,4");

    // All back to 0: an old text must not survive to bring the types back.
    source.setCCType(7, 0);
    source.setCCType(263, 0);
    source.preSave();
    EXPECT_FALSE(source.hasProperty("CCTypes"));

    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> types;  // every index not named stays 0
    };
    // An index without a type is dropped, and indexes outside 0 to 2047 are skipped with their
    // type. Text that isn't a number reads as 0, so "abc,3" gives index 0 type 3, and "+3x" reads
    // as 3. Types are not limited: 9 is kept.
    const Case cases[] = {
        {"7,1,263", {{7, 1}}},
        {" 5,2,abc,3,9999,1,-1,2,x", {{5, 2}, {0, 3}}},
        {"12,+3x,2047,9,2048,1", {{12, 3}, {2047, 9}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CCModule loaded;
        loaded.setProperty("CCTypes", c.text);
        loaded.postLoad();
        std::vector<int> expected(MIDICCSource::kControllerCount, 0);
        for (auto [index, type] : c.types)
            expected[index] = type;
        for (int index = 0; index < MIDICCSource::kControllerCount; ++index)
            ASSERT_EQ(loaded.getCCType(index), expected[index]) << c.text << " at " << index;
    }
}

class CountingLifeListener : public MIDIParamsSourceLifeListener {
public:
    CountingLifeListener(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name))
    {
    }
    void sourceDestroyed() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

TEST(MIDIParamsSource, LifeListenersHearTheSourceGoOncePerRegistration)
{
    std::vector<std::string> journal;
    CountingLifeListener a(journal, "a");
    CountingLifeListener b(journal, "b");
    CountingLifeListener c(journal, "c");
    auto source = std::make_unique<CCModule>(false);
    source->addLifeListener(&a);
    source->addLifeListener(&b);
    source->addLifeListener(nullptr);
    source->addLifeListener(&a);
    source->addLifeListener(&c);
    source->removeLifeListener(&a);
    source->removeLifeListener(nullptr);
    source->removeLifeListener(&a);
    // One removal more than there were additions must do no harm. b and c are then told in the
    // order they were added, and null is ignored both ways.
    source->removeLifeListener(&a);
    source.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c"}));
}

} // namespace
