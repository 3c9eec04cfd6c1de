#pragma once
#include <string>

// Told when the user renames a ChangeableStaticText: the label's window id
// and the new text (UTF-8). GUI thread.
class ChangeableStaticTextListener {
public:
    virtual ~ChangeableStaticTextListener() = default;
    virtual void textChanged(int id, const std::string& text) = 0;
};
