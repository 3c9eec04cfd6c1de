/* Three types, the second of which cannot be described. */
#include "NodletSDK.h"

#include <stdio.h>

NODLET_SDK_EXPORT int64_t getNumNodlets(void)
{
    return 3;
}

NODLET_SDK_EXPORT int32_t fillNodletInfo(uint32_t index, char* info)
{
    /* The failure sits between two good types, so indexes 0 and 2 show whether a scan carries on
       past it; info is left untouched here. */
    if (index == 1)
        return 7;
    snprintf(info, NODLET_SDK_INFO_FIELD, "com.tarvik.test.sdk.Type%u", index);
    snprintf(info + NODLET_SDK_INFO_FIELD, NODLET_SDK_INFO_FIELD, "Type %u", index);
    snprintf(info + 2 * NODLET_SDK_INFO_FIELD, NODLET_SDK_INFO_FIELD, "Tests\tType %u", index);
    return 0;
}
