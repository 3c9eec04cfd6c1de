#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class AudioFileChoices;

// "Lookup Table": maps each input sample, read as a position in a periodic
// table of N points (parameters "Point 0" .. "Point N-1", one sine period by
// default), to the table's value there, by truncation, rounding or one of
// four interpolations. N is a power of two fixed at construction (512 gives
// "com.tarvik.LookupTable", other sizes append N).
//
// Threads: process and processSample on the processing thread, no lock;
// they read the table entries and "Interpolation" with relaxed loads.
// parameterChanged on the thread that changed a parameter writes table
// entries in place (one relaxed store each); the media pool notifications
// run on the thread that loads files.
class LookupTable : public DeclaredNodlet {
public:
    // By table size.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{512, "com.tarvik.LookupTable"},
                                                       {1024, "com.tarvik.LookupTable1024"},
                                                       {2048, "com.tarvik.LookupTable2048"},
                                                       {4096, "com.tarvik.LookupTable4096"}};
    enum Pin { Index };
    enum OutPin { Output };
    // Point k has id k; the other parameters follow the points.
    enum Param { FirstPoint = 0 };

    explicit LookupTable(int32_t size = 512);
    ~LookupTable() override;

    int interpolationId() const { return size_; }
    int audioFileId() const { return size_ + 1; }
    int shortcutId() const { return size_ + 2; }

    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void processSample() override;

    void mediaFileAdded(const std::string& path, const std::string& uniqueName, int kind);
    void mediaFileRemoved(const std::string& path, const std::string& uniqueName, int kind);
    // Sets the points from the first channel of a file (the media pool's
    // side of "Audio File"), announcing each, zeros after the file's end.
    void applySamples(const float* channel0, size_t frames);

    // The value at position x with interpolation mode 0..5.
    double read(double x, int32_t mode) const;

    int32_t size() const { return size_; }
    Sample entry(int32_t i) const { return table_[i].load(std::memory_order_relaxed); }
    int32_t interpolation() const;

private:
    // The pool's audio files as "Audio File" choices.
    std::unique_ptr<AudioFileChoices> audioFiles_;
    Sample e(int64_t k) const { return table_[static_cast<uint32_t>(k) & mask_].load(std::memory_order_relaxed); }
    void setEntry(int32_t i, double v) { table_[i].store(static_cast<Sample>(v), std::memory_order_relaxed); }

    int32_t size_;
    uint32_t mask_;
    std::unique_ptr<std::atomic<Sample>[]> table_;
};

} // namespace tarvik
