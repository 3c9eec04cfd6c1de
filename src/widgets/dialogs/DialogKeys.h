#pragma once

namespace tarvik {

// Which dialog button a key stands for in the program's dialogs: Escape and
// Ctrl+period (the original platform's Command+period) for Cancel, Return
// and keypad Enter for OK, with any other modifiers. Pure logic. GUI thread.
class DialogKeys {
public:
    enum Meaning { None, Cancel, OK };
    static Meaning classify(int keyCode, bool ctrlDown);
};

} // namespace tarvik
