#pragma once
#include "modules/audio/common/PooledWavFiles.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {

// A pooled float WAV file at any sample rate: its unique name, or "".
inline std::string poolAtRate(PooledWavFiles& files, const std::string& name, int32_t rate,
                              const std::vector<std::vector<float>>& channels)
{
    const std::string path = files.folder / name;
    std::vector<float> interleaved;
    for (size_t f = 0; f < channels[0].size(); ++f)
        for (const auto& channel : channels)
            interleaved.push_back(channel[f]);
    PxAudioFile file(path);
    if (!file.openForWrite(rate, 32, static_cast<int32_t>(channels.size()), 0) ||
        !file.write(interleaved.data(), static_cast<int64_t>(channels[0].size())) || !file.closeHandle())
        return std::string();
    return files.pool->loadFile(path) == MediaPool::Loaded ? files.pool->nameOf(path) : std::string();
}

// Sets a text parameter of the bench's module and announces it.
inline void chooseText(ModuleBench& bench, int id, const std::string& text)
{
    Parameter* p = bench.module().getParameter(id);
    ASSERT_NE(p, nullptr);
    p->setValue(text);
    bench.module().parameterChanged(id, p);
}

} // namespace tarvik::test
