/*
 * Translates formula text into a list of steps in evaluation order, operands before their
 * operator, and keeps the table of registered function names. translate copies the names under the
 * lock and then runs a FormulaParser without it, so a long parse does not hold up registration.
 * The parser descends one method per precedence level, from parseOr to parsePrimary, and records
 * steps through emit, which also tracks how many values are pending. The outcome is either a
 * program or an error text with the position of the first fault.
 */
#include "platform/formula/PFormulaLibrary.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace tarvik {

namespace pformula_library {

using Op = PFormulaProgram::Op;
using Step = PFormulaProgram::Step;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Accepts the same ASCII letters, digits and underscores that parseName gathers; a function
// registered under any other name could not be reached from a formula.
bool isIdentifier(const std::string& name)
{
    if (name.empty() || !isLetter(name[0]))
        return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return true;
}

// Recursive descent over the grammar of the README, lowest precedence
// first; every level emits its steps in evaluation order. The first error
// stops the parse: every function returns false from then on.
class FormulaParser {
public:
    // The parser holds two views and a reference, not copies, so the text, the variables and the
    // name list must outlive it.
    FormulaParser(std::string_view text, std::string_view variables, const std::vector<std::string>& registered)
        : text_(text), variables_(variables), registered_(registered)
    {
    }

    bool parse()
    {
        skipSpace();
        if (at_ == text_.size())
            return fail("the formula is empty");
        if (!parseOr())
            return false;
        skipSpace();
        // parseOr stops at the first character it cannot use, so leftover text is an error. "2 3"
        // gives "an operator is missing before '3'", while "2)" gives "unexpected ')'".
        if (at_ < text_.size())
            return fail(isLetter(text_[at_]) || isDigit(text_[at_]) || text_[at_] == '(' || text_[at_] == '.'
                            ? "an operator is missing before " + shown()
                            : "unexpected " + shown());
        return true;
    }

    // Complete only when parse returned true; after an error it holds the steps emitted up to that
    // point.
    std::vector<Step> steps;
    size_t maxDepth = 0;
    std::string error;

private:
    bool fail(const std::string& what)
    {
        // Keeps the first message and counts characters from 1. The position is at_ at the time of
        // the call, so callers that want to point at the start of a token set at_ back first.
        if (error.empty())
            error = "Formula error at character " + std::to_string(at_ + 1) + ": " + what;
        return false;
    }

    // The character (or name) at the current position, quoted.
    std::string shown() const
    {
        if (at_ >= text_.size())
            return "the end of the formula";
        const unsigned char c = static_cast<unsigned char>(text_[at_]);
        // A byte outside printable ASCII, such as part of a UTF-8 sequence, is shown as its hex
        // value to keep the message readable.
        if (c < 0x20 || c >= 0x7f) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "byte 0x%02X", c);
            return hex;
        }
        return std::string("'") + text_[at_] + "'";
    }

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n'
                                      || text_[at_] == '\r'))
            ++at_;
    }

    // Consumes the operator when the text continues with it.
    bool accept(std::string_view op)
    {
        skipSpace();
        if (text_.substr(at_, op.size()) != op)
            return false;
        at_ += op.size();
        return true;
    }

    bool emit(Op op, uint8_t index = 0, double value = 0.0)
    {
        // Mirrors the effect of each step on a stack of values: constants and variables add one,
        // one-argument steps replace one, and the rest take two and leave one. "1+2*3" goes
        // through depths 1, 2, 3, 2, 1, so maxDepth is 3. A new Op that does not take two values
        // needs its own case here, or the recorded depth will be wrong.
        switch (op) {
        case Op::Constant: case Op::Variable: ++depth_; break;
        case Op::Negate: case Op::Not: case Op::Function1: case Op::Registered: break;
        default: --depth_; break;
        }
        if (depth_ > PFormulaProgram::kMaxDepth)
            return fail("the formula is too complex (more than " + std::to_string(PFormulaProgram::kMaxDepth)
                        + " values pending at once)");
        if (depth_ > maxDepth)
            maxDepth = depth_;
        steps.push_back(Step{op, index, value});
        return true;
    }

    bool enter()
    {
        // Bounds the recursion, and with it the call stack, for input such as a long run of "(".
        // Each success path undoes the count; error paths need not, because the parse ends there.
        if (++nesting_ > PFormulaLibrary::kMaxNesting)
            return fail("the formula is nested too deeply (more than "
                        + std::to_string(PFormulaLibrary::kMaxNesting) + " levels)");
        return true;
    }

    // One level of left-associative binary operators, tried in order (longer
    // operators first, so "<=" is not read as "<").
    template <size_t N>
    bool parseLevel(const std::pair<std::string_view, Op> (&ops)[N], bool (FormulaParser::*next)())
    {
        if (!(this->*next)())
            return false;
        for (;;) {
            bool matched = false;
            for (const auto& [symbol, op] : ops) {
                if (accept(symbol)) {
                    // Emitting right after the right operand makes the level left-associative:
                    // "8-3-2" becomes 8 3 Subtract 2 Subtract, which is 3. The scan then starts
                    // again from the first operator.
                    if (!(this->*next)() || !emit(op))
                        return false;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return true;
        }
    }

    bool parseOr()
    {
        static constexpr std::pair<std::string_view, Op> ops[] = {{"||", Op::Or}};
        return parseLevel(ops, &FormulaParser::parseAnd);
    }
    bool parseAnd()
    {
        static constexpr std::pair<std::string_view, Op> ops[] = {{"&&", Op::And}};
        return parseLevel(ops, &FormulaParser::parseComparison);
    }
    bool parseComparison()
    {
        // All six share one level, so "1<2==1" is read as (1<2)==1.
        static constexpr std::pair<std::string_view, Op> ops[] = {
            {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"==", Op::Equal}, {"!=", Op::NotEqual},
            {"<", Op::Less},       {">", Op::Greater},
        };
        return parseLevel(ops, &FormulaParser::parseSum);
    }
    bool parseSum()
    {
        static constexpr std::pair<std::string_view, Op> ops[] = {{"+", Op::Add}, {"-", Op::Subtract}};
        return parseLevel(ops, &FormulaParser::parseProduct);
    }
    bool parseProduct()
    {
        static constexpr std::pair<std::string_view, Op> ops[] = {
            {"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Modulo}};
        return parseLevel(ops, &FormulaParser::parseUnary);
    }

    // Signs bind looser than "^": -2^2 is -(2^2).
    bool parseUnary()
    {
        skipSpace();
        // "!" directly before "=" is not taken as a sign, so a misplaced "!=" is reported as a
        // missing value instead of being read as a negation.
        const bool negation = at_ < text_.size() && text_[at_] == '!'
                              && (at_ + 1 == text_.size() || text_[at_ + 1] != '=');
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+' || negation)) {
            const char sign = text_[at_++];
            // Signs recurse rather than loop, so "--5" uses two nesting levels and a long run of
            // signs meets the same limit as parentheses. A plus emits no step.
            if (!enter() || !parseUnary())
                return false;
            --nesting_;
            if (sign == '-')
                return emit(Op::Negate);
            if (sign == '!')
                return emit(Op::Not);
            return true;
        }
        return parsePower();
    }

    // "^" is right-associative: 2^3^2 is 2^(3^2); its exponent may carry a sign.
    bool parsePower()
    {
        if (!parsePrimary())
            return false;
        if (!accept("^"))
            return true;
        // Going back to parseUnary gives both rules: "2^-3" emits 2 3 Negate Power, and "2^3^2"
        // emits 2 3 2 Power Power.
        if (!enter() || !parseUnary())
            return false;
        --nesting_;
        return emit(Op::Power);
    }

    bool parsePrimary()
    {
        skipSpace();
        if (at_ >= text_.size())
            return fail("a value is missing at the end of the formula");
        const char c = text_[at_];
        if (isDigit(c) || c == '.')
            return parseNumber();
        if (isLetter(c))
            return parseName();
        if (c == '(') {
            ++at_;
            if (!enter() || !parseOr())
                return false;
            --nesting_;
            if (!accept(")"))
                return fail("')' expected, found " + shown());
            return true;
        }
        return fail("a value is expected, found " + shown());
    }

    bool parseNumber()
    {
        const size_t start = at_;
        while (at_ < text_.size() && isDigit(text_[at_]))
            ++at_;
        if (at_ < text_.size() && text_[at_] == '.')
            ++at_;
        while (at_ < text_.size() && isDigit(text_[at_]))
            ++at_;
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            // The exponent is taken only when a digit follows it. In "2e" the number ends before
            // the "e", and parse then reports a missing operator there.
            size_t e = at_ + 1;
            if (e < text_.size() && (text_[e] == '+' || text_[e] == '-'))
                ++e;
            if (e < text_.size() && isDigit(text_[e])) {
                at_ = e;
                while (at_ < text_.size() && isDigit(text_[at_]))
                    ++at_;
            }
        }
        const std::string_view number = text_.substr(start, at_ - start);
        double value = 0.0;
        // The scan above also lets a lone "." through; the conversion rejects it. "1e999" fits the
        // pattern but not a double, so it has its own message.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec == std::errc::result_out_of_range) {
            at_ = start;
            return fail("the number " + std::string(number) + " is out of range");
        }
        if (ec != std::errc() || end != number.data() + number.size()) {
            at_ = start;
            return fail("'" + std::string(number) + "' is not a number");
        }
        return emit(Op::Constant, 0, value);
    }

    bool parseName()
    {
        const size_t start = at_;
        while (at_ < text_.size() && (isLetter(text_[at_]) || isDigit(text_[at_])))
            ++at_;
        const std::string name(text_.substr(start, at_ - start));
        // Variables are looked up first, so a variable named "e" hides the constant. The step
        // stores the position in variables_: with "xyz", y is 1.
        if (name.size() == 1) {
            const size_t v = variables_.find(name[0]);
            if (v != std::string_view::npos)
                return emit(Op::Variable, static_cast<uint8_t>(v));
        }
        if (name == "pi")
            return emit(Op::Constant, 0, 3.141592653589793);
        if (name == "e")
            return emit(Op::Constant, 0, 2.718281828459045);
        // Registered names come before the built-in functions and hide one of the same name, but
        // they cannot replace "pi" or "e". k equals the index registerFunction returned, because
        // the names were copied in table order.
        for (size_t k = 0; k < registered_.size(); ++k)
            if (registered_[k] == name)
                return parseCall(name, 1, Op::Registered, k);
        for (size_t k = 0; k < PFormulaProgram::kFunction1Count; ++k)
            if (name == PFormulaProgram::kFunction1Names[k])
                return parseCall(name, 1, Op::Function1, k);
        for (size_t k = 0; k < PFormulaProgram::kFunction2Count; ++k)
            if (name == PFormulaProgram::kFunction2Names[k])
                return parseCall(name, 2, Op::Function2, k);
        at_ = start;
        return fail("unknown name '" + name + "'");
    }

    bool parseCall(const std::string& name, int arguments, Op op, size_t index)
    {
        const std::string takes = "'" + name + "' takes " + std::to_string(arguments)
                                  + (arguments == 1 ? " argument in parentheses" : " arguments in parentheses");
        if (!accept("("))
            return fail(takes);
        // One nesting level covers the whole argument list. Each argument is a full formula parsed
        // from the lowest precedence, and its steps precede the call's step, first argument first.
        if (!enter())
            return false;
        for (int a = 0; a < arguments; ++a) {
            if (a > 0 && !accept(","))
                return fail(takes + ", found " + shown());
            if (!parseOr())
                return false;
        }
        --nesting_;
        if (!accept(")"))
            return fail(takes + ", found " + shown());
        // The index is narrowed to eight bits, so none of the function tables may grow beyond 256
        // entries.
        return emit(op, static_cast<uint8_t>(index));
    }

    std::string_view text_;
    std::string_view variables_;
    const std::vector<std::string>& registered_;
    size_t at_ = 0;
    size_t depth_ = 0;
    size_t nesting_ = 0;
};

} // namespace pformula_library

int PFormulaLibrary::registerFunction(const std::string& name, int argumentCount, bool varying)
{
    if (argumentCount != 1 || !pformula_library::isIdentifier(name))
        return -1;
    std::lock_guard<std::mutex> hold(lock_);
    // Registering a known name again updates varying and returns the old index, so indices already
    // stored in programs keep their meaning. This comes before the size check, so it works with a
    // full table too.
    for (size_t k = 0; k < functions_.size(); ++k) {
        if (functions_[k].name == name) {
            functions_[k].varying = varying;
            return static_cast<int>(k);
        }
    }
    if (functions_.size() >= kMaxFunctions)
        return -1;
    functions_.push_back(Registered{name, varying});
    return static_cast<int>(functions_.size() - 1);
}

size_t PFormulaLibrary::functionCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return functions_.size();
}

PFormulaLibrary::Result PFormulaLibrary::translate(std::string_view text, std::string_view variables) const
{
    Result result;
    if (text.size() > kMaxLength) {
        result.error = "Formula error: the formula is longer than " + std::to_string(kMaxLength) + " characters";
        return result;
    }
    // Only the first three characters can name variables; a letter beyond them is treated like any
    // other name.
    if (variables.size() > 3)
        variables = variables.substr(0, 3);
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Registered& f : functions_)
            names.push_back(f.name);
    }
    pformula_library::FormulaParser parser(text, variables, names);
    if (!parser.parse()) {
        result.error = parser.error;
        return result;
    }
    // program is set only on this path; on failure it stays unset and error holds the reason.
    result.program.reset(new PFormulaProgram(std::move(parser.steps), parser.maxDepth));
    return result;
}

PFormulaLibrary& PFormulaLibrary::shared()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race to it.
    static PFormulaLibrary library;
    return library;
}

} // namespace tarvik
