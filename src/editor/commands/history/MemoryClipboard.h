#pragma once
#include "editor/commands/history/Clipboard.h"

namespace tarvik {

// An in-process clipboard for headless runs and tests; it can be made to
// refuse opening, as a clipboard held by another program does.
class MemoryClipboard : public Clipboard {
public:
    bool setText(const std::string& text) override
    {
        if (refuse)
            return false;
        text_ = text;
        hasText_ = true;
        return true;
    }
    bool getText(std::string& out) override
    {
        out.clear();
        if (refuse || !hasText_)
            return false;
        out = text_;
        return true;
    }
    bool hasText() override { return !refuse && hasText_ && !text_.empty(); }
    void clear() override
    {
        if (refuse)
            return;
        text_.clear();
        hasText_ = false;
    }

    bool refuse = false;

private:
    std::string text_;
    bool hasText_ = false;
};

} // namespace tarvik
