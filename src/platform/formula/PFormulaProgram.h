#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvik {

// A function that the caller of an evaluation supplies for a name registered
// with the formula library (PFormulaLibrary::registerFunction): it gets the
// caller's context and the one argument.
using PFormulaFunction = double (*)(void* context, double argument);

// A compiled formula of up to three variables: a flat list of steps of a
// stack machine, made by PFormulaLibrary::translate. Evaluation never
// allocates, never throws and always ends: the program has no loops, its
// stack depth is known and bounded at compilation, and every operation is
// plain floating-point arithmetic (a division by zero gives an infinity or
// NaN, as the hardware does).
//
// A registered function k is called through functions[k] with context; an
// index the span does not cover gives 0.
//
// Threads: evaluate may run on several threads at once; evaluateBlock uses
// the program's own scratch columns, so one thread at a time (the processing
// thread of the module that owns it).
class PFormulaProgram {
public:
    enum class Op : uint8_t {
        Constant, Variable, Negate, Not,
        Add, Subtract, Multiply, Divide, Modulo, Power,
        Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual, And, Or,
        Function1, Function2, Registered,
    };
    struct Step {
        Op op;
        uint8_t index;  // variable, built-in function or registered function
        double value;   // Constant
    };

    // Operands on the stack at one time, at most.
    static constexpr size_t kMaxDepth = 64;
    // Samples evaluateBlock works on per pass.
    static constexpr size_t kChunk = 32;

    // The value at (x, y, z).
    double evaluate(double x, double y, double z, std::span<const PFormulaFunction> functions,
                    void* context) const;
    // out[i] = the value at (x[i], y[i], z[i]) for i below n, in double
    // precision inside and single precision at both ends. A null input
    // reads 0.
    void evaluateBlock(const float* const inputs[3], float* out, size_t n,
                       std::span<const PFormulaFunction> functions, void* context);

    // v in single precision, as both evaluations take their variables and
    // the block one gives its results; values beyond its range become
    // infinities (a plain conversion of them is undefined).
    static float singlePrecision(double v);

    const std::vector<Step>& steps() const { return steps_; }
    size_t depth() const { return depth_; }
    // Whether the program calls registered function k.
    bool calls(size_t k) const;

    // The built-in functions by index (names for the compiler).
    static constexpr size_t kFunction1Count = 16;
    static constexpr size_t kFunction2Count = 6;
    static const char* const kFunction1Names[kFunction1Count];
    static const char* const kFunction2Names[kFunction2Count];

private:
    // Only the compiler makes programs: it has checked every step's operands
    // and the depth, which evaluation relies on.
    friend class PFormulaLibrary;
    PFormulaProgram(std::vector<Step> steps, size_t depth);

    std::vector<Step> steps_;
    size_t depth_;
    std::vector<double> columns_;  // depth_ columns of kChunk values
};

} // namespace tarvik
