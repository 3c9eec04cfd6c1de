#pragma once
#include "modules/param/stacks/BoundedDeque.h"
#include "modules/param/stacks/StackNodlet.h"

#include <cstddef>

namespace tarvik {

// "Stack" of sample values: at a push trigger the value input is stored, at
// a pop trigger the front value goes out for that one sample (0 elsewhere);
// the empty output is 1.0 at the pop that took the last value. Pop before
// push within a sample. Holds kCapacity values; pushes beyond are dropped
// and counted.
//
// Threads: the queue only on the processing thread.
class SampleStack : public StackNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SampleStack";
    static constexpr size_t kCapacity = 65536;
    enum Pin { ValueIn, PopIn, PushIn };
    enum OutPin { ValueOut, EmptyOut };

    SampleStack();

    void process() override;
    void processSample() override;

    size_t held() const { return queue_.size(); }
    uint64_t droppedPushes() const { return queue_.dropped(); }

private:
    void step(Sample value, Sample pop, Sample push, Sample& out, Sample& empty);

    BoundedDeque<Sample> queue_{kCapacity};
};

} // namespace tarvik
