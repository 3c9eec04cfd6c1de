#include "hosts/vst3/VST3RunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace tarvik::test {
namespace {

using namespace vst3;

struct Handler : IEventHandler, ITimerHandler {
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onFDIsSet(FileDescriptor fd) override
    {
        ++reads;
        char byte = 0;
        (void)!::read(fd, &byte, 1);
        if (then)
            then();
    }
    void onTimer() override
    {
        ++timers;
        if (then)
            then();
    }
    int reads = 0;
    int timers = 0;
    std::function<void()> then;
};

class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void poke() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
    int readEnd() const { return fds[0]; }

private:
    int fds[2] = {-1, -1};
};

TEST(VST3RunLoopTest, AReadableDescriptorAndADueTimerCallTheirHandlersOncePerPass)
{
    VST3RunLoop loop;
    Pipe pipe;
    Handler h;
    ASSERT_EQ(loop.registerEventHandler(&h, pipe.readEnd()), kResultOk);
    ASSERT_EQ(loop.registerTimer(&h, 50), kResultOk);

    loop.serve(0);
    EXPECT_EQ(h.reads, 0) << "nothing to read";
    pipe.poke();
    loop.serve(20);
    EXPECT_EQ(h.reads, 1);
    EXPECT_EQ(h.timers, 0) << "20 ms of 50";
    loop.serve(50);
    loop.serve(60);
    EXPECT_EQ(h.timers, 1);
    loop.serve(100);
    EXPECT_EQ(h.timers, 2);

    EXPECT_EQ(loop.unregisterTimer(&h), kResultOk);
    EXPECT_EQ(loop.unregisterTimer(&h), kInvalidArgument);
    loop.serve(1000);
    EXPECT_EQ(h.timers, 2);
    EXPECT_EQ(loop.registerEventHandler(nullptr, 3), kInvalidArgument);
    EXPECT_EQ(loop.registerEventHandler(&h, -1), kInvalidArgument);
    EXPECT_EQ(loop.registerTimer(&h, 0), kInvalidArgument);
}

TEST(VST3RunLoopTest, AHandlerMayUnregisterEverythingWhileItIsCalled)
{
    VST3RunLoop loop;
    Pipe pipe;
    Handler first;
    Handler second;
    loop.registerEventHandler(&first, pipe.readEnd());
    loop.registerEventHandler(&second, pipe.readEnd());
    loop.registerTimer(&first, 1);
    loop.registerTimer(&second, 1);
    first.then = [&] {
        loop.unregisterEventHandler(&second);
        loop.unregisterTimer(&second);
        loop.unregisterEventHandler(&first);
        loop.unregisterTimer(&first);
    };
    pipe.poke();
    loop.serve(10);
    EXPECT_EQ(first.reads, 1);
    EXPECT_EQ(second.reads, 0) << "unregistered before its turn";
    EXPECT_EQ(first.timers, 0);
    EXPECT_EQ(second.timers, 0);
    EXPECT_EQ(loop.handlerCount(), 0u);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(VST3RunLoopTest, RegistrationsAreBounded)
{
    VST3RunLoop loop;
    Handler h;
    for (size_t i = 0; i < VST3RunLoop::kMaxTimers; ++i)
        ASSERT_EQ(loop.registerTimer(&h, 10), kResultOk);
    EXPECT_EQ(loop.registerTimer(&h, 10), kResultFalse);
    loop.clear();
    EXPECT_EQ(loop.registerTimer(&h, 10), kResultOk);
}

} // namespace
} // namespace tarvik::test
