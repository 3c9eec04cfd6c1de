/*
 * Changes the calling thread's denormal handling for one scope: the constructor saves the control
 * word and the destructor writes it back whole.
 */
#include "engine/workers/FlushDenormals.h"

#include "model/dsp/ProcessorFeatures.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tarvik {

FlushDenormals::FlushDenormals()
{
#if defined(__SSE2__)
    if (!ProcessorFeatures::current().hasSSE2)
        return;
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | kBits);
    active_ = true;
#endif
}

FlushDenormals::~FlushDenormals()
{
#if defined(__SSE2__)
    // Without this test a skipped constructor would lead to writing 0, which unmasks the
    // floating-point exceptions.
    if (active_)
        _mm_setcsr(saved_);
#endif
}

uint32_t FlushDenormals::currentControlWord()
{
#if defined(__SSE2__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

} // namespace tarvik
