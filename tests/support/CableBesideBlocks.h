// A patch that plays on its own thread while a cable into a module of it
// is made and taken away, each step lasting four blocks beside it.
#pragma once
#include "support/BlockDriver.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvik::test {

// A source into an end that no edit touches, played by a driver's thread;
// once blocks run, a cable of the signal type from a module of its own
// into input 0 of listener (already in the host) is made and taken away
// (cableInAndOutSlowly), and a few blocks more run. Answers the blocks that
// missed the source, of all run (the total).
inline int missedBesideACableInAndOut(PatchHost& host, Nodlet& listener, int32_t signal, int& total)
{
    TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
    TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    EXPECT_TRUE(host.link(source, 0, end, 0));
    auto* stepped = new SteppedModule();
    stepped->pins(signal, 0, 1);
    SteppedModule& side = host.add(stepped);
    BlockDriver driver(host.instance(), source, end);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (driver.ran.load() <= 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(cableInAndOutSlowly(host, driver, side, listener), 2);
    const int ran = driver.ran.load();
    while (driver.ran.load() < ran + 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    driver.stop();
    total = driver.ran.load() + driver.missed.load();
    return driver.missed.load();
}

} // namespace tarvik::test
