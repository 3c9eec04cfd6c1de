#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/common/UniformRandom.h"

#include <cstdint>
#include <memory>

namespace tarvik {

// "Noise": white, pink (16-row Voss-McCartney) or "HP Tri" noise (the third
// difference of uniform noise). Mode 0 computes a value every sample
// ("com.tarvik.Noise"); mode 1 ("com.tarvik.Noise.trigger") holds its output
// and draws a new value only where its trigger input is exactly 1.0.
//
// The pink seed (an atomic linear congruential state) is shared by every
// noise module of the process. White and HP Tri draw from the module's own
// uniform generator, seeded with the constructor's draw of the C library's
// rand(), so that processing takes no process-wide lock.
//
// Threads: process and processSample on the processing thread, which read
// "Noise Type" at each block or step (a relaxed load); the rest on the GUI
// thread while no block runs.
class NoiseGenerator : public DeclaredNodlet {
public:
    // By whether the trigger mode is on.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.Noise"}, {true, "com.tarvik.Noise.trigger"}};
    enum Pin { Trigger };
    enum OutPin { Output };
    enum Param { NoiseType };
    enum Type : int32_t { White = 0, Pink = 1, HPTri = 2 };

    explicit NoiseGenerator(int32_t mode = 0);
    ~NoiseGenerator() override;

    void process() override;
    void processSample() override;
    void initialize() override;

    // The next value of one colour (advances that colour's state).
    double next(int32_t type);

    // Sets the process-wide pink seed (22222 when the program starts).
    // Tests only; no noise module may be drawing at the time.
    static void resetPinkSeed(uint64_t seed = 22222);

private:
    struct PinkState {
        int64_t rows[30] = {};
        int64_t runningSum = 0;
        uint32_t index = 0;
        uint32_t indexMask = 0xFFFF;
        double scale = 1.0 / (17.0 * 8388608.0);
    };

    NoiseGenerator(int32_t mode, int32_t firstDraw);
    int32_t type() const;
    double nextWhite();
    double nextPink();
    double nextHPTri();

    int32_t triggerMode_;
    std::unique_ptr<PinkState> pink_;
    double lastUniform_;
    double previousUniform_ = 0;
    double e1_ = 0;
    double e2_ = 0;
    double held_ = 0;
    std::unique_ptr<UniformRandom> random_;
};

} // namespace tarvik
