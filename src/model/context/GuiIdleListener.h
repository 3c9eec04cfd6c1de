#pragma once

namespace tarvik {

// Ticked on the GUI thread by an idle list with the milliseconds elapsed
// since its previous pass (module windows, the instance, the main window).
class GuiIdleListener {
public:
    virtual ~GuiIdleListener() = default;
    virtual void OnIdle(double elapsedMs) = 0;
};

} // namespace tarvik
