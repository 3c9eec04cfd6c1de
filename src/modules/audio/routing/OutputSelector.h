#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Sends one input (or stereo pair) to one of n outputs (or pairs), chosen
// sample by sample by the last input, "Output to use [1,n]"; a fractional
// selection shares the signal between outputs k and k + 1 with the
// equal-power ("Pan") or the "Linear" law. Outputs not selected carry
// silence; only cabled outputs written since their last clearing are
// cleared. Block and step paths.
//
// Threads: process and processSample on the processing thread, which read
// "Interpolation" once per block or step (a relaxed load) and alone own the
// written bytes; the rest on the GUI thread.
class OutputSelector : public DeclaredNodlet {
public:
    // By outputs and whether it is stereo.
    static constexpr TypeIdFor<std::pair<uint32_t, bool>> kTypeIds[] = {{{8u, false}, "com.tarvik.OutputSelector"},
                                                                        {{16u, false}, "com.tarvik.OutputSelector_16"},
                                                                        {{32u, false}, "com.tarvik.OutputSelector_32"},
                                                                        {{64u, false}, "com.tarvik.OutputSelector_64"},
                                                                        {{8u, true}, "com.tarvik.OutputSelectorS_8"},
                                                                        {{16u, true}, "com.tarvik.OutputSelectorS_16"},
                                                                        {{32u, true}, "com.tarvik.OutputSelectorS_32"},
                                                                        {{64u, true}, "com.tarvik.OutputSelectorS_64"}};
    enum Param { Interpolation };

    OutputSelector(uint32_t count = 8, bool stereo = false);

    void process() override;
    void processSample() override;

private:
    // The weights of outputs k and k + 1 for selection s; false when nothing
    // is written for this instant. upper is negative when k + 1 gets nothing.
    bool weights(double s, int32_t law, uint32_t& k, double& lower, double& upper) const;

    uint32_t n_;
    bool stereo_;
    std::vector<uint8_t> written_;
};

} // namespace tarvik
