#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

// What start-up learns about the machine, filled once (fill) and logged;
// read without locks afterwards.
struct SystemInfo {
    static inline double cpuMHz = 0.0;
    static inline double secondsPerTick = 1e-9;
    static inline int32_t activeCPUs = 1;
    static inline int32_t physicalCPUs = 1;

    // Reads the processor from procfs and sysfs, sets the processor
    // features, seeds rand() and logs what it found with the arithmetic
    // self-test. A second call does nothing. Main thread, start-up.
    static void fill();

    // Physical cores in a sysfs cpu folder ("/sys/devices/system/cpu"): the
    // distinct (package, core) pairs of the online processors for which
    // usable (when given) answers true; 0 when none can be read.
    static int32_t physicalCores(const std::string& cpuFolder,
                                 const std::function<bool(int32_t)>& usable = nullptr);

    // Raises the soft open-file limit to the kernel's maximum (procfs
    // nr_open, 10240 when unreadable); when refused tries 2000000, 10240,
    // 1000000 and halves from there. requested: the value that succeeded;
    // actual: the soft limit afterwards.
    static void raiseOpenFileLimit(uint64_t& requested, uint64_t& actual);
};

} // namespace tarvik
