/*
 * Declares nine parameters with consecutive ids, taking the length ranges and units from the
 * caller's scale.
 */
#include "modules/granulators/GrainNodlet.h"

namespace tarvik {

void GrainNodlet::declareGrainParams(int first, const GrainScale& s)
{
    // Each declaration takes the next id, so the order below has to match the Param enums of both
    // granulators: "Fade" becomes 8 when counting starts at 0, and 10 when it starts at 2. Moving
    // one line would shift settings onto the wrong ids.
    int id = first;
    param(id++, "Min Static Length")
        .range(0, s.staticMax)
        .value(0)
        .step(0.01)
        .unit(s.lengthUnit)
        .decimals(s.lengthDecimals);
    param(id++, "Max Static Length")
        .range(0, s.staticMax)
        .value(s.staticDefault)
        .step(0.01)
        .unit(s.lengthUnit)
        .decimals(s.lengthDecimals);
    param(id++, "Zero Percent").range(0, 1).value(0.5).step(0.01).unit("").decimals(3);
    param(id++, "Min Pitch").range(-2, 2).value(-2).step(0.01).unit(s.pitchUnit).decimals(3);
    param(id++, "Max Pitch").range(-2, 2).value(0).step(0.01).unit(s.pitchUnit).decimals(3);
    param(id++, "Change Pitch").range(0, 0.01).value(0.005).step(0.0001).unit("").decimals(3);
    param(id++, "Stretch 1").range(0, 2).value(1).step(0.01).unit("").decimals(3);
    param(id++, "Stretch 2").range(0, 0.01).value(0.005).step(0.0001).unit("").decimals(3);
    param(id, "Fade")
        .range(0, s.fadeMax)
        .value(s.fadeMax)
        .step(s.fadeStep)
        .unit(s.lengthUnit)
        .decimals(s.lengthDecimals);
}

} // namespace tarvik
