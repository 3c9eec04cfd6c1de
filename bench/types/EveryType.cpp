// One of every creatable type of the catalogue, each run alone on noise and
// a stream of notes for a stretch of blocks, timed; prints the types by
// their cost per block, most first, with their class (the family). Run it
// under a profiler to see where the hot ones spend their blocks.
//
//   nodlet_types [--blocks N] [--block B] [--top K] [--only TYPE-ID]
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/tables/SharedTables.h"
#include "modules/Register.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/BlockStepCheck.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

struct Cost {
    std::string typeId;
    std::string className;
    double microsPerBlock;
};

double timeType(const BasicNodletsCatalogue::Row& row, uint32_t block, size_t blocks)
{
    Nodlet* module = BasicNodletsCatalogue::create(row);
    if (!module)
        return -1;
    ModuleBench bench(48000, static_cast<int32_t>(block));
    bench.load(module);
    const size_t length = block * blocks;
    for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin)
        bench.setInput(pin, noiseSignal(length, static_cast<uint32_t>(pin + 1)));
    for (size_t port = 0; port < module->getNumInputs(SignalMIDI); ++port)
        for (uint64_t at = 0; at + 2000 < length; at += 4000) {
            bench.addMIDI(port, at, 0x90, uint8_t(40 + at / 4000 % 40), 100);
            bench.addMIDI(port, at + 1999, 0x80, uint8_t(40 + at / 4000 % 40), 0);
        }
    bench.runBlocks(4);
    const auto start = std::chrono::steady_clock::now();
    bench.runBlocks(blocks);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s / double(blocks) * 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    size_t blocks = 2000;
    uint32_t block = 64;
    size_t top = 60;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--blocks" && i + 1 < argc)
            blocks = static_cast<size_t>(std::clamp(std::atol(argv[++i]), 1L, 1000000L));
        else if (a == "--block" && i + 1 < argc)
            block = static_cast<uint32_t>(std::clamp(std::atoi(argv[++i]), 1, 8192));
        else if (a == "--top" && i + 1 < argc)
            top = static_cast<size_t>(std::clamp(std::atoi(argv[++i]), 1, 100000));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: nodlet_types [--blocks N] [--block B] [--top K] [--only TYPE-ID]\n");
            return 2;
        }
    }
    LogCapture quiet;
    // As the application starts: the creators registered, the tables
    // filled; no input device of this machine is read.
    PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    registerBuiltinModules();
    SharedTables::fill();
    std::vector<Cost> costs;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row) || (!only.empty() && only != row.typeId))
            continue;
        const double us = timeType(row, block, blocks);
        if (us >= 0)
            costs.push_back({row.typeId, row.className, us});
    }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.microsPerBlock > b.microsPerBlock; });
    std::printf("%zu types, block %u, %zu blocks each\n", costs.size(), block, blocks);
    for (size_t i = 0; i < std::min(top, costs.size()); ++i)
        std::printf("%9.3f us/block  %-44s %s\n", costs[i].microsPerBlock, costs[i].typeId.c_str(),
                    costs[i].className.c_str());
    return 0;
}
