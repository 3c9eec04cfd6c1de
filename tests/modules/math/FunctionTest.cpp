#include "modules/math/NodletFunction.h"

#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace function_test {

using test::LogCapture;
using test::ModuleBench;

std::string lastRename(const ModuleBench& bench)
{
    std::string name;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::Rename)
            name = std::string(e.longText());
    return name;
}

std::vector<std::string> userMessages(const ModuleBench& bench)
{
    std::vector<std::string> texts;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::ErrorMessage)
            texts.emplace_back(e.longText());
    return texts;
}

OSCArgument textArgument(const std::string& text)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue = text;
    return a;
}

// Sets the formula as a remote client does and runs the compilation the
// module queued.
void setFormula(ModuleBench& bench, const std::string& text)
{
    bench.module().oscMessage("/patch/Function/function_set", {textArgument(text)});
    bench.runModuleCommands();
}

// The formula's value at constant inputs, by each path that evaluates it:
// blocks long enough for the block evaluation, blocks of 4 (per sample) and
// single steps, in the plain and the recursive form.
TEST(FunctionModule, FormulasGiveTheirValueOnEveryPath)
{
    struct Case {
        const char* formula;
        Sample x, y, z;
        double expected;
    } cases[] = {
        {"x+y+z", 1, 2, 3, 6},
        {"round(x)", 2.5, 0, 0, 3},
        {"round(x)", -2.5, 0, 0, -2},
        {"trunc(x)", -2.7, 0, 0, -2},
        {"trunc(x)", Sample(1e30), 0, 0, 2147483647},
        {"trunc(x/y)", 0, 0, 0, 0},
        {"log10(x)", 1000, 0, 0, 3},
        {"x*y+z", 0.25, 3, 1, 1.75},
        {"prevX(5)+prevX(0)+prevR(-1)", 1, 0, 0, 0},
        {"x/y", 1, 0, 0, INFINITY},
    };
    for (const Case& c : cases) {
        for (int32_t variant : {0, 1}) {
            for (int32_t block : {256, 4}) {
                SCOPED_TRACE(std::string(c.formula) + " variant " + std::to_string(variant) + " block "
                             + std::to_string(block));
                ModuleBench bench(48000, block);
                bench.load(new NodletFunction(variant));
                bench.setInputConstant(NodletFunction::X, c.x);
                bench.setInputConstant(NodletFunction::Y, c.y);
                bench.setInputConstant(NodletFunction::Z, c.z);
                setFormula(bench, c.formula);
                EXPECT_EQ(lastRename(bench), c.formula);
                bench.runBlocks(2);
                bench.runSamples(3);
                for (Sample v : bench.output(0))
                    ASSERT_EQ(v, Sample(c.expected));
            }
        }
    }
}

// A new module is silent until its first compilation has run on the GUI
// thread; then it computes the default formula and takes it as its name.
TEST(FunctionModule, ANewModuleComputesTheDefaultFormulaOnceCompiled)
{
    ModuleBench bench(48000, 64);
    NodletFunction& f = bench.load(new NodletFunction);
    EXPECT_EQ(f.getTypeId(), "com.tarvik.Function");
    EXPECT_EQ(f.getParameter(NodletFunction::Formula)->getStringValue(), "x+y+z");
    EXPECT_FALSE(f.hasFlags(Nodlet::FlagRandomize));
    EXPECT_TRUE(f.hasFlags(Nodlet::FlagStepByStep));
    for (size_t pin = 0; pin < 3; ++pin)
        bench.setInputConstant(pin, Sample(pin + 1));
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(0));
    bench.runModuleCommands();
    EXPECT_EQ(lastRename(bench), "x+y+z");
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).front(), Sample(6));
    EXPECT_EQ(bench.output(0).back(), Sample(6));
}

// "x*" is shown to the user with the compiler's text; the output falls
// silent and the name stays that of the last good formula. A non-string
// argument changes nothing.
TEST(FunctionModule, AFormulaThatFailsSilencesTheModuleAndSaysWhy)
{
    LogCapture log;
    ModuleBench bench(48000, 64);
    NodletFunction& f = bench.load(new NodletFunction);
    bench.setInputConstant(0, 1);
    bench.runModuleCommands();
    setFormula(bench, "x*");
    const std::string error = "Formula error at character 3: a value is missing at the end of the formula";
    EXPECT_EQ(userMessages(bench), std::vector<std::string>{error});
    EXPECT_TRUE(log.contains(error));
    EXPECT_EQ(lastRename(bench), "");
    bench.runBlocks(1);
    bench.runSamples(2);
    for (Sample v : bench.output(0))
        ASSERT_EQ(v, Sample(0));

    OSCArgument three;
    three.intValue = 3;
    const size_t events = bench.pushedEvents().size();
    f.oscMessage("/patch/Function/function_set", {three});
    f.oscMessage("/patch/Function/function_set", {});
    EXPECT_EQ(bench.pushedEvents().size(), events);
    EXPECT_EQ(f.getParameter(NodletFunction::Formula)->getStringValue(), "x*");

    setFormula(bench, "x-y");
    EXPECT_EQ(lastRename(bench), "x-y");
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(1));

    std::vector<std::string> methods;
    f.getOSCMethods(methods);
    EXPECT_EQ(methods.back(), "function_set");
    std::string help;
    EXPECT_TRUE(f.getOSCMethodHelp("function_set", help));
    EXPECT_EQ(help, "Set the function:\n[string]");
    EXPECT_FALSE(f.getOSCMethodHelp("comment_set", help));
}

// x+prevR(1) with x = 1 counts up sample by sample, in blocks and in steps
// alike, and starts again at 1 after a stop. In the plain form the history
// functions give 0.
TEST(FunctionModule, TheRecursiveFormKeepsHistoriesUntilStopped)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "steps" : "blocks");
        ModuleBench bench(48000, 16);
        NodletFunction& f = bench.load(new NodletFunction(1));
        EXPECT_EQ(f.getTypeId(), "com.tarvik.RecursiveFunction");
        bench.setInputConstant(0, 1);
        setFormula(bench, "x+prevR(1)");
        auto run = [&] { steps ? bench.runSamples(32) : bench.runBlocks(2); };
        run();
        for (size_t i = 0; i < 32; ++i)
            ASSERT_EQ(bench.output(0)[i], Sample(i + 1)) << i;
        f.stop();
        bench.clearOutputs();
        run();
        EXPECT_EQ(bench.output(0).front(), Sample(1));
        EXPECT_EQ(bench.output(0).back(), Sample(32));
    }
    ModuleBench plain(48000, 16);
    plain.load(new NodletFunction(0));
    setFormula(plain, "prevR(1)+1");
    plain.runBlocks(2);
    for (Sample v : plain.output(0))
        ASSERT_EQ(v, Sample(1));
}

// Without the formula library every formula module is silent and says so
// once per module; once the library is back, new modules work.
TEST(FunctionModule, WithoutTheLibraryTheModuleIsSilent)
{
    LogCapture log;
    NodletFunction::setLibraryLookup([]() -> PFormulaLibrary* { return nullptr; });
    {
        ModuleBench bench(48000, 64);
        bench.load(new NodletFunction(1));
        bench.setInputConstant(0, 1);
        bench.runModuleCommands();
        setFormula(bench, "x+1");
        bench.runBlocks(1);
        for (Sample v : bench.output(0))
            ASSERT_EQ(v, Sample(0));
        EXPECT_EQ(lastRename(bench), "");
    }
    size_t failures = 0;
    for (const std::string& line : log.errors())
        failures += line.find("NodletFunction::init() failure... missing formulc.dll?") != std::string::npos;
    EXPECT_EQ(failures, 1u);
    NodletFunction::setLibraryLookup(nullptr);

    ModuleBench bench(48000, 64);
    bench.load(new NodletFunction(1));
    bench.setInputConstant(0, 1);
    setFormula(bench, "x+1");
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(2));
}

#ifdef NODLET_DISCRETE
DiscreteEvent valueEvent(uint32_t offset, double value)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    return e;
}

// The discrete forms send one event per instant of their inputs, each
// input keeping its last value (0 before anything arrived) across blocks;
// the recursive one keeps the histories of its results.
TEST(FunctionModule, DiscreteFormsAnswerEveryInstantOfTheirInputs)
{
    ModuleBench bench(48000, 64);
    NodletFunction& f = bench.load(new NodletFunction(2));
    EXPECT_EQ(f.getTypeId(), "com.tarvik.discrete.Function");
    EXPECT_FALSE(f.hasFlags(Nodlet::FlagStepByStep));
    bench.runModuleCommands();
    auto block = [&](size_t input, std::vector<DiscreteEvent> events) {
        for (size_t k = 0; k < 3; ++k)
            f.getDiscreteInputEvents(k).clear();
        f.getDiscreteInputEvents(input) = std::move(events);
        f.getDiscreteOutputEvents(0).clear();
        f.process();
        std::vector<std::pair<uint32_t, double>> sent;
        for (const DiscreteEvent& e : f.getDiscreteOutputEvents(0))
            sent.emplace_back(e.offset, e.value);
        return sent;
    };
    using Sent = std::vector<std::pair<uint32_t, double>>;
    EXPECT_EQ(block(1, {valueEvent(10, 5)}), (Sent{{10, 5}}));
    EXPECT_EQ(block(0, {}), Sent{});
    EXPECT_EQ(block(0, {valueEvent(3, 1)}), (Sent{{3, 6}}));
    EXPECT_EQ(block(2, {valueEvent(0, 1), valueEvent(7, 2)}), (Sent{{0, 7}, {7, 8}}));

    ModuleBench recursiveBench(48000, 64);
    NodletFunction& r = recursiveBench.load(new NodletFunction(3));
    EXPECT_EQ(r.getTypeId(), "com.tarvik.discrete.RecursiveFunction");
    setFormula(recursiveBench, "x+prevR(1)+10*prevY(1)");
    r.getDiscreteInputEvents(0) = {valueEvent(0, 1), valueEvent(5, 1), valueEvent(9, 1)};
    r.getDiscreteInputEvents(1) = {valueEvent(5, 2)};
    r.process();
    Sent sent;
    for (const DiscreteEvent& e : r.getDiscreteOutputEvents(0))
        sent.emplace_back(e.offset, e.value);
    EXPECT_EQ(sent, (Sent{{0, 1}, {5, 2}, {9, 23}}));
}
#endif

} // namespace function_test
} // namespace tarvik
