/*
 * Builds the table from which the math and logic modules, and two Misc modules, can be listed and
 * made. Rows made with typeRowFor name a type id explicitly, because one class there stands behind
 * several ids; the number at the end of a row picks the form. Rows made with typeRow belong to
 * classes listed under one entry and give no id.
 */
#include "model/registry/TypeRow.h"
#include "modules/math/BinaryOperator.h"
#include "modules/math/Clip.h"
#include "modules/math/Constant.h"
#include "modules/math/Counter.h"
#include "modules/math/NodletComment.h"
#include "modules/math/NodletFunction.h"
#include "modules/math/UnaryOperator.h"
#include "modules/math/UnitConverter.h"
#include "modules/math/WaveFolder.h"
#include "modules/math/logic/BinaryLogicOperator.h"
#include "modules/math/logic/LFSR.h"
#include "modules/math/logic/LogicGate.h"

#include <span>

namespace tarvik {

// The math and logic modules: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> mathTypes()
{
    // The id and the number in a row must agree with the class's own id table: Counter maps 1 to
    // "com.tarvik.discrete.Counter", so its discrete row passes 1. NodletFunction uses 1 for
    // recursive, 2 for discrete and 3 for both. Audio and discrete twins share a palette name, so
    // the category path tells them apart. The discrete rows exist only in builds that have
    // discrete signals.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<BinaryOperator>("com.tarvik.BinaryOperator", "Binary Operator", "Building Blocks\tMath\t"),
        typeRowFor<UnaryOperator>("com.tarvik.UnaryOperator", "Unary Operator", "Building Blocks\tMath\t"),
        typeRowFor<Constant>("com.tarvik.Constant", "Constant", "Building Blocks\tMath\t"),
        typeRow<LogicGate>("Logic Gate", "Building Blocks\tMath\t"),
        typeRowFor<BinaryLogicOperator>("com.tarvik.BinaryLogicOperator", "Binary Logic Operator", "Building Blocks\tMath\t"),
        typeRow<LFSR>("Linear Feedback Shift Register", "Building Blocks\tMath\t"),
        typeRowFor<UnitConverter>("com.tarvik.UnitConverter", "Unit Converter", "Building Blocks\tMath\t"),
        typeRowFor<Counter>("com.tarvik.Counter", "Counter", "Building Blocks\tMath\t"),
        typeRowFor<NodletFunction>("com.tarvik.Function", "Function", "Building Blocks\tMath\t"),
        typeRowFor<Clip>("com.tarvik.Clip", "Clip", "Building Blocks\tMath\t"),
        typeRowFor<NodletFunction>("com.tarvik.RecursiveFunction", "Function (Recursive)", "Building Blocks\tMath\t", 1),
#ifdef NODLET_DISCRETE
        typeRowFor<BinaryOperator>("com.tarvik.discrete.BinaryOperator", "Binary Operator", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<Clip>("com.tarvik.discrete.Clip", "Clip", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<Constant>("com.tarvik.discrete.Constant", "Constant", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<UnitConverter>("com.tarvik.discrete.UnitConverter", "Unit Converter", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<UnaryOperator>("com.tarvik.discrete.UnaryOperator", "Unary Operator", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<BinaryLogicOperator>("com.tarvik.discrete.BinaryLogicOperator", "Binary Logic Operator", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<Counter>("com.tarvik.discrete.Counter", "Counter", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<NodletFunction>("com.tarvik.discrete.Function", "Function", "Building Blocks\tDiscrete\tMath\t", 2),
        typeRowFor<NodletFunction>("com.tarvik.discrete.RecursiveFunction", "Function (Recursive)", "Building Blocks\tDiscrete\tMath\t", 3),
#endif
        typeRow<WaveFolder>("Wave Folder", "Misc\t"),
        typeRow<NodletComment>("Comment", "Misc\t"),
    };
    // The span does not own the rows; it stays valid after the return because the table is static.
    return kRows;
}

} // namespace tarvik
