#pragma once

namespace tarvik {

// A short non-real-time job that a plug-in host posts during a block; the
// work-unit thread runs it once per posting after the block has ended.
class WorkUnit {
public:
    virtual ~WorkUnit() = default;
    // Runs on the work-unit thread.
    virtual void doWork() = 0;
};

} // namespace tarvik
