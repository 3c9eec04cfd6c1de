#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// What the two granulators declare alike: the nine grain settings, from
// "Min Static Length" to "Fade", in that order from the id first. Their
// lengths are in the granulator's own unit (buffers, or samples), the rest
// is the same. GUI thread (constructors).
class GrainNodlet : public DeclaredNodlet {
protected:
    struct GrainScale {
        double staticMax;      // "Min/Max Static Length" run 0 .. staticMax
        double staticDefault;  // "Max Static Length" starts there
        double fadeMax;        // "Fade" runs 0 .. fadeMax and starts there
        double fadeStep;
        const char* lengthUnit;
        uint16_t lengthDecimals;
        const char* pitchUnit;
    };

    void declareGrainParams(int first, const GrainScale& scale);
};

} // namespace tarvik
