#pragma once
#include "modules/common/RealtimeRandom.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvik::test {

// While it lives, every RealtimeRandom draw takes the next of the given
// values (over and over again); then the generator is put back. One at a
// time; the test's threads only.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int32_t> draws) : draws_(std::move(draws))
    {
        current_ = this;
        RealtimeRandom::inject(&ScriptedRandom::draw);
    }
    ~ScriptedRandom()
    {
        RealtimeRandom::inject(nullptr);
        current_ = nullptr;
    }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    size_t drawn() const { return drawn_; }
    // The scaled value of draw i, as the modules compute it.
    double bipolar(size_t i) const { return draws_[i % draws_.size()] * RealtimeRandom::kBipolarScale - 1.0; }

private:
    static int32_t draw()
    {
        ScriptedRandom& s = *current_;
        return s.draws_[s.drawn_++ % s.draws_.size()];
    }

    static inline ScriptedRandom* current_ = nullptr;
    std::vector<int32_t> draws_;
    size_t drawn_ = 0;
};

} // namespace tarvik::test
