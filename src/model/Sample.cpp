/*
 * Stops the build unless Sample is four or eight bytes wide.
 */
#include "model/Sample.h"

static_assert(sizeof(tarvik::Sample) == 8 || sizeof(tarvik::Sample) == 4);
