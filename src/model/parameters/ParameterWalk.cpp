#include "model/parameters/ParameterWalk.h"

namespace tarvik {

namespace {

// The calling thread's stack: plain thread storage, made with the thread.
thread_local Parameter* tStack[ParameterWalk::kStackEntries];
thread_local size_t tTop = 0;

} // namespace

ParameterWalk::ParameterWalk() : base_(tTop) {}

ParameterWalk::~ParameterWalk()
{
    tTop = base_;
}

void ParameterWalk::push_back(Parameter* parameter)
{
    // A walk nested in this one has ended before this one goes on, so the
    // top is just past this walk's entries.
    if (spilled_.empty() && tTop < kStackEntries) {
        tStack[tTop++] = parameter;
        ++onStack_;
        return;
    }
    spilled_.push_back(parameter);
}

Parameter* ParameterWalk::operator[](size_t index) const
{
    return index < onStack_ ? tStack[base_ + index] : spilled_[index - onStack_];
}

} // namespace tarvik
