#pragma once
#include <memory>
#include <string>

namespace tarvik {

// The system clipboard as the editing commands use it: plain text only.
// The program installs the toolkit's clipboard at start-up; with nothing
// installed the toolkit's is used too. Headless tests install an
// in-process one.
//
// GUI thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // False when the clipboard could not be opened.
    virtual bool setText(const std::string& text) = 0;
    // False when the clipboard holds no text or cannot be opened.
    virtual bool getText(std::string& out) = 0;
    // Whether the clipboard offers text to paste, told without taking the
    // text over (which for the selection of a large patch means megabytes
    // read and converted).
    virtual bool hasText();
    virtual void clear() = 0;

    // The installed clipboard, else the toolkit's.
    static Clipboard* current();
    // The installed clipboard only; null when none is.
    static Clipboard* installed();
    // Replaces the clipboard (null: back to the toolkit's).
    static void install(std::unique_ptr<Clipboard> clipboard);
};

} // namespace tarvik
