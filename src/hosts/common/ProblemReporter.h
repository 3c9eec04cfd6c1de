#pragma once
#include "util/threads/BoundedSpscQueue.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace tarvik {

// The one place where a hosted plug-in's misbehaviour is told: each distinct
// problem text once per module, as the information line "<prefix><name>
// <text>", and, when shown, as the main window's status text (through the
// status sink the application installs). Plain error lines of the host go
// through here too, so that processing never writes the log itself.
//
// Threads: report, errorLine and flush on non-real-time threads (they take
// the reporter's lock); the ...FromProcessing forms on a processing thread:
// they copy the text into a bounded ring without waiting or allocating (a
// full ring drops the record) and the next flush, from an idle pass or the
// module's destruction, writes it.
class ProblemReporter {
public:
    using StatusSink = void (*)(const std::string& line);

    explicit ProblemReporter(std::string prefix);

    void setName(const std::string& name);
    std::string name() const;

    // True when the text was new (and so logged).
    bool report(bool show, const std::string& text);
    void errorLine(const std::string& text);
    void reportFromProcessing(bool show, const char* text);
    void errorLineFromProcessing(const char* text);
    void infoLineFromProcessing(const char* text);
    // Writes what processing left in the ring.
    void flush();
    bool wasReported(const std::string& text) const;

    // Process-wide; null (the default) logs only. Any thread.
    static void setStatusSink(StatusSink sink);
    static StatusSink statusSink();

    static constexpr size_t kTextBytes = 240;
    static constexpr size_t kRingSlots = 32;

private:
    enum Kind : uint8_t { ProblemShown, ProblemLogged, ErrorLine, InfoLine };
    struct Record {
        Kind kind = ErrorLine;
        char text[kTextBytes] = {};
    };
    void push(Kind kind, const char* text);

    const std::string prefix_;
    mutable std::mutex lock_;  // "reported problems": the set, the name and the status text
    std::string name_;
    std::set<std::string> reported_;
    BoundedSpscQueue<Record> fromProcessing_{kRingSlots};
    std::mutex flushLock_;  // one consumer of the ring at a time
    std::atomic_flag pushing_ = ATOMIC_FLAG_INIT;

    static inline std::atomic<StatusSink> statusSink_{nullptr};
};

} // namespace tarvik
