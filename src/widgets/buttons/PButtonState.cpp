/*
 * Turns button events into actions for the window class to carry out, keeping the face, the
 * latched flag and the pressed flag in step. The caller passes in what only the toolkit knows,
 * such as whether the mouse is captured. A click takes two calls, a press that asks for the
 * capture and a release that requires it.
 */
#include "widgets/buttons/PButtonState.h"

namespace tarvik {

PButtonState::PButtonState(bool toggleMode)
    : toggleMode_(toggleMode)
{
}

long PButtonState::modifierBits(bool alt, bool ctrl, bool meta, bool shift)
{
    // Ctrl with Shift gives 1 + 4 = 5; Alt and Ctrl together still count 1.
    return ((alt || ctrl) ? 1 : 0) + (meta ? 2 : 0) + (shift ? 4 : 0);
}

PButtonState::Action PButtonState::press(bool holdsCapture)
{
    Action action;
    if (!enabled_)
        return action;
    pressed_ = true;
    // In toggle mode the latched state waits for the release, so dragging out of the button leaves
    // it unchanged.
    if (!toggleMode_) {
        face_ = Down;
        toggled_ = true;
    }
    // With the capture, the release arrives even when the mouse has left the button.
    action.captureMouse = !holdsCapture;
    if (notifyOnPress_) {
        action.sendCommand = true;
        action.commandValue = 1;
        action.commandExtra = 0;
    }
    return action;
}

PButtonState::Action PButtonState::release(bool inside, bool holdsCapture, long modifiers)
{
    Action action;
    if (!enabled_)
        return action;
    pressed_ = false;
    // A release without the capture ends no press of this button, so it neither sends a command
    // nor repaints.
    if (!holdsCapture) {
        action.repaint = false;
        return action;
    }
    action.releaseCapture = true;
    if (inside) {
        // A plain button always returns to Up; a toggle button goes to the opposite of its latched
        // state.
        if (!toggleMode_ || toggled_) {
            face_ = Up;
            toggled_ = false;
        } else {
            face_ = Down;
            toggled_ = true;
        }
        action.sendCommand = true;
        action.commandValue = 0;
        action.commandExtra = modifiers;
    } else if (!toggleMode_) {
        face_ = Up;
        toggled_ = false;
    }
    return action;
}

PButtonState::Action PButtonState::releasePullUp(bool inside, bool holdsCapture, bool hasMenu)
{
    Action action;
    if (!enabled_)
        return action;
    pressed_ = false;
    if (!holdsCapture) {
        action.repaint = false;
        return action;
    }
    action.releaseCapture = true;
    action.popUpMenu = inside && hasMenu;
    // When a menu follows, the latched look stays while it is open, and the caller must call
    // afterMenu once it has closed.
    if (!action.popUpMenu)
        afterMenu(enabled_);
    return action;
}

void PButtonState::afterCommand(bool enabledNow)
{
    if (!enabledNow)
        face_ = Disabled;
}

void PButtonState::afterMenu(bool enabledNow)
{
    toggled_ = false;
    face_ = enabledNow ? Up : Disabled;
}

void PButtonState::captureLost()
{
    pressed_ = false;
    if (!toggleMode_) {
        face_ = Up;
        toggled_ = false;
    }
}

PButtonState::Action PButtonState::toggle(bool holdsCapture)
{
    Action action;
    if (toggled_) {
        toggled_ = false;
        face_ = Up;
        action.releaseCapture = holdsCapture;
    } else {
        toggled_ = true;
        face_ = Down;
    }
    return action;
}

PButtonState::Action PButtonState::setEnabled(bool on, bool holdsCapture)
{
    Action action;
    enabled_ = on;
    if (on) {
        // Disabling leaves toggled_ alone, so a toggle button that was latched on comes back Down.
        face_ = toggled_ ? Down : Up;
    } else {
        face_ = Disabled;
        action.releaseCapture = holdsCapture;
    }
    return action;
}

} // namespace tarvik
