/*
 * Keeps one process-wide clipboard in a function-local static; current falls back to a WxClipboard
 * that is built at the first call needing it and then kept.
 */
#include "editor/commands/history/Clipboard.h"

#include "editor/commands/history/WxClipboard.h"

namespace tarvik {

namespace {

std::unique_ptr<Clipboard>& installedClipboard()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}

} // namespace

bool Clipboard::hasText()
{
    std::string text;
    return getText(text) && !text.empty();
}

Clipboard* Clipboard::current()
{
    if (Clipboard* clipboard = installedClipboard().get())
        return clipboard;
    static WxClipboard toolkit;
    return &toolkit;
}

Clipboard* Clipboard::installed()
{
    return installedClipboard().get();
}

void Clipboard::install(std::unique_ptr<Clipboard> clipboard)
{
    // The assignment destroys the clipboard held before, so pointers obtained from current or
    // installed must not be kept across it.
    installedClipboard() = std::move(clipboard);
}

} // namespace tarvik
