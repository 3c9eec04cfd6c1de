#pragma once
#include "modules/audio/envelopes/Envelope.h"

namespace tarvik {

// The trigger envelope locked to the transport: curve times are quarter
// notes, the run advances at the sync source's tempo times "Speed", and
// only while the source plays; otherwise both outputs are 0 and triggers
// are ignored, and a run in progress resumes where it stood.
//
// Threads: as Envelope; the sync record is read on the processing thread.
class EnvelopeSynced : public Envelope {
public:
    static constexpr const char* kTypeId = "com.tarvik.GraphicalTriggeredEnvelopeSynced";
    EnvelopeSynced();

    void process() override;
};

} // namespace tarvik
