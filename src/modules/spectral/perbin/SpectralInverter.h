#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// Turns the loudness order of every frame upside down: of the bins above
// "Min mag value" times the loudest magnitude met so far, the K loudest
// ("Invert ratio" x N) take the magnitudes of the K quietest and the other
// way round; frequencies pass unchanged. The loudest magnitude only grows
// and follows finite magnitudes only.
class SpectralInverter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralInverter";
    enum Param : int32_t { ParamRatio = 0, ParamMinimum = 1 };

    SpectralInverter();
    void dspInfoChanged() override;
    void process() override;
    void initialize() override;

    int32_t inverted() const { return count_; }
    double loudest() const { return loudest_; }

private:
    struct Bin {
        float magnitude;
        int32_t bin;
    };
    void reserve();

    std::atomic<int32_t> count_{0};
    double loudest_ = 0.0;  // processing thread only
    std::vector<Bin> ascending_, descending_, below_;
};

} // namespace tarvik
