#pragma once
#include "editor/commands/history/Clipboard.h"

namespace tarvik {

// The toolkit's system clipboard (the X11 clipboard on GTK).
//
// GUI thread only.
class WxClipboard : public Clipboard {
public:
    bool setText(const std::string& text) override;
    bool getText(std::string& out) override;
    void clear() override;
};

} // namespace tarvik
