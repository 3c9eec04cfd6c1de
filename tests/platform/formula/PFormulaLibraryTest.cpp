/*
 * Compiles formula texts over the variables x, y and z and evaluates the resulting programs, one
 * sample at a time or in blocks. The tests follow that path: values against the same expression in
 * C++, exact error messages, limits on length, nesting and pending values, functions supplied by
 * the caller, and block results against sample results. Functions are tied together by index
 * alone: registering a name yields its index, and the table passed at evaluation must hold the
 * function at that place.
 */
#include "platform/formula/PFormulaLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace pformula_library_test {

// Compiles and evaluates in one step. A failed compilation is recorded and gives NAN, which equals
// no number, so the caller's comparison fails too instead of passing by chance. A fatal assertion
// is not possible here because the function returns a value.
double formulaValue(const PFormulaLibrary& library, const std::string& text, double x, double y, double z,
                    std::span<const PFormulaFunction> functions = {}, void* context = nullptr)
{
    PFormulaLibrary::Result r = library.translate(text, "xyz");
    EXPECT_TRUE(r.program) << text << ": " << r.error;
    return r.program ? r.program->evaluate(x, y, z, functions, context) : NAN;
}

// Precedence, associativity, signs, comparisons and the built-in names,
// each against the same expression written in C++.
TEST(PFormulaLibrary, ValuesFollowTheGrammar)
{
    const PFormulaLibrary library;
    const double x = 1.5, y = -2.25, z = 4.0;
    // Some rows separate two readings of the same text. 2^3^2 groups from the right: 2^9 is 512,
    // while from the left it would be 64. -z^2 is -16 because the power binds tighter than the
    // sign. 1 || 0 && 0 gives 1 because && goes first; strictly left to right it would be 0. 1+2<4
    // compares 3 with 4 and gives 1, not 1 plus a comparison. -7%3 keeps the sign of the left
    // side, as fmod does.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"x+y+z", x + y + z},
        {"x+y*z", x + y * z},
        {"(x+y)*z", (x + y) * z},
        {"x-y-z", (x - y) - z},
        {"z/x/2", (z / x) / 2},
        {"-z^2", -(z * z)},
        {"2^3^2", 512},
        {"z^-0.5", 0.5},
        {"--x", x},
        {"+x", x},
        {"7%3", 1},
        {"-7%3", -1},
        {"x<y", 0}, {"x>y", 1}, {"x<=1.5", 1}, {"x>=1.6", 0}, {"x==1.5", 1}, {"x!=1.5", 0},
        {"!0", 1}, {"!z", 0}, {"x>0 && y>0", 0}, {"x>0 || y>0", 1}, {"1 || 0 && 0", 1},
        {"1+2<4", 1},
        {"sin(x)+cos(y)*tan(z)", std::sin(x) + std::cos(y) * std::tan(z)},
        {"asin(0.5)+acos(0.5)+atan(z)", std::asin(0.5) + std::acos(0.5) + std::atan(z)},
        {"sinh(x)+cosh(x)+tanh(x)", std::sinh(x) + std::cosh(x) + std::tanh(x)},
        {"exp(x)+log(z)+sqrt(z)+abs(y)", std::exp(x) + std::log(z) + 2 + 2.25},
        {"floor(y)+ceil(y)+sign(y)+sign(0)", -3 + -2 + -1 + 0},
        {"atan2(1, -1)", 3 * M_PI / 4},
        {"pow(z, 0.5)+min(x, y)+max(x, y)+fmod(z, x)+hypot(3, z)", 2 + y + x + 1 + 5},
        {"2*pi", 6.283185307179586},
        {"e", M_E},
        {"1.5e3 + .25 + 2. + 1E-2", 1500 + 0.25 + 2 + 0.01},
        {" \tx\n*\r2 ", 3},
        {"x/0", INFINITY},
    };
    // The comparison allows a few units in the last place, as C++ may compute the expected value
    // in a slightly different order. Equal infinities pass, which the division by zero needs.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(formulaValue(library, c.text, x, y, z), c.expected) << c.text;
    // Kept out of the table because NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(formulaValue(library, "0/0", 0, 0, 0)));
}

// Every failure names what is wrong and the character where it was found.
TEST(PFormulaLibrary, ErrorsSayWhatAndWhere)
{
    const PFormulaLibrary library;
    // Positions count from 1, and an error at the end points one past the last character: "x*" has
    // two characters and reports 3. A wrong argument count is reported where the list goes wrong,
    // so atan2(1) points at its closing parenthesis, character 8. A number out of range is
    // reported at its first digit.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x*", "Formula error at character 3: a value is missing at the end of the formula"},
        {"", "Formula error at character 1: the formula is empty"},
        {"   ", "Formula error at character 4: the formula is empty"},
        {"x y", "Formula error at character 3: an operator is missing before 'y'"},
        {"2x", "Formula error at character 2: an operator is missing before 'x'"},
        {"x)", "Formula error at character 2: unexpected ')'"},
        {"(x", "Formula error at character 3: ')' expected, found the end of the formula"},
        {"w+1", "Formula error at character 1: unknown name 'w'"},
        {"sin x", "Formula error at character 5: 'sin' takes 1 argument in parentheses"},
        {"atan2(1)", "Formula error at character 8: 'atan2' takes 2 arguments in parentheses, found ')'"},
        {"sin(1,2)", "Formula error at character 6: 'sin' takes 1 argument in parentheses, found ','"},
        {"x+*y", "Formula error at character 3: a value is expected, found '*'"},
        {"x+\x01", "Formula error at character 3: a value is expected, found byte 0x01"},
        {"1e999", "Formula error at character 1: the number 1e999 is out of range"},
        {".", "Formula error at character 1: '.' is not a number"},
        {"x=1", "Formula error at character 2: unexpected '='"},
    };
    for (const Case& c : cases) {
        PFormulaLibrary::Result r = library.translate(c.text, "xyz");
        // A refused text must yield no program at all, so callers can test the program and read
        // the error just when it is missing.
        EXPECT_FALSE(r.program) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

// Texts made to exhaust the compiler get an error, not a crash: length,
// nesting of parentheses, signs, exponents and calls, and pending values.
TEST(PFormulaLibrary, LimitsEndInErrors)
{
    const PFormulaLibrary library;
    auto repeat = [](const std::string& s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Each text is built to meet one limit. 2100 times "x+" and a final x make 4201 characters,
    // over the 4096 allowed. The last text nests just 40 levels, fewer than the 48 that compile
    // below, but each level leaves its 1 and its 2 waiting for the inner result: 80 values, more
    // than 64.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {repeat("x+", 2100) + "x", "longer than 4096 characters"},
        {repeat("(", 1000) + "x" + repeat(")", 1000), "nested too deeply"},
        {repeat("-", 1000) + "x", "nested too deeply"},
        {repeat("x^", 1000) + "x", "nested too deeply"},
        {repeat("sin(", 500) + "x" + repeat(")", 500), "nested too deeply"},
        {repeat("1+2*(", 40) + "x" + repeat(")", 40), "too complex (more than 64 values pending at once)"},
    };
    for (const Case& c : cases) {
        PFormulaLibrary::Result r = library.translate(c.text, "xyz");
        EXPECT_FALSE(r.program) << c.text.substr(0, 20);
        // Looks for a part of the message, since the position in front of it is not the point
        // here.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // Just inside the limits compiles.
    EXPECT_TRUE(library.translate(repeat("(", 48) + "x" + repeat(")", 48), "xyz").program);
    // 2047 times 2 plus 1 is 4095 characters. Sums group from the left, so each is finished before
    // the next value and the pending values do not pile up.
    EXPECT_TRUE(library.translate(repeat("x+", 2047) + "x", "xyz").program);
}

// Counts its calls through the context, which therefore has to point to an int wherever this
// function is in the table.
double twice(void* context, double a)
{
    ++*static_cast<int*>(context);
    return 2 * a;
}

// Registered names reach the caller's function for their index, with its
// context; an index the caller supplies no function for gives 0.
TEST(PFormulaLibrary, RegisteredFunctionsAreCalledThroughTheCallersTable)
{
    PFormulaLibrary library;
    EXPECT_EQ(library.translate("twice(x)", "xyz").error,
              "Formula error at character 1: unknown name 'twice'");
    // Indexes are handed out in the order of registration. Registering "twice" again with the same
    // argument count returns its old index, even with the other flag. Two arguments and a name
    // that starts with a digit are refused with -1. Neither repeats nor refusals add to the count,
    // which stays 2.
    EXPECT_EQ(library.registerFunction("other", 1, false), 0);
    EXPECT_EQ(library.registerFunction("twice", 1, true), 1);
    EXPECT_EQ(library.registerFunction("twice", 1, false), 1);
    EXPECT_EQ(library.registerFunction("two", 2, false), -1);
    EXPECT_EQ(library.registerFunction("2bad", 1, false), -1);
    EXPECT_EQ(library.functionCount(), 2u);

    int calls = 0;
    // The positions follow the indexes from above: "other" is 0 and has no function, "twice" is 1.
    // With x = 4 the first formula gives 2 * 5 + 0 = 10 from a single call.
    const PFormulaFunction table[] = {nullptr, &twice};
    EXPECT_EQ(formulaValue(library, "twice(x+1)+other(3)", 4, 0, 0, table, &calls), 10);
    EXPECT_EQ(calls, 1);
    // The table is cut to one entry, so index 1 lies beyond its end. That must read as 0, like a
    // null entry, and not reach past the table.
    EXPECT_EQ(formulaValue(library, "twice(x)", 4, 0, 0, std::span<const PFormulaFunction>(table, 1), &calls), 0);
    // calls() answers from the compiled program which indexes it uses, without evaluating it.
    EXPECT_TRUE(library.translate("twice(1)", "xyz").program->calls(1));
    EXPECT_FALSE(library.translate("twice(1)", "xyz").program->calls(0));
}

// The block evaluation gives what the per-sample one gives, for blocks of
// any length (several passes and a rest), every operator kind included.
TEST(PFormulaLibrary, BlockEvaluationMatchesSampleEvaluation)
{
    PFormulaLibrary library;
    // In this library "twice" is registered first and so has index 0, unlike in the test above.
    library.registerFunction("twice", 1, false);
    int calls = 0;
    const PFormulaFunction table[] = {&twice};
    const char* formulas[] = {
        "x+y+z", "x*y-z/2", "x^2 % 0.7 + -y", "atan2(x, y) * max(z, 0.1)", "x < y && !(z >= 0) || x == y",
        "sin(x)*twice(y)", "3", "hypot(x, y) / (z - z)",
    };
    for (size_t n : {1u, 7u, 32u, 33u, 100u}) {
        // The output starts at 99, so a sample that the block evaluation skips shows up as a
        // mismatch.
        std::vector<float> x(n), y(n), z(n), out(n, 99.0f);
        for (size_t i = 0; i < n; ++i) {
            // The inputs cover both signs, and z runs through 0, 1, 2, so comparisons go both
            // ways. z - z is 0 for all samples and drives the last formula into a division by
            // zero.
            x[i] = static_cast<float>(std::sin(0.37 * double(i)));
            y[i] = static_cast<float>(0.25 * double(i) - 3.0);
            z[i] = static_cast<float>(i % 3);
        }
        const float* inputs[3] = {x.data(), y.data(), z.data()};
        for (const char* text : formulas) {
            PFormulaLibrary::Result r = library.translate(text, "xyz");
            ASSERT_TRUE(r.program) << r.error;
            r.program->evaluateBlock(inputs, out.data(), n, table, &calls);
            for (size_t i = 0; i < n; ++i) {
                // The sample result is a double and is narrowed to float before the comparison,
                // which is exact: both ways of evaluating must agree to the last bit. NaN needs
                // its own branch since it never compares equal.
                const float expected = static_cast<float>(r.program->evaluate(x[i], y[i], z[i], table, &calls));
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(out[i])) << text << " at " << i;
                else
                    EXPECT_EQ(out[i], expected) << text << " at " << i;
            }
        }
    }
    // Results beyond single precision become infinities; a missing input reads 0.
    std::vector<float> out(4);
    // The cube of 1e30 is 1e90, which fits a double but exceeds the largest float of about 3.4e38,
    // so it becomes an infinity with the sign of x. 2 and 3 give 8 and 27, and the null input for
    // y adds 0.
    const float big[4] = {1e30f, -1e30f, 2, 3};
    const float* inputs[3] = {big, nullptr, nullptr};
    library.translate("x*x*x + y", "xyz").program->evaluateBlock(inputs, out.data(), 4, {}, nullptr);
    EXPECT_EQ(out, (std::vector<float>{INFINITY, -INFINITY, 8, 27}));
}

} // namespace pformula_library_test
} // namespace tarvik
