/*
 * Probes the Linux machine at start-up and keeps the results in static fields. fill takes the
 * clock rate, the core counts and the processor features, seeds the random generators and logs
 * what it finds. readNumber serves the single-number procfs and sysfs files, whose absence leads
 * to a fallback rather than stopping start-up. raiseOpenFileLimit stands apart: fill does not call
 * it.
 */
#include "app/SystemInfo.h"

#include "app/StartupTexts.h"
#include "engine/workers/ThreadPolicy.h"
#include "model/dsp/ProcessorFeatures.h"
#include "modules/common/RealtimeRandom.h"
#include "util/Log.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace tarvik {

namespace {

bool done = false;

// When the file cannot be opened, value keeps what the caller put there, so a caller can preset a
// default; text that is no number sets it to 0.
bool readNumber(const std::string& path, long long& value)
{
    std::ifstream in(path);
    return bool(in >> value);
}

double cpuMegahertz()
{
    long long khz = 0;
    // The file holds kHz: 3600000 becomes 3600 MHz.
    if (readNumber("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", khz) && khz > 0)
        return double(khz) * 1e-3;
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("cpu MHz", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                return std::atof(line.c_str() + colon + 1);
        }
    return 0.0;
}

bool setOpenFileLimit(rlim_t value)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // Only the soft limit changes; a value above the hard limit makes setrlimit fail, which sends
    // raiseOpenFileLimit on to its other attempts.
    limit.rlim_cur = value;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

int32_t SystemInfo::physicalCores(const std::string& cpuFolder, const std::function<bool(int32_t)>& usable)
{
    // The set merges the hardware threads of one core: cpu0 and cpu4 both reporting package 0,
    // core 0 count once.
    std::set<std::pair<long long, long long>> cores;
    DIR* dir = opendir(cpuFolder.c_str());
    if (!dir)
        return 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Takes "cpu12" but not "cpufreq", "cpuidle" or a bare "cpu".
        if (name.size() < 4 || name.rfind("cpu", 0) != 0 || name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        if (usable && !usable(int32_t(std::atol(name.c_str() + 3))))
            continue;
        const std::string folder = cpuFolder + "/" + name;
        // Preset to 1 because a processor that cannot be taken offline may have no online file.
        long long online = 1;
        readNumber(folder + "/online", online);
        long long package = 0, core = 0;
        if (online == 1 && readNumber(folder + "/topology/core_id", core)) {
            readNumber(folder + "/topology/physical_package_id", package);
            cores.insert({package, core});
        }
    }
    closedir(dir);
    return int32_t(cores.size());
}

void SystemInfo::raiseOpenFileLimit(uint64_t& requested, uint64_t& actual)
{
    long long kernelMax = 0;
    uint64_t value = readNumber("/proc/sys/fs/nr_open", kernelMax) && kernelMax > 0 ? uint64_t(kernelMax) : 10240;
    if (!setOpenFileLimit(rlim_t(value))) {
        // 0 marks that nothing has succeeded yet; the halving loop runs only in that state, and
        // requested ends as 0 if every attempt is refused.
        value = 0;
        for (uint64_t attempt : {uint64_t(2000000), uint64_t(10240)})
            if (setOpenFileLimit(rlim_t(attempt))) {
                value = attempt;
                break;
            }
        for (uint64_t attempt = 1000000; value == 0 && attempt > 0; attempt /= 2)
            if (setOpenFileLimit(rlim_t(attempt)))
                value = attempt;
    }
    requested = value;
    rlimit limit{};
    actual = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? uint64_t(limit.rlim_cur) : 0;
}

void SystemInfo::fill()
{
    if (done)
        return;
    Log::info("TIMER METHOD: clock_gettime(CLOCK_MONOTONIC)");
    cpuMHz = cpuMegahertz();
    if (cpuMHz <= 0.0)
        Log::error("cpu frequency could not be read");
    secondsPerTick = 1e-9;
    Log::info("Detecting CPU speed: %f Mhz", cpuMHz);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Workers are counted from the cores this process may run on: a process
    // confined to some of them (taskset, a container) must not start more
    // workers than it has cores, or spinning workers take turns on one.
    activeCPUs = physicalCPUs = processorCount();
    // When sysfs yields no core, physicalCPUs keeps the processorCount() value set above.
    if (int32_t cores = physicalCores("/sys/devices/system/cpu", processorUsable); cores > 0) {
        physicalCPUs = cores;
        Log::info("Physical CPUs: %d", cores);
    }
    Log::info("Logical CPUs: %ld", online);
    Log::info("Active CPUs: %d", activeCPUs);
    const ProcessorFeatures features = ProcessorFeatures::detect();
    ProcessorFeatures::set(features);
    Log::info("MMX: %d SSE: %d SSE2: %d SSE3: %d AVX1 : %d", features.hasMMX, features.hasSSE, features.hasSSE2,
              features.hasSSE3, features.hasAVX);
    utsname system{};
    if (uname(&system) == 0) {
        Log::info("%s %s %s", system.sysname, system.release, system.version);
        Log::info("Machine model: %s", system.machine);
    }
    srand(unsigned(time(nullptr)));
    RealtimeRandom::seedFromClock();
    Log::info("Testing random numbers: %f %f %f %f", rand() / 2147483647.0, rand() / 2147483647.0,
              rand() / 2147483647.0, rand() / 2147483647.0);
    Log::info("Math assessments--------");
    bool passed = true;
    // These whole numbers are exact in a float, so the round trip through lrintf must return the
    // same value; a mismatch is only logged.
    for (float value : {3.0f, 4.0f, -4.0f, -5.0f, 65536.0f, -65537.0f, -1.0f, -1.0f, -1.0f})
        passed = passed && float(lrintf(value)) == value;
    Log::info(passed ? "Math assessments passed" : "Math assessments FAILED!!!!");
    Log::info("Initialising System Done!");
    done = true;
}

} // namespace tarvik
