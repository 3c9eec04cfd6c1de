/*
 * Both functions compute one block per call into storage the caller has already sized, checking no
 * lengths: the chain passes each buffer on as the next one's input, the fan sums its branches
 * before a last gain and offset.
 */
#include "common/PlainReferenceLoops.h"

#include <algorithm>

namespace tarvik::bench {

void plainChainBlock(std::vector<std::vector<Sample>>& buffers, const std::vector<Sample>& silence, Sample gain,
                     Sample offset)
{
    const size_t block = silence.size();
    const Sample* in = silence.data();
    for (std::vector<Sample>& buffer : buffers) {
        Sample* out = buffer.data();
        for (size_t k = 0; k < block; ++k)
            out[k] = in[k] * gain + offset;
        in = out;
    }
}

void plainFanBlock(std::vector<std::vector<Sample>>& buffers, std::vector<Sample>& source, std::vector<Sample>& mix,
                   std::vector<Sample>& out, Sample gain, Sample offset)
{
    const size_t block = source.size();
    for (size_t k = 0; k < block; ++k)
        source[k] = offset;
    for (size_t i = 2; i < buffers.size(); ++i) {
        Sample* branch = buffers[i].data();
        for (size_t k = 0; k < block; ++k)
            branch[k] = source[k] * gain + offset;
        // The first branch overwrites mix, which drops the previous block's sum without a clearing
        // pass; with 4 buffers, branch 2 is copied and branch 3 added.
        if (i == 2)
            std::copy(branch, branch + block, mix.begin());
        else
            for (size_t k = 0; k < block; ++k)
                mix[k] += branch[k];
    }
    for (size_t k = 0; k < block; ++k)
        out[k] = mix[k] * gain + offset;
}

} // namespace tarvik::bench
