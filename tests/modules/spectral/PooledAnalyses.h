#pragma once
#include "modules/spectral/SpectralFileLooper.h"
#include "modules/spectral/SpectralRig.h"

#include "files/pvoc/PVOCBytes.h"
#include "modules/audio/common/PooledWavFiles.h"

#include <cmath>
#include <memory>
#include <string>

namespace tarvik::test {

// A spectral file looper on its own settings with its frames in reach.
// Make it after the Pool, so that it finds the pool's analyses among its
// choices.
struct Looper {
    Looper(int32_t block, int32_t fftSize, int32_t overlap)
        : bench(std::make_unique<FrameBench<SpectralFileLooper>>(block, fftSize, overlap))
    {
    }
    // Writes an analysis of frameSize-point frames and pools it: its name.
    static std::string pool(PooledWavFiles& files, const std::string& file, int32_t frameSize,
                            int32_t frames)
    {
        const std::string path = files.folder.write(file, PVOCBytes(frameSize, frames).bytes());
        EXPECT_EQ(files.pool->loadFile(path), MediaPool::Loaded);
        return files.pool->nameOf(path);
    }
    OpenFrames<SpectralFileLooper>& module() { return bench->module; }
    void choose(const std::string& name)
    {
        Parameter* p = module().getParameter(SpectralFileLooper::ParamFile);
        module().setParameterString(p, name);
        module().fireParameterUpdate(p, true);
    }
    const float* magnitude(size_t slot) { return module().magnitudePorts().out(0)[slot]; }
    const float* frequency(size_t slot) { return module().frequencyPorts().out(0)[slot]; }
    // The file frame that a slot shows (-1: silence, -2: no frame of the file).
    int frameIn(size_t slot)
    {
        const float* m = magnitude(slot);
        const float* f = frequency(slot);
        if (m[1] == 0.0f && f[1] == 0.0f)
            return -1;
        for (int frame = 0; frame < 64; ++frame)
            if (std::fabs(m[1] - PVOCBytes::magnitude(frame, 1)) < 1e-6f && f[1] == PVOCBytes::frequency(frame, 1))
                return frame;
        return -2;
    }
    std::unique_ptr<FrameBench<SpectralFileLooper>> bench;
};

// A fresh media pool with a scratch folder for the files it loads.
struct Pool {
    PooledWavFiles files;
};

// Two pooled analyses, a.pv and b.pv, each held once by the test itself, so
// that a reference a module gives back twice shows in the counts.
struct HeldPair : Pool {
    HeldPair()
    {
        Looper::pool(files, "a.pv", 512, 2);
        Looper::pool(files, "b.pv", 512, 2);
        EXPECT_TRUE(files.pool->addRef(a) && files.pool->addRef(b));
    }
    const std::string a = files.folder / "a.pv";
    const std::string b = files.folder / "b.pv";
};

} // namespace tarvik::test
