/*
 * Enters the shift-register, formula and comment modules in the registry; the formula class is
 * entered once per form, under the type id found by the number its constructor takes.
 */
#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/math/LFSR.h"
#include "modules/math/NodletComment.h"
#include "modules/math/NodletFunction.h"

#include <cstdint>

namespace tarvik {

// The formula, comment and shift-register modules, in catalogue order.
void registerFormulaModules()
{
    registerModule<LFSR>();
    registerModule<NodletFunction>(typeIdFor(NodletFunction::kTypeIds, 0));
    // Form 0 above names no argument type, since the constructor's variant defaults to 0.
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 1));
#ifdef NODLET_DISCRETE
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 2));
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 3));
#endif
    registerModule<NodletComment>();
}

} // namespace tarvik
