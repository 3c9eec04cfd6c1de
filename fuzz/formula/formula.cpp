// The formula compiler: every text compiles or gives an error (never both,
// never neither); a compiled program stays within its stack bound, and its
// block evaluation agrees with its per-sample evaluation. Input: the formula
// text; its first bytes also make the variables' values.
#include "FuzzSupport.h"
#include "platform/formula/PFormulaLibrary.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

double echo(void*, double a)
{
    return a;
}

const tarvik::PFormulaLibrary& formulaLibrary()
{
    static tarvik::PFormulaLibrary library;
    static const bool registered = [] {
        for (const char* name : {"prevX", "prevY", "prevZ", "prevR", "round", "trunc", "log10"})
            library.registerFunction(name, 1, false);
        return true;
    }();
    (void)registered;
    return library;
}

bool sameValue(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    tarvik::PFormulaLibrary::Result r = formulaLibrary().translate(text, "xyz");
    NODLET_FUZZ_CHECK((r.program == nullptr) != r.error.empty());
    if (!r.program) {
        NODLET_FUZZ_CHECK(r.error.rfind("Formula error", 0) == 0);
        return 0;
    }
    NODLET_FUZZ_CHECK(r.program->depth() >= 1 && r.program->depth() <= tarvik::PFormulaProgram::kMaxDepth);

    constexpr size_t kCount = 40;
    float x[kCount], y[kCount], z[kCount], out[kCount];
    for (size_t i = 0; i < kCount; ++i) {
        x[i] = static_cast<float>(i < size ? data[i] : i) / 16.0f - 4.0f;
        y[i] = static_cast<float>(i) - 20.0f;
        z[i] = i % 2 ? 1e30f : -0.0f;
    }
    const tarvik::PFormulaFunction functions[] = {echo, echo, echo, echo, echo, echo, echo};
    const float* inputs[3] = {x, y, z};
    r.program->evaluateBlock(inputs, out, kCount, functions, nullptr);
    for (size_t i = 0; i < kCount; ++i) {
        const double v = r.program->evaluate(x[i], y[i], z[i], functions, nullptr);
        NODLET_FUZZ_CHECK(sameValue(out[i], tarvik::PFormulaProgram::singlePrecision(v)));
    }
    return 0;
}
