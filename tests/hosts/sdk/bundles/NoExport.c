/* A bundle without fillNodletInfo, newInstance and deleteInstance. */
#include "NodletSDK.h"

NODLET_SDK_EXPORT int64_t getNumNodlets(void)
{
    return 1;
}
