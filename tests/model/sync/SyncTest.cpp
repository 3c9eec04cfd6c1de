/*
 * Follows the pointer to a sync record from a source to its listeners, through a relay that is
 * both, and through the destruction of either side. Attaching a listener only links the two;
 * connectListeners hands out the record's address and disconnectListeners takes it back. Since
 * listeners hold a pointer and no copy, each way of parting has to clear it, down to listeners
 * behind a relay. The manager test covers registering sources and the calls this causes.
 */
#include "model/sync/SyncListener.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceListener.h"
#include "model/sync/SyncSourceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvik;

namespace {

class TestSource : public SyncSource {
public:
    std::string getSourceUID() const override { return "UID_src"; }
};

// A group-like object: follows an outer source and is a source for its inside.
class RelaySource : public SyncSource, public SyncListener {
public:
    RelaySource()
    {
        // Ties the two halves of the object together, so that a record arriving at the listener
        // half can be passed on by the source half.
        setOwnListener(this);
        setOwnSource(this);
    }
    std::string getSourceUID() const override { return "UID_relay"; }
};

// Links both directions: the listener stores its source, and the source enters the listener in its
// list.
void follow(SyncSource& source, SyncListener& listener)
{
    listener.setSyncSource(&source);
    source.addListener(&listener);
}

} // namespace

TEST(SyncSource, ListenersAttachOnceAndReceiveTheRecord)
{
    TestSource source;
    SyncListener a, b;
    follow(source, a);
    follow(source, b);
    // Attaching the same listener twice must not enter it twice.
    source.addListener(&a);
    EXPECT_EQ(source.getListeners().size(), 2u);
    EXPECT_EQ(a.getSyncSource(), &source);
    // Attached but not connected yet, so there is no record.
    EXPECT_EQ(a.getSyncInfo(), nullptr);

    source.connectListeners();
    EXPECT_EQ(a.getSyncInfo(), &source.getSourceSyncInfo());
    EXPECT_EQ(b.getSyncInfo(), &source.getSourceSyncInfo());

    source.disconnectListeners();
    EXPECT_EQ(a.getSyncInfo(), nullptr);
    // Disconnecting takes away the record but not the link, so a later connect can work without
    // attaching again.
    EXPECT_EQ(a.getSyncSource(), &source);
}

TEST(SyncSource, SourceNumbersCountUp)
{
    TestSource a, b;
    // Only the difference is compared, because sources made elsewhere may have moved the numbering
    // on.
    EXPECT_EQ(b.getSourceNumber(), a.getSourceNumber() + 1);
}

TEST(SyncSource, ListenerSwitchingSourcesLeavesTheOldList)
{
    TestSource first, second;
    SyncListener l;
    follow(first, l);
    first.connectListeners();
    follow(second, l);
    EXPECT_TRUE(first.getListeners().empty());
    // The old record is dropped with the old source.
    EXPECT_EQ(l.getSyncInfo(), nullptr);
    second.connectListeners();
    EXPECT_EQ(l.getSyncInfo(), &second.getSourceSyncInfo());
}

TEST(SyncSource, DestroyedListenerLeavesItsSource)
{
    TestSource source;
    {
        SyncListener l;
        follow(source, l);
    }
    EXPECT_TRUE(source.getListeners().empty());
    // Would write through a dangling pointer if the destroyed listener were still listed.
    source.connectListeners();
}

TEST(SyncSource, DestroyedSourceLeavesNoPointerToItsRecord)
{
    SyncListener direct, inner;
    // Held by pointer so the test can destroy the relay while its listener is still alive.
    auto relay = std::make_unique<RelaySource>();
    follow(*relay, inner);
    {
        TestSource outer;
        follow(outer, direct);
        follow(outer, *relay);
        outer.connectListeners();
        // Connecting the outer source alone reaches the inner listener, through the relay.
        ASSERT_EQ(inner.getSyncInfo(), &outer.getSourceSyncInfo());
    }
    // The outer source is gone. Its record must be cleared both from the direct listener and from
    // the one behind the relay.
    EXPECT_EQ(direct.getSyncInfo(), nullptr);
    EXPECT_EQ(direct.getSyncSource(), nullptr);
    EXPECT_EQ(inner.getSyncInfo(), nullptr);
    EXPECT_EQ(relay->getSyncSource(), nullptr);

    // With the outer source gone the relay hands out its own record again.
    relay->connectListeners();
    EXPECT_EQ(inner.getSyncInfo(), &relay->getSourceSyncInfo());
    relay.reset();
    EXPECT_EQ(inner.getSyncInfo(), nullptr);
}

TEST(SyncSource, RelayFollowingAnOuterSourcePassesTheOuterRecordDown)
{
    TestSource outer;
    RelaySource relay;
    SyncListener inner;
    follow(outer, relay);
    follow(relay, inner);

    relay.connectListeners();  // following: keeps what the outer passes down
    EXPECT_EQ(inner.getSyncInfo(), nullptr);
    outer.connectListeners();
    // The qualified name asks the listener half of the relay, which is the half that receives the
    // outer record.
    EXPECT_EQ(relay.SyncListener::getSyncInfo(), &outer.getSourceSyncInfo());
    EXPECT_EQ(inner.getSyncInfo(), &outer.getSourceSyncInfo());
    // Connecting the relay again while it follows must not replace the outer record with its own.
    relay.connectListeners();
    EXPECT_EQ(inner.getSyncInfo(), &outer.getSourceSyncInfo());

    outer.disconnectListeners();
    EXPECT_EQ(inner.getSyncInfo(), nullptr);

    // Leaving the outer source drops the record passed down through the relay.
    outer.connectListeners();
    relay.setSyncSource(nullptr);
    EXPECT_EQ(inner.getSyncInfo(), nullptr);
    // No longer following, the relay now hands out its own record.
    relay.connectListeners();
    EXPECT_EQ(inner.getSyncInfo(), &relay.getSourceSyncInfo());
}

TEST(SyncSourceManager, RegistersSourcesOnceAndTellsListeners)
{
    struct Recorder : SyncSourceListener {
        std::vector<std::string> calls;
        void sourceAdded(SyncSource* s) override { calls.push_back("+" + s->getSourceUID()); }
        void sourceRemoved(SyncSource* s) override { calls.push_back("-" + s->getSourceUID()); }
    };
    SyncSourceManager manager;
    Recorder rec;
    manager.addSyncSourceListener(&rec);
    // A null listener must not be called when the sources below are added.
    manager.addSyncSourceListener(nullptr);
    TestSource a;
    RelaySource b;
    manager.addSource(&a);
    manager.addSource(&a);
    manager.addSource(&b);
    std::vector<SyncSource*> sources, known;
    manager.getSources(sources);
    manager.getKnownSources(known);
    EXPECT_EQ(sources, (std::vector<SyncSource*>{&a, &b}));
    EXPECT_EQ(known, sources);

    manager.removeSource(&a);
    manager.removeSource(&a);
    // Taken out before the last removal, which is why no "-UID_relay" appears among the calls. The
    // repeated add and remove of the first source leave no second entry either.
    manager.removeSyncSourceListener(&rec);
    manager.removeSource(&b);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"+UID_src", "+UID_relay", "-UID_src"}));
    sources.clear();
    manager.getSources(sources);
    EXPECT_TRUE(sources.empty());
}
