#include "modules/audio/common/UniformRandom.h"

namespace tarvik {

UniformRandom::UniformRandom(unsigned seed)
{
    // 128 bytes: the library's default generator type, as rand() uses.
    initstate_r(seed, state_, sizeof(state_), &data_);
}

int32_t UniformRandom::next()
{
    int32_t value = 0;
    random_r(&data_, &value);
    return value;
}

} // namespace tarvik
