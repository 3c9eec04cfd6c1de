#include "modules/monitors/ValueDisplay.h"

#include "engine/NodletRunState.h"
#include "model/context/GUIContainer.h"
#include "model/context/NodletContext.h"
#include "modules/monitors/MonitorInput.h"

namespace tarvik {

ValueDisplay::ValueDisplay(bool terminal, bool retitle) : terminal_(terminal), retitle_(retitle), sink_(*this, *this)
{
    changeCapabilities().window(GUINone).removeFlags(FlagRandomize | FlagPresets);
}

ValueDisplay::~ValueDisplay()
{
    if (terminal_)
        sink_.detach();
    if (registeredIdle_ && getContext())
        getContext()->removeGuiIdleListener(this);
}

void ValueDisplay::initialize()
{
    if (terminal_)
        sink_.attach();
    if (!registeredIdle_ && getContext()) {
        getContext()->addGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void ValueDisplay::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void ValueDisplay::dspInfoChanged()
{
    if (terminal_)
        sink_.afterSettingsChange();
}

void ValueDisplay::process()
{
    // The terminal form runs only in its own tick, so no block counts twice.
    if (!terminal_)
        runBlock();
}

void ValueDisplay::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // While a step of an edit changes the display beside the blocks (a cable
    // into it) it is fenced: the tick leaves it, and it shows the last value
    // it took until the step ends.
    if (NodletRunState::fencedNow(*this))
        return;
    if (terminal_ && pullMonitoredInput(*this, stamp))
        runBlock();
}

void ValueDisplay::rename(const std::string& name)
{
    setInstanceName(name);
    if (retitle_ && getWindow())
        getWindow()->setTitle(name);
}

void ValueDisplay::OnIdle(double elapsedMs)
{
    (void)elapsedMs;
    std::string name;
    if (takeName(name))
        requestRename(name);
}

} // namespace tarvik
