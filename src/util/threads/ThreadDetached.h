#pragma once
#include <cstdint>

namespace tarvik {

// Base of the program's own threads. A thread object is started once, runs
// detached (nobody joins it) and deletes itself: on the new thread Entry
// runs, then afterEntry, then the object is deleted through its virtual
// destructor. Its owner therefore never deletes it and does not touch it once
// Entry may have returned; derived classes give their owners a way to ask the
// loop to end.
//
// The priority is a percentage (0 lowest .. 100 highest) of the range of the
// thread's scheduling policy: the round-robin real-time policy when the
// real-time flag is set, the normal policy otherwise (whose range is a single
// value on Linux, so the percentage has no effect there). When the system
// refuses real-time scheduling (no real-time rights), the thread starts with
// its creator's scheduling instead and one line is logged.
//
// An exception that escapes Entry or afterEntry is caught at the thread's
// edge and logged; the object is still deleted.
class ThreadDetached {
public:
    ThreadDetached();
    virtual ~ThreadDetached();

    ThreadDetached(const ThreadDetached&) = delete;
    ThreadDetached& operator=(const ThreadDetached&) = delete;

    // Creates the detached thread; does nothing when already started. A
    // failure is logged and leaves the object unstarted (nothing retries).
    // Called once, by the thread that built the object, after the derived
    // object is complete (typically the last step of the most derived
    // constructor).
    void start();

    // Builder's thread, before start.
    void setPriority(int32_t percentage) { priorityPercentage_ = percentage; }
    void setRealTime(bool realTime) { realTime_ = realTime; }
    int32_t getPriority() const { return priorityPercentage_; }
    bool isRealTime() const { return realTime_; }
    // True once start created the thread. Builder's thread, and only while
    // the thread cannot have ended.
    bool isStarted() const { return started_; }

    // minimum + (maximum - minimum) * percentage / 100 in truncating integer
    // arithmetic, the percentage clamped to 0..100.
    static int priorityInRange(int minimum, int maximum, int32_t percentage);

protected:
    // The thread's work; its result becomes the thread's exit value.
    // Runs on the new thread.
    virtual void* Entry() = 0;
    // Runs on the thread after Entry returned, before the object is deleted.
    virtual void afterEntry();

private:
    static void* threadEntry(void* object);

    int32_t priorityPercentage_ = 0;
    bool realTime_ = false;
    // Stands for the thread handle: the handle itself cannot be stored in the
    // object, which the new thread may already have deleted when
    // pthread_create returns.
    bool started_ = false;
};

} // namespace tarvik
