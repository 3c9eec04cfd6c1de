#include "model/module/Nodlet.h"

// Module UIDs count from the clock's seconds, and the UIDs' texts reach the
// fuzzer's comparison tables: a run that must repeat exactly starts them at a
// fixed number before any module exists.
namespace {
const bool fuzzUIDsFixed = (tarvik::startUIDCounterAt(1000000), true);
} // namespace
