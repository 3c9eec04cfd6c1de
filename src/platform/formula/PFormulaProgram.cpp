#include "platform/formula/PFormulaProgram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tarvik {

namespace pformula_program {

double signOf(double a)
{
    return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
}

using Function1 = double (*)(double);
using Function2 = double (*)(double, double);

const Function1 kFunctions1[PFormulaProgram::kFunction1Count] = {
    [](double a) { return std::sin(a); },   [](double a) { return std::cos(a); },
    [](double a) { return std::tan(a); },   [](double a) { return std::asin(a); },
    [](double a) { return std::acos(a); },  [](double a) { return std::atan(a); },
    [](double a) { return std::sinh(a); },  [](double a) { return std::cosh(a); },
    [](double a) { return std::tanh(a); },  [](double a) { return std::exp(a); },
    [](double a) { return std::log(a); },   [](double a) { return std::sqrt(a); },
    [](double a) { return std::fabs(a); },  [](double a) { return std::floor(a); },
    [](double a) { return std::ceil(a); },  signOf,
};

const Function2 kFunctions2[PFormulaProgram::kFunction2Count] = {
    [](double a, double b) { return std::atan2(a, b); }, [](double a, double b) { return std::pow(a, b); },
    [](double a, double b) { return std::fmin(a, b); },  [](double a, double b) { return std::fmax(a, b); },
    [](double a, double b) { return std::fmod(a, b); },  [](double a, double b) { return std::hypot(a, b); },
};

double binary(PFormulaProgram::Op op, double a, double b)
{
    using Op = PFormulaProgram::Op;
    switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: return a / b;
    case Op::Modulo: return std::fmod(a, b);
    case Op::Power: return std::pow(a, b);
    case Op::Less: return a < b ? 1.0 : 0.0;
    case Op::LessEqual: return a <= b ? 1.0 : 0.0;
    case Op::Greater: return a > b ? 1.0 : 0.0;
    case Op::GreaterEqual: return a >= b ? 1.0 : 0.0;
    case Op::Equal: return a == b ? 1.0 : 0.0;
    case Op::NotEqual: return a != b ? 1.0 : 0.0;
    case Op::And: return (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
    case Op::Or: return (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
    default: return 0.0;
    }
}

double callRegistered(size_t k, double a, std::span<const PFormulaFunction> functions, void* context)
{
    return k < functions.size() && functions[k] ? functions[k](context, a) : 0.0;
}

} // namespace pformula_program

const char* const PFormulaProgram::kFunction1Names[kFunction1Count] = {
    "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh",
    "tanh", "exp", "log", "sqrt", "abs", "floor", "ceil", "sign",
};
const char* const PFormulaProgram::kFunction2Names[kFunction2Count] = {
    "atan2", "pow", "min", "max", "fmod", "hypot",
};

float PFormulaProgram::singlePrecision(double v)
{
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

PFormulaProgram::PFormulaProgram(std::vector<Step> steps, size_t depth)
    : steps_(std::move(steps)), depth_(std::min(depth, kMaxDepth)), columns_(std::max<size_t>(depth_, 1) * kChunk)
{
}

bool PFormulaProgram::calls(size_t k) const
{
    return std::any_of(steps_.begin(), steps_.end(),
                       [k](const Step& s) { return s.op == Op::Registered && s.index == k; });
}

double PFormulaProgram::evaluate(double x, double y, double z, std::span<const PFormulaFunction> functions,
                                 void* context) const
{
    double stack[kMaxDepth];
    const double variables[3] = {x, y, z};
    size_t top = 0;  // operands on the stack; the compiler has checked every step's needs
    for (const Step& s : steps_) {
        switch (s.op) {
        case Op::Constant: stack[top++] = s.value; break;
        case Op::Variable: stack[top++] = variables[s.index]; break;
        case Op::Negate: stack[top - 1] = -stack[top - 1]; break;
        case Op::Not: stack[top - 1] = stack[top - 1] == 0.0 ? 1.0 : 0.0; break;
        case Op::Function1: stack[top - 1] = pformula_program::kFunctions1[s.index](stack[top - 1]); break;
        case Op::Registered:
            stack[top - 1] = pformula_program::callRegistered(s.index, stack[top - 1], functions, context);
            break;
        case Op::Function2:
            --top;
            stack[top - 1] = pformula_program::kFunctions2[s.index](stack[top - 1], stack[top]);
            break;
        default:
            --top;
            stack[top - 1] = pformula_program::binary(s.op, stack[top - 1], stack[top]);
            break;
        }
    }
    return top > 0 ? stack[0] : 0.0;
}

void PFormulaProgram::evaluateBlock(const float* const inputs[3], float* out, size_t n,
                                    std::span<const PFormulaFunction> functions, void* context)
{
    double* const columns = columns_.data();
    for (size_t base = 0; base < n; base += kChunk) {
        const size_t m = std::min(kChunk, n - base);
        size_t top = 0;
        for (const Step& s : steps_) {
            double* a = columns + (top - (top > 0)) * kChunk;  // the operand on top
            switch (s.op) {
            case Op::Constant: {
                double* c = columns + top++ * kChunk;
                std::fill(c, c + m, s.value);
                break;
            }
            case Op::Variable: {
                double* c = columns + top++ * kChunk;
                const float* in = inputs[s.index];
                if (in)
                    for (size_t i = 0; i < m; ++i)
                        c[i] = static_cast<double>(in[base + i]);
                else
                    std::fill(c, c + m, 0.0);
                break;
            }
            case Op::Negate:
                for (size_t i = 0; i < m; ++i)
                    a[i] = -a[i];
                break;
            case Op::Not:
                for (size_t i = 0; i < m; ++i)
                    a[i] = a[i] == 0.0 ? 1.0 : 0.0;
                break;
            case Op::Function1: {
                const pformula_program::Function1 f = pformula_program::kFunctions1[s.index];
                for (size_t i = 0; i < m; ++i)
                    a[i] = f(a[i]);
                break;
            }
            case Op::Registered:
                for (size_t i = 0; i < m; ++i)
                    a[i] = pformula_program::callRegistered(s.index, a[i], functions, context);
                break;
            default: {
                --top;
                double* l = columns + (top - 1) * kChunk;
                const double* r = columns + top * kChunk;
                switch (s.op) {
                // The common operators get loops of their own, which the
                // compiler turns into vector code.
                case Op::Add:
                    for (size_t i = 0; i < m; ++i)
                        l[i] += r[i];
                    break;
                case Op::Subtract:
                    for (size_t i = 0; i < m; ++i)
                        l[i] -= r[i];
                    break;
                case Op::Multiply:
                    for (size_t i = 0; i < m; ++i)
                        l[i] *= r[i];
                    break;
                case Op::Divide:
                    for (size_t i = 0; i < m; ++i)
                        l[i] /= r[i];
                    break;
                case Op::Function2: {
                    const pformula_program::Function2 f = pformula_program::kFunctions2[s.index];
                    for (size_t i = 0; i < m; ++i)
                        l[i] = f(l[i], r[i]);
                    break;
                }
                default:
                    for (size_t i = 0; i < m; ++i)
                        l[i] = pformula_program::binary(s.op, l[i], r[i]);
                    break;
                }
                break;
            }
            }
        }
        for (size_t i = 0; i < m; ++i)
            out[base + i] = top > 0 ? singlePrecision(columns[i]) : 0.0f;
    }
}

} // namespace tarvik
