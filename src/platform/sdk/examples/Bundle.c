/* The example bundle's four exports: five module types of our own. */
#include "Examples.h"

/* A row's position is the index fillNodletInfo answers for, so reordering the rows renumbers the
   types. */
static const ExampleType* const types[] = {&stereoGainType, &midiTransposeType, &samplePlayerType,
                                           &transportFollowerType, &transportSourceType};
enum { typeCount = sizeof types / sizeof types[0] };

NODLET_SDK_EXPORT int64_t getNumNodlets(void)
{
    return typeCount;
}

/* Returns 0 when filled, 1 for a null info or an index of 5 or more. The buffer must hold three
   fields of NODLET_SDK_INFO_FIELD bytes each. */
NODLET_SDK_EXPORT int32_t fillNodletInfo(uint32_t index, char* info)
{
    if (index >= typeCount || !info)
        return 1;
    copyText(info, NODLET_SDK_INFO_FIELD, types[index]->typeId);
    copyText(info + NODLET_SDK_INFO_FIELD, NODLET_SDK_INFO_FIELD, types[index]->name);
    copyText(info + 2 * NODLET_SDK_INFO_FIELD, NODLET_SDK_INFO_FIELD, types[index]->palettePath);
    return 0;
}

/* The instance's free field says which type made it. */
NODLET_SDK_EXPORT NodletSDKInstance* newInstance(const char* typeId, NodletSDKHostRecord* host)
{
    for (int i = 0; i < typeCount; ++i) {
        if (strcmp(typeId, types[i]->typeId) != 0)
            continue;
        NodletSDKInstance* made = types[i]->create(host);
        /* deleteInstance finds the matching destroy through this field, so it must stay untouched
           while the instance lives. A failed create has nothing to mark and gives NULL. */
        if (made)
            made->user = (void*)types[i];
        return made;
    }
    return NULL;
}

NODLET_SDK_EXPORT void deleteInstance(NodletSDKInstance* instance)
{
    if (instance && instance->user)
        ((const ExampleType*)instance->user)->destroy(instance);
}
