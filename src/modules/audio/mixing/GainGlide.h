#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// N gains that glide together, linearly, to new targets over a fixed number
// of samples, so that a moved control does not click. A change of targets
// marks a new glide pending; the processing starts it from the gains in use
// at its next block or step, so a change during a glide starts a fresh
// full-length glide from where the gains stand. When a glide runs out the
// gains become the targets exactly. The gains start at 0, so the first
// targets fade in from silence.
//
// Block use:
//     const uint32_t k = glide.beginBlock(n);
//     for (i < k) { out = x * glide.gain(j); glide.step(); }
//     glide.endBlock();
//     for (i = k .. n-1) out = x * glide.gain(j);
//
// Threads: setTargets from any thread (whoever changes the parameter): the
// targets are written before the pending flag is raised with a release
// store, and the processing reads them only after taking the flag. The rest
// on the processing thread; setLength while no block runs.
template <size_t N>
class GainGlide {
public:
    // ceil(sampleRate * 256 / 44100), at least 1.
    static uint32_t lengthFor(double sampleRate)
    {
        const double n = sampleRate * 0.005804988662131519;
        const double c = n > 1.0 ? n : 1.0;
        const auto whole = static_cast<uint32_t>(c);
        return static_cast<double>(whole) < c ? whole + 1 : whole;
    }

    // New glide length; a glide under way ends at its targets at the next
    // block or step (unless new targets ask for a fresh glide).
    void setLength(uint32_t samples)
    {
        length_ = samples ? samples : 1;
        remaining_ = 0;
    }
    uint32_t length() const { return length_; }

    void setTargets(const double (&targets)[N])
    {
        for (size_t j = 0; j < N; ++j)
            targets_[j].store(targets[j], std::memory_order_relaxed);
        pending_.store(true, std::memory_order_release);
    }

    // Gliding samples at the start of a block of n (0 when steady).
    uint32_t beginBlock(uint32_t n)
    {
        takePending();
        if (!active_)
            return 0;
        const uint32_t r = remaining_;
        const uint32_t k = std::min(n, r);
        remaining_ = r - k;
        endsHere_ = k == r;
        return k;
    }
    void step()
    {
        for (size_t j = 0; j < N; ++j)
            current_[j] += step_[j];
    }
    // After the gliding samples: a glide that ran out lands on its targets.
    void endBlock()
    {
        if (active_ && endsHere_)
            finish();
    }

    // One step: the gains of this sample into g, then advances by one.
    void nextSample(double (&g)[N])
    {
        takePending();
        if (!active_) {
            std::copy(current_, current_ + N, g);
            return;
        }
        const uint32_t r = remaining_;
        if (r >= 1) {
            std::copy(current_, current_ + N, g);
            step();
            remaining_ = r - 1;
        }
        if (r <= 1) {
            finish();
            if (r == 0)
                std::copy(current_, current_ + N, g);
        }
    }

    double gain(size_t j) const { return current_[j]; }
    bool gliding() const { return active_ || pending_.load(std::memory_order_relaxed); }

private:
    void takePending()
    {
        if (!pending_.exchange(false, std::memory_order_acquire))
            return;
        for (size_t j = 0; j < N; ++j) {
            goal_[j] = targets_[j].load(std::memory_order_relaxed);
            step_[j] = (goal_[j] - current_[j]) * (1.0 / length_);
        }
        remaining_ = length_;
        active_ = true;
    }
    void finish()
    {
        active_ = false;
        for (size_t j = 0; j < N; ++j) {
            step_[j] = 0.0;
            current_[j] = goal_[j];
        }
    }

    std::atomic<double> targets_[N] = {};
    std::atomic<bool> pending_{false};

    // Owned by the processing thread.
    double goal_[N] = {};
    double current_[N] = {};
    double step_[N] = {};
    uint32_t length_ = 256;
    uint32_t remaining_ = 0;
    bool active_ = false;
    bool endsHere_ = false;
};

} // namespace tarvik
