#pragma once
#include "editor/commands/history/Clipboard.h"

namespace tarvik {

// The toolkit's system clipboard (the X11 clipboard on GTK). It holds
// characters, the texts here are bytes: a document (a selection) goes on in
// the encoding it declares and comes back in it, byte for byte; a text
// without a declaration is UTF-8 (bytes that are not are Latin-1).
//
// GUI thread only.
class WxClipboard : public Clipboard {
public:
    bool setText(const std::string& text) override;
    bool getText(std::string& out) override;
    // Asks only whether text is offered: a text another program offers
    // empty counts as text (this program never offers an empty one).
    bool hasText() override;
    void clear() override;
};

} // namespace tarvik
