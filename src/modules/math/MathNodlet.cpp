#include "modules/math/MathNodlet.h"

namespace tarvik {

#ifdef NODLET_DISCRETE
void MathNodlet::sendValue(int port, uint32_t offset, double value)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    discreteOutput(port).push_back(e);
}
#endif

} // namespace tarvik
