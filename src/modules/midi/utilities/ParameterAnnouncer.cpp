/*
 * Keeps one bit per parameter id in atomic words, so repeated marks merge, and lets one command
 * stand for all marks until take runs.
 */
#include "modules/midi/utilities/ParameterAnnouncer.h"

namespace tarvik {

ParameterAnnouncer::ParameterAnnouncer(int32_t ids)
    : ids_(ids < 0 ? 0 : ids), words_((ids_ + 63) / 64), marks_(new std::atomic<uint64_t>[size_t(words_ ? words_ : 1)])
{
    for (int32_t w = 0; w < words_; ++w)
        marks_[size_t(w)].store(0, std::memory_order_relaxed);
}

void ParameterAnnouncer::mark(int32_t id)
{
    if (id < 0 || id >= ids_)
        return;
    // Id 70 sets bit 6 of word 1, which take turns back into 64 + 6.
    marks_[size_t(id / 64)].fetch_or(uint64_t(1) << (id % 64), std::memory_order_release);
    marked_.store(true, std::memory_order_relaxed);
}

bool ParameterAnnouncer::shouldPost()
{
    if (!marked_.exchange(false, std::memory_order_relaxed))
        return false;
    return !posted_.exchange(true, std::memory_order_acq_rel);
}

} // namespace tarvik
