#pragma once
#include "platform/formula/PFormulaProgram.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// The formula compiler: turns a formula text over one-letter variables into
// a PFormulaProgram, or into an error text that says what is wrong and
// where. Every text gives one or the other: the length of a text and the
// nesting of its parentheses, signs and calls are bounded, so compilation
// never recurses without limit, and a program's stack depth is checked
// before it is accepted. The syntax is described in the README ("Formulas").
//
// Names of functions that the caller evaluates itself are registered once
// (registerFunction) and known to every later translation; a program calls
// the k-th registered name through entry k of the function span handed to
// its evaluation.
//
// Threads: any; registration and translation share one lock.
class PFormulaLibrary {
public:
    static constexpr size_t kMaxLength = 4096;
    static constexpr size_t kMaxNesting = 48;
    static constexpr size_t kMaxFunctions = 64;

    struct Result {
        std::unique_ptr<PFormulaProgram> program;  // null on failure
        std::string error;                         // empty on success
    };

    // The index of name among the registered functions (registering it
    // when it is new). Only functions of one argument are supported; -1 for
    // another count, a name that is not an identifier, or a full table.
    // varying: the value may change between two calls with the same
    // argument (histories); otherwise it depends on the argument alone.
    int registerFunction(const std::string& name, int argumentCount, bool varying);
    size_t functionCount() const;

    // Compiles text; variables names the variables, one character each, in
    // the order evaluation passes them (at most 3).
    Result translate(std::string_view text, std::string_view variables) const;

    // The library the program uses.
    static PFormulaLibrary& shared();

private:
    struct Registered {
        std::string name;
        bool varying;
    };
    mutable std::mutex lock_;
    std::vector<Registered> functions_;
};

} // namespace tarvik
