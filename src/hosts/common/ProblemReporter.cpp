/*
 * Filters repeated problem texts through a set, logs the new ones and hands the shown ones to the
 * process-wide sink. The forms for processing threads all end in push, which queues fixed-size
 * records. flush pops them and routes them by kind, so a repeated problem is recognised at the
 * flush and not when it is queued. Where both locks are held, flushLock_ is taken before lock_.
 */
#include "hosts/common/ProblemReporter.h"

#include "util/EmptySeams.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

ProblemReporter::ProblemReporter(std::string prefix) : prefix_(std::move(prefix)) {}

void ProblemReporter::setName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(lock_);
    name_ = name;
}

std::string ProblemReporter::name() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return name_;
}

bool ProblemReporter::report(bool show, const std::string& text)
{
    std::string line;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The set keeps the bare text without prefix or name, so a later setName does not make an
        // old problem new.
        if (!reported_.insert(text).second)
            return false;
        line = prefix_ + name_ + " " + text;
        // The sink runs with lock_ held, and the mutex is not recursive: a sink must not call back
        // into this reporter's locking methods.
        if (show)
            if (StatusSink sink = statusSink_.load(std::memory_order_acquire))
                sink(line);
    }
    Log::write(Log::Level::Info, line);
    if (show && !statusSink())
        EmptySeams::note("ProblemReporter status sink", "shown problems are only logged");
    return true;
}

void ProblemReporter::errorLine(const std::string& text)
{
    Log::write(Log::Level::Error, text);
}

void ProblemReporter::push(Kind kind, const char* text)
{
    // A second processing thread at the same moment drops its record
    // rather than wait.
    if (pushing_.test_and_set(std::memory_order_acquire))
        return;
    Record record;
    record.kind = kind;
    // A null text becomes an empty one. At most 239 bytes are copied into the zeroed record, so
    // its last byte stays the terminator.
    std::strncpy(record.text, text ? text : "", kTextBytes - 1);
    fromProcessing_.push(record);
    pushing_.clear(std::memory_order_release);
}

void ProblemReporter::reportFromProcessing(bool show, const char* text)
{
    push(show ? ProblemShown : ProblemLogged, text);
}

void ProblemReporter::errorLineFromProcessing(const char* text)
{
    push(ErrorLine, text);
}

void ProblemReporter::infoLineFromProcessing(const char* text)
{
    push(InfoLine, text);
}

void ProblemReporter::flush()
{
    std::lock_guard<std::mutex> consumer(flushLock_);
    Record record;
    while (fromProcessing_.pop(record)) {
        if (record.kind == ErrorLine)
            errorLine(record.text);
        else if (record.kind == InfoLine)
            Log::write(Log::Level::Info, record.text);
        else
            report(record.kind == ProblemShown, record.text);
    }
}

bool ProblemReporter::wasReported(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return reported_.count(text) != 0;
}

void ProblemReporter::setStatusSink(StatusSink sink)
{
    statusSink_.store(sink, std::memory_order_release);
}

ProblemReporter::StatusSink ProblemReporter::statusSink()
{
    return statusSink_.load(std::memory_order_acquire);
}

} // namespace tarvik
