#pragma once
#include "model/context/NodletContext.h"

namespace tarvik {

// Holds the context's recompiling for its scope (NodletContext::
// holdGraphChanges): put around a removal of many modules, so each module
// removed does not compile the patch's walks again. A null context holds
// nothing. GUI thread.
class GraphChangeHold {
public:
    explicit GraphChangeHold(NodletContext* context) : context_(context)
    {
        if (context_)
            context_->holdGraphChanges();
    }
    ~GraphChangeHold()
    {
        if (context_)
            context_->releaseGraphChanges();
    }
    GraphChangeHold(const GraphChangeHold&) = delete;
    GraphChangeHold& operator=(const GraphChangeHold&) = delete;

private:
    NodletContext* context_;
};

} // namespace tarvik
