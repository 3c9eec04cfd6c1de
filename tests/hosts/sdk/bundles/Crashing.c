/* A bundle whose fillNodletInfo crashes. */
#include "NodletSDK.h"

#include <signal.h>

NODLET_SDK_EXPORT int64_t getNumNodlets(void)
{
    return 1;
}

NODLET_SDK_EXPORT int32_t fillNodletInfo(uint32_t index, char* info)
{
    (void)index, (void)info;
    /* With the default signal action the process ends here, with info still unfilled. */
    raise(SIGSEGV);
    return 0;
}
