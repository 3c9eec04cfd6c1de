#pragma once
#include "util/threads/MutexOLD.h"

#include <vector>

namespace tarvik {

class NonGuiIdleListener;

// A locked list of non-GUI idle listeners, called in registration order by
// runIdle. The list does not own its listeners; one listener may be listed
// more than once and is then called once per entry.
//
// Threads: add and remove from any thread (modules register from their
// initialisation and destructor); runIdle on the GUI thread. All three take
// the plain mutex "NGIG", which a pass holds from the first call to the last.
class NonGuiIdleList {
public:
    NonGuiIdleList();
    ~NonGuiIdleList();
    NonGuiIdleList(const NonGuiIdleList&) = delete;
    NonGuiIdleList& operator=(const NonGuiIdleList&) = delete;

    // Appends the listener; null is ignored.
    void add(NonGuiIdleListener* listener);
    // Removes the first entry of the listener, keeping the others in order;
    // false for null or when it is not listed.
    bool remove(NonGuiIdleListener* listener);
    // Calls every listener once. A nested call from inside a listener
    // returns at once.
    void runIdle();

    bool isRunning() const { return running_; }
    size_t size();

private:
    std::vector<NonGuiIdleListener*> listeners_;
    MutexOLD lock_;
    bool running_ = false;  // GUI thread only
};

} // namespace tarvik
