/*
 * Stops the build unless a sample is 4 or 8 bytes.
 */
#include "model/module/Sample.h"

static_assert(sizeof(tarvik::Sample) == 8 || sizeof(tarvik::Sample) == 4);
