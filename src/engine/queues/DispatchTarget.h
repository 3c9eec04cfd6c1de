#pragma once
#include <string>

namespace tarvik {

class MainWindowLink;

// The program's patch instance as the main dispatch queue sees it.
// Threads: GUI thread.
class DispatchTarget {
public:
    virtual ~DispatchTarget() = default;
    // The main window, or null while there is none.
    virtual MainWindowLink* getMainWindowLink() = 0;
    // The document's file name; empty without a document.
    virtual std::string getDocumentPath() = 0;
    // 1 while the patch processes, 0 while stopped, -1 when unknown.
    virtual int getPlayState() { return -1; }
};

} // namespace tarvik
