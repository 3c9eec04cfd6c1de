#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"

#include "model/events/MIDIEvent.h"
#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tarvik::parameter_learn_threads_test {

MIDIEvent message(uint8_t status, uint8_t data1, uint8_t data2)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    return e;
}

// MIDI arrives on a processing thread while the GUI thread arms, polls and
// cancels learning and changes the learn type: every armed learn ends with a
// parameter of the module, and nothing races.
TEST(ParameterLearnThreads, LearnArmedWhileMIDIArrives)
{
    MIDICCToParams cc(true);
    MIDIRPNToParams rpn(true);
    MIDINoteVelocityToParams notes(true);
    MIDIParamsSource* sources[] = {&cc, &rpn, &notes};
    const std::vector<MIDIEvent> ccBlock = {message(0xB0, 1, 64), message(0xB0, 33, 1), message(0xB3, 74, 127)};
    const std::vector<MIDIEvent> rpnBlock = {message(0xB0, 101, 3), message(0xB0, 100, 1), message(0xB0, 6, 9)};
    const std::vector<MIDIEvent> noteBlock = {message(0x90, 60, 100), message(0x80, 60, 0)};

    std::atomic<bool> done{false};
    std::thread processing([&] {
        while (!done.load(std::memory_order_acquire)) {
            cc.handleCCEvents(ccBlock);
            rpn.handleEvents(rpnBlock);
            notes.handleEvents(noteBlock);
        }
    });
    // Each round arms learning, sometimes cancels and re-arms it, and then
    // polls until the processing thread has recorded a parameter.
    int learned = 0;
    for (int round = 0; round < 60; ++round) {
        cc.setLearnCCType(round % 2 ? MIDICCSource::Absolute7Bit : MIDICCSource::Absolute14Bit);
        MIDIParamsSource* source = sources[round % 3];
        Parameter* p = nullptr;
        if (source->pollLearnedParameter(p))
            continue;
        if (round % 4 == 0) {
            source->cancelLearn();
            source->pollLearnedParameter(p);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!source->pollLearnedParameter(p) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_NE(p, nullptr) << "round " << round;
        EXPECT_EQ(p, source->getParameter(p->getId()));
        ++learned;
    }
    done.store(true, std::memory_order_release);
    processing.join();
    EXPECT_EQ(learned, 60);
}

} // namespace tarvik::parameter_learn_threads_test
