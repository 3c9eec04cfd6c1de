/*
 * Tracks how many passes are alive on each thread.
 */
#include "util/threads/ProcessingPass.h"

namespace tarvik {

namespace {
thread_local int tPassDepth = 0;
} // namespace

ProcessingPass::ProcessingPass()
{
    ++tPassDepth;
}

ProcessingPass::~ProcessingPass()
{
    // Ending an inner pass leaves 1, so active() stays true.
    --tPassDepth;
}

bool ProcessingPass::active()
{
    return tPassDepth > 0;
}

} // namespace tarvik
