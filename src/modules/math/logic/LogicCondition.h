#pragma once
#include <string>
#include <vector>

namespace tarvik {

// The twelve conditions of the logic operator and the logic gate: six
// comparisons and six logic operations, where a value is true when it is not
// zero. XOR and XNOR compare the values themselves (XOR of 2 and 3 holds).
// Pure functions; any thread.
class LogicCondition {
public:
    enum Op {
        Less, LessOrEqual, Greater, GreaterOrEqual, Equal, Different, And, Or, Xor, Nand, Nor, Xnor, kCount
    };

    static bool holds(int op, double a, double b)
    {
        const bool ta = a != 0.0, tb = b != 0.0;
        switch (op) {
        case Less: return a < b;
        case LessOrEqual: return a <= b;
        case Greater: return a > b;
        case GreaterOrEqual: return a >= b;
        case Equal: return a == b;
        case Different: return a != b;
        case And: return ta && tb;
        case Or: return ta || tb;
        case Xor: return a != b && (ta || tb);
        case Nand: return !(ta && tb);
        case Nor: return !(ta || tb);
        case Xnor: return a == b || (!ta && !tb);
        default: return false;
        }
    }

    // The "Operator" parameter's choices, in index order.
    static std::vector<std::string> choices()
    {
        return {"Less than", "Less than or equal", "Greater than", "Greater than or equal", "Equal", "Different",
                "And", "Or", "XOR", "NAND", "NOR", "XNOR"};
    }

    // The name a module takes for op; null outside 0..11.
    static const char* label(int op)
    {
        static constexpr const char* kLabels[kCount] = {"<",  "<=", ">",   ">=", "==",  "!=",
                                                        "And", "Or", "XOR", "NAND", "NOR", "XNOR"};
        return op >= 0 && op < kCount ? kLabels[op] : nullptr;
    }
};

} // namespace tarvik
