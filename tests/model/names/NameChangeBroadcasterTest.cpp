/*
 * Checks who hears of a rename, in which order, and what happens when listeners change the list or
 * rename something during a broadcast. Setting a differing name on an object makes the single
 * broadcaster call its listeners, and the recorders here append each call to one common journal.
 * The broadcaster outlives a single test unless destroyed, so the fixture resets it on both sides
 * of each test.
 */
#include "model/names/NameChangeBroadcaster.h"
#include "model/names/NameChangeListener.h"
#include "model/names/NamedObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tarvik;

namespace {

// Shared by the recorders, so one comparison shows the order of calls across listeners as well as
// their content.
std::vector<std::string> gCalls;

class NameRecorder : public NameChangeListener {
public:
    explicit NameRecorder(std::string tag) : tag_(std::move(tag)) {}
    void nameChanged(NamedObject* object, const std::string& former, const std::string& name) override
    {
        gCalls.push_back(tag_ + ":" + former + ">" + name);
        lastObject = object;
        // Runs after the call is journalled, so whatever the callback triggers appears behind it.
        if (onCall)
            onCall();
    }
    NamedObject* lastObject = nullptr;
    std::function<void()> onCall;

private:
    std::string tag_;
};

class NameChangeBroadcasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NameChangeBroadcaster::destroy();
        gCalls.clear();
    }
    void TearDown() override { NameChangeBroadcaster::destroy(); }
    NameChangeBroadcaster& broadcaster() { return *NameChangeBroadcaster::instance(); }
};

TEST_F(NameChangeBroadcasterTest, RenameTellsListenersInOrderOnlyWhenTheNameDiffers)
{
    NameRecorder a("a"), b("b");
    broadcaster().addListener(&a);
    broadcaster().addListener(&b);
    NamedObject object("Osc");

    object.setName("Osc");
    EXPECT_TRUE(gCalls.empty());

    object.setName("Osc2");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:Osc>Osc2", "b:Osc>Osc2"}));
    EXPECT_EQ(a.lastObject, &object);
    EXPECT_EQ(object.getName(), "Osc2");
}

TEST_F(NameChangeBroadcasterTest, NullDuplicatesAndUnknownRemovals)
{
    NameRecorder a("a"), stranger("s");
    broadcaster().addListener(nullptr);
    broadcaster().addListener(&a);
    broadcaster().addListener(&a);
    broadcaster().removeListener(&stranger);
    // The null is not stored, while the listener added twice is stored twice: 0 + 2 = 2.
    EXPECT_EQ(broadcaster().listenerCount(), 2u);

    NamedObject object("x");
    object.setName("y");
    EXPECT_EQ(gCalls.size(), 2u);

    broadcaster().removeListener(&a);
    object.setName("z");
    // One removal takes out one of the two entries, so this rename adds a single call: 2 + 1 = 3.
    EXPECT_EQ(gCalls.size(), 3u);
    broadcaster().removeListener(&a);
    object.setName("w");
    EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(NameChangeBroadcasterTest, ListenersMayAddAndRemoveDuringABroadcast)
{
    NameRecorder first("1"), second("2"), third("3"), late("L");
    broadcaster().addListener(&first);
    broadcaster().addListener(&second);
    broadcaster().addListener(&third);

    // The first listener drops the second (a window closing) and itself, and
    // registers a new one; the second must not be called any more.
    first.onCall = [&] {
        broadcaster().removeListener(&second);
        broadcaster().removeListener(&first);
        broadcaster().addListener(&late);
    };
    NamedObject object("a");
    object.setName("b");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"1:a>b", "3:a>b"}));
    // Three listeners, less two removed, plus one added.
    EXPECT_EQ(broadcaster().listenerCount(), 2u);

    gCalls.clear();
    object.setName("c");
    // The late listener missed the broadcast it was added in and is called from the next one on,
    // after the older ones.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"3:b>c", "L:b>c"}));
}

TEST_F(NameChangeBroadcasterTest, ARenameInsideABroadcastIsDeliveredWholeToEveryone)
{
    NameRecorder a("a"), b("b");
    NamedObject other("o");
    a.onCall = [&] {
        // The nested rename calls this again, but by then the other object is named "p", so the
        // nesting ends after one level.
        if (other.getName() == "o")
            other.setName("p");
    };
    broadcaster().addListener(&a);
    broadcaster().addListener(&b);
    NamedObject object("x");
    object.setName("y");
    // The inner rename reaches both listeners before the outer one goes on to b, so b hears the
    // two in reverse order.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:x>y", "a:o>p", "b:o>p", "b:x>y"}));
}

} // namespace
