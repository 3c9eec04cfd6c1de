#include "model/registry/TypeRow.h"
#include "modules/granulators/AudioFileGranulator.h"
#include "modules/granulators/BufferGranulator.h"

#include <span>

namespace tarvik {

// The audio file and buffer granulators: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> granulatorTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<SEGranYouL8>("Granulator", "Audio File\t"),
        typeRow<BufferGranulator>("Buffer Granulator", "Effects\t"),
    };
    return kRows;
}

} // namespace tarvik
