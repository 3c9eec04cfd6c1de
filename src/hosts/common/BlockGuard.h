#pragma once
#include "hosts/common/CallGuard.h"
#include "hosts/common/ProblemReporter.h"
#include "model/module/Nodlet.h"

#include <cstdio>
#include <utility>

namespace tarvik {

// The calls of one block into a plug-in, under CallGuard. A block that
// throws is reported once per module ("caused a <what> and will be set to
// bypass!!") and sets the module to bypass, the same in every format; the
// format's failed() silences its outputs and redraws.
//
// Threads: the processing thread; nothing allocates or waits.
class BlockGuard {
public:
    template <typename Block, typename Failed>
    bool run(Nodlet& module, ProblemReporter& problems, Block&& block, Failed&& failed) noexcept
    {
        char what[160] = {};
        bool standard = false;
        if (CallGuard::run(std::forward<Block>(block), what, sizeof what, &standard))
            return true;
        if (!reported_) {
            char text[ProblemReporter::kTextBytes];
            if (standard)
                std::snprintf(text, sizeof text, "caused a %s and will be set to bypass!!", what);
            else
                std::snprintf(text, sizeof text, "caused an unknown exception and will be set to bypass!!");
            problems.reportFromProcessing(true, text);
            reported_ = true;
        }
        module.setProcessingMode(Nodlet::ModeBypass, false);
        failed();
        return false;
    }

private:
    bool reported_ = false;
};

} // namespace tarvik
