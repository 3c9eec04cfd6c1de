#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// What the stacks share: the choice "Stack Type" (FIFO: pushes go to the
// back; LIFO: to the front; pops always take the front) and its copy for
// processing. A trigger is a value of exactly 1.0.
//
// Threads: parameterChanged on any thread that sets parameters stores the
// type in an atomic (relaxed: one number on its own) that processing reads.
class StackNodlet : public DeclaredNodlet {
public:
    enum Param { StackType };
    enum Type { FIFO = 0, LIFO = 1 };


    bool pushesToFront() const { return param(StackType).integer() != FIFO; }

protected:
    StackNodlet() = default;
    void declareStackType();

private:
};

} // namespace tarvik
