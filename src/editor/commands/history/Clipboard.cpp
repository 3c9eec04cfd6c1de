#include "editor/commands/history/Clipboard.h"

#include "editor/commands/history/WxClipboard.h"

namespace tarvik {

namespace {

std::unique_ptr<Clipboard>& installed()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}

} // namespace

Clipboard* Clipboard::current()
{
    if (!installed())
        installed() = std::make_unique<WxClipboard>();
    return installed().get();
}

void Clipboard::install(std::unique_ptr<Clipboard> clipboard)
{
    installed() = std::move(clipboard);
}

} // namespace tarvik
