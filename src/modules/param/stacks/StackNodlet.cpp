#include "modules/param/stacks/StackNodlet.h"

namespace tarvik {

void StackNodlet::declareStackType()
{
    param(StackType, "Stack Type").range(0, 1).step(1).decimals(0).choices({"FIFO", "LIFO"}).control(Control::Choice);
}

void StackNodlet::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (changed(id, StackType))
        type_.store(param(StackType).integer(), std::memory_order_relaxed);
}

} // namespace tarvik
