/*
 * Holds an alert's data and, fed by idle ticks, presses its first button after the timeout if
 * autoClose is set and there is no second button.
 */
#include "widgets/dialogs/MessageDialog.h"

namespace tarvik::nodlet {

MessageDialog::MessageDialog(const std::string& title, const std::string& text, int kind, int twoButtons)
    : title(title)
    , text(text)
    , kind(kind)
    , twoButtons(twoButtons)
    , alert(std::make_unique<AlertRecord>())
{
    alert->title = title;
    alert->text = text;
    alert->kind = kind;
    alert->twoButtons = twoButtons;
}

void MessageDialog::OnIdle(double elapsedMs)
{
    onGuiIdle(elapsedMs);
}

bool MessageDialog::mayCloseItself() const
{
    return twoButtons == 0;
}

void MessageDialog::onGuiIdle(double elapsedMs)
{
    // Time adds up even while autoClose is off, so switching it on later counts the earlier ticks.
    elapsed += elapsedMs;
    if (!autoClose || elapsed < static_cast<double>(timeout) || !mayCloseItself())
        return;
    if (!alert->handle || alert->handle->buttonCount() < 1 || alert->clicked)
        return;
    // Set before the press, so an idle tick arriving during it cannot press again.
    alert->clicked = true;
    alert->handle->pressFirstButton();
}

} // namespace tarvik::nodlet
