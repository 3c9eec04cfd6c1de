#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/filters/CrossoverSplit.h"

namespace tarvik {

// "Crossover Filter": splits input 0 into a low band (output 0) and a high
// band (output 1) at the crossover frequency of input 1, first-order or
// fifth-order Butterworth. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread, which reads
// the type at each block or step start; initialize, dspInfoChanged and stop
// on the GUI thread while processing is stopped.
class CrossoverFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.CrossoverFilter";
    enum Pin { Signal, Frequency };
    enum OutPin { Low, High };
    enum Param { CrossoverType };

    CrossoverFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void stop() override;
    void process() override;
    void processSample() override;

private:
    CrossoverSplit split_;
};

} // namespace tarvik
