#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/math/logic/BinaryLogicOperator.h"
#include "modules/math/BinaryOperator.h"
#include "modules/math/Clip.h"
#include "modules/math/Constant.h"
#include "modules/math/Counter.h"
#include "modules/math/logic/LFSR.h"
#include "modules/math/logic/LogicGate.h"
#include "modules/math/NodletComment.h"
#include "modules/math/NodletFunction.h"
#include "modules/math/UnaryOperator.h"
#include "modules/math/UnitConverter.h"
#include "modules/math/WaveFolder.h"

#include <cstdint>

namespace tarvik {

// The creators of the built-in math and logic module types, the ids taken
// from the classes; each discrete form takes the argument 1 (64-bit build).
// The formula, comment and shift-register modules close the list.
void registerMathModules()
{
    registerModule<BinaryOperator>(typeIdFor(BinaryOperator::kTypeIds, 0));
    registerModule<UnaryOperator>(typeIdFor(UnaryOperator::kTypeIds, 0));
    registerModule<Constant>(typeIdFor(Constant::kTypeIds, false));
    registerModule<LogicGate>();
    registerModule<BinaryLogicOperator>(typeIdFor(BinaryLogicOperator::kTypeIds, 0));
    registerModule<UnitConverter>(typeIdFor(UnitConverter::kTypeIds, 0));
    registerModule<Counter>(typeIdFor(Counter::kTypeIds, 0));
    registerModule<Clip>(typeIdFor(Clip::kTypeIds, 0));
    registerModule<WaveFolder>();
#ifdef NODLET_DISCRETE
    registerModule<BinaryOperator, std::int32_t>(typeIdFor(BinaryOperator::kTypeIds, 1));
    registerModule<Clip, std::int32_t>(typeIdFor(Clip::kTypeIds, 1));
    registerModule<Constant, std::int32_t>(typeIdFor(Constant::kTypeIds, true));
    registerModule<UnitConverter, std::int32_t>(typeIdFor(UnitConverter::kTypeIds, 1));
    registerModule<UnaryOperator, std::int32_t>(typeIdFor(UnaryOperator::kTypeIds, 1));
    registerModule<BinaryLogicOperator, std::int32_t>(typeIdFor(BinaryLogicOperator::kTypeIds, 1));
    registerModule<Counter, std::int32_t>(typeIdFor(Counter::kTypeIds, 1));
#endif
    registerModule<LFSR>();
    registerModule<NodletFunction>(typeIdFor(NodletFunction::kTypeIds, 0));
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 1));
#ifdef NODLET_DISCRETE
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 2));
    registerModule<NodletFunction, std::int32_t>(typeIdFor(NodletFunction::kTypeIds, 3));
#endif
    registerModule<NodletComment>();
}

} // namespace tarvik
