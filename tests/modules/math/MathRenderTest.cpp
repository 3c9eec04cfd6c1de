/*
 * Builds a small patch in a PatchHost, renders it offline, writes the two captured signals to a
 * WAV file and reads the file back to compare each sample. Constants feed a counter, a multiplier
 * and a formula module, and the last two end in a sink each. The sound file library is attached
 * before the file is used, and the formula is compiled before the render.
 */
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"
#include "modules/math/BinaryOperator.h"
#include "modules/math/Constant.h"
#include "modules/math/Counter.h"
#include "modules/math/NodletFunction.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using test::CaptureSink;
using test::PatchHost;
using test::ScratchFolder;

// A patch as a user builds it: a constant 0.25 times a counter running
// 1..4 every 12000 samples, through the binary operator and through the
// formula x*y+z with z = 0.125, rendered offline for one second at 48 kHz
// into a two-channel float WAV file. The file holds the staircases 0.25,
// 0.5, 0.75, 1.0 and 0.375 ... 1.125 with each step on its exact sample
// (the first after 11999 samples, the last wrapping to the start).
TEST(MathRender, ConstantTimesCounterRendersAnExactStaircase)
{
    constexpr int kRate = 48000;
    constexpr int kPeriod = 12000;
    test::LogCapture quiet;
    ScratchFolder folder;
    DeviceManager::destroy();
    RUVO::Factory::destroy();
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    {
        // This scope ends the host and the writing file object before the file is opened again and
        // before the shared factory is destroyed.
        PatchHost host(kRate, 64);
        auto& quarter = host.add(new Constant);
        auto& period = host.add(new Constant);
        auto& counter = host.add(new Counter);
        auto& times = host.add(new BinaryOperator);
        auto& eighth = host.add(new Constant);
        auto& formula = host.add(new NodletFunction);
        auto& sink = host.add(new CaptureSink(1, 2 * kRate));
        auto& formulaSink = host.add(new CaptureSink(1, 2 * kRate));
        PatchHost::setAndTell(quarter, Constant::Value, 0.25);
        PatchHost::setAndTell(period, Constant::Value, kPeriod);
        PatchHost::setAndTell(counter, Counter::MinValue, 1);
        PatchHost::setAndTell(counter, Counter::MaxValue, 4);
        PatchHost::setAndTell(times, BinaryOperator::Operator, BinaryOperator::Multiply);
        PatchHost::setAndTell(eighth, Constant::Value, 0.125);
        Parameter* text = formula.getParameter(NodletFunction::Formula);
        // The text is set and announced before the compile command, so that the compile works on
        // x*y+z.
        formula.setParameterString(text, "x*y+z");
        formula.fireParameterUpdate(text, true);
        ASSERT_TRUE(formula.executeCommand(NodletFunction::kCompileCommand, ""));
        // The counter's step length comes over a link from a constant of 12000, not from a
        // parameter.
        ASSERT_TRUE(host.link(period, 0, counter, Counter::Period));
        ASSERT_TRUE(host.link(quarter, 0, times, BinaryOperator::Left));
        ASSERT_TRUE(host.link(counter, 0, times, BinaryOperator::Right));
        ASSERT_TRUE(host.link(times, 0, sink, 0));
        ASSERT_TRUE(host.link(quarter, 0, formula, NodletFunction::X));
        ASSERT_TRUE(host.link(counter, 0, formula, NodletFunction::Y));
        ASSERT_TRUE(host.link(eighth, 0, formula, NodletFunction::Z));
        ASSERT_TRUE(host.link(formula, 0, formulaSink, 0));

        ASSERT_TRUE(host.renderOffline(kRate));
        ASSERT_GE(sink.recorded().size(), size_t(kRate));
        ASSERT_GE(formulaSink.recorded().size(), size_t(kRate));

        // Frames are interleaved, product first and formula second, so kRate frames take 96000
        // floats. The sinks may hold more than the second asked for; the first 48000 samples are
        // used.
        std::vector<float> rendered;
        for (size_t s = 0; s < size_t(kRate); ++s) {
            rendered.push_back(float(sink.recorded()[s]));
            rendered.push_back(float(formulaSink.recorded()[s]));
        }
        PxAudioFile file(folder / "staircase.wav");
        ASSERT_TRUE(file.openForWrite(kRate, 32, 2, 0));
        ASSERT_TRUE(file.write(rendered.data(), kRate));
        ASSERT_TRUE(file.closeHandle());
    }

    PxAudioFile back(folder / "staircase.wav");
    ASSERT_EQ(back.load(), PxAudioFile::Loaded);
    EXPECT_EQ(back.format.format, AudioFileFormat::WAV | AudioFileFormat::FLOAT);
    ASSERT_EQ(back.getNumFrames(), uint32_t(kRate));
    ASSERT_EQ(back.getNumChannels(), 2u);
    const Sample* product = back.getChannelData(0);
    const Sample* formulaOut = back.getChannelData(1);
    for (int s = 0; s < kRate; ++s) {
        // Division and remainder run left to right before the addition. For s = 11998, 11999 /
        // 12000 is 0 and the count is 1; for s = 11999 it becomes 2; for s = 47999, 48000 / 12000
        // = 4 and 4 % 4 = 0 bring it back to 1.
        const int count = 1 + (s + 1) / kPeriod % 4;
        // Exact comparison is possible because each expected value is a multiple of 1/8 no larger
        // than 1.125, which a 32-bit float holds without rounding.
        ASSERT_EQ(product[s], 0.25 * count) << "sample " << s;
        ASSERT_EQ(formulaOut[s], 0.25 * count + 0.125) << "sample " << s;
    }
    DeviceManager::destroy();
    RUVO::Factory::destroy();
}

} // namespace
} // namespace tarvik
