/*
 * Pairs three math module types with their panel classes in the caller's list; a further math
 * panel needs its own add line here.
 */
#include "widgets/math/MathPanels.h"

#include "modules/math/Clip.h"
#include "modules/math/Counter.h"
#include "modules/math/logic/LFSR.h"
#include "widgets/math/ClipGUI.h"
#include "widgets/math/CounterGUI.h"
#include "widgets/math/LFSRGUI.h"

namespace tarvik {

void addMathPanels(ModulePanels::List& panels)
{
    ModulePanels::add<LFSR, LFSRGUI, LFSR>(panels);
    ModulePanels::add<Clip, ClipGUI, Clip>(panels);
    ModulePanels::add<Counter, CounterGUI, Counter>(panels);
}

} // namespace tarvik
