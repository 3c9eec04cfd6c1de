#include "platform/power/PKeepAwake.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace tarvik {
namespace {

TEST(PKeepAwake, HoldsOnceAndReleasesOnce)
{
    auto backend = std::make_unique<PKeepAwake::InProcess>();
    PKeepAwake::InProcess* service = backend.get();
    {
        PKeepAwake keep(std::move(backend));
        EXPECT_TRUE(keep.hold("playing"));
        EXPECT_TRUE(keep.hold("playing"));
        EXPECT_EQ(service->held(), 1);
        EXPECT_EQ(service->taken(), 1);
        EXPECT_EQ(service->lastReason, "playing");
        keep.release();
        keep.release();
        EXPECT_EQ(service->held(), 0);
        EXPECT_TRUE(keep.hold("again"));
        EXPECT_EQ(service->taken(), 2);
        keep.setBackend(std::make_unique<PKeepAwake::InProcess>());
        EXPECT_FALSE(keep.held());
    }

    PKeepAwake none;
    EXPECT_FALSE(none.hold("x"));
    auto refusing = std::make_unique<PKeepAwake::InProcess>();
    refusing->refuse = true;
    none.setBackend(std::move(refusing));
    EXPECT_FALSE(none.hold("x"));
    EXPECT_FALSE(none.held());
}

// A private session bus with a stand-in screen-saver service.
TEST(PKeepAwake, InhibitsThroughTheSessionBus)
{
    FILE* daemon = popen("exec dbus-daemon --session --nofork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!daemon)
        GTEST_SKIP() << "dbus-daemon cannot be started";
    char address[512] = {}, pidText[32] = {};
    if (!fgets(address, sizeof address, daemon) || !fgets(pidText, sizeof pidText, daemon)) {
        pclose(daemon);
        GTEST_SKIP() << "dbus-daemon gave no address";
    }
    std::string bus = address;
    bus.erase(bus.find_last_not_of("\n") + 1);
    const pid_t pid = pid_t(std::atoi(pidText));
    const char* former = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string formerValue = former ? former : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);

    struct Service {
        std::atomic<int> held{0};
        std::atomic<int> lastCookie{0};
    } state;
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ss", "u",
                      [](sd_bus_message* m, void* user, sd_bus_error*) -> int {
                          auto* s = static_cast<Service*>(user);
                          s->held++;
                          return sd_bus_reply_method_return(m, "u", 41u);
                      },
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("UnInhibit", "u", "",
                      [](sd_bus_message* m, void* user, sd_bus_error*) -> int {
                          auto* s = static_cast<Service*>(user);
                          uint32_t cookie = 0;
                          sd_bus_message_read(m, "u", &cookie);
                          s->lastCookie = int(cookie);
                          s->held--;
                          return sd_bus_reply_method_return(m, "");
                      },
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    sd_bus* serviceBus = nullptr;
    ASSERT_GE(sd_bus_open_user(&serviceBus), 0);
    ASSERT_GE(sd_bus_add_object_vtable(serviceBus, nullptr, "/org/freedesktop/ScreenSaver",
                                       "org.freedesktop.ScreenSaver", vtable, &state),
              0);
    ASSERT_GE(sd_bus_request_name(serviceBus, "org.freedesktop.ScreenSaver", 0), 0);
    std::atomic<bool> stop{false};
    std::thread serve([&] {
        while (!stop) {
            if (sd_bus_process(serviceBus, nullptr) > 0)
                continue;
            sd_bus_wait(serviceBus, 20000);
        }
    });

    {
        PKeepAwake keep(PKeepAwake::sessionBus());
        ASSERT_NE(keep.backend(), nullptr);
        EXPECT_TRUE(keep.hold("Nodlet prevent idle sleep"));
        EXPECT_EQ(state.held.load(), 1);
        keep.release();
        EXPECT_EQ(state.held.load(), 0);
        EXPECT_EQ(state.lastCookie.load(), 41);
    }

    stop = true;
    serve.join();
    sd_bus_flush_close_unref(serviceBus);
    if (former)
        setenv("DBUS_SESSION_BUS_ADDRESS", formerValue.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    kill(pid, SIGTERM);
    pclose(daemon);
}

} // namespace
} // namespace tarvik
