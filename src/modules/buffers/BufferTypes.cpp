/*
 * Supplies the catalogue with a fixed table that ties a type id and a palette place to the
 * constructor arguments of a buffer module. The plain and Ex variants share one class: the channel
 * count is the first argument, and a second argument of true selects Ex. Nothing is built here
 * beyond the table itself, which callers see through a span.
 */
#include "model/registry/TypeRow.h"
#include "modules/buffers/BasicAudioBuffer.h"
#include "modules/buffers/BasicAudioBuffer2.h"

#include <span>

namespace tarvik {

// The recordable audio buffers: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> audioBufferTypes()
{
    // The number in the id, the number in the palette name and the constructor argument must agree
    // in a row: "_4", "04" and 4u belong together. The counts repeat kChannelCounts for both
    // variants, so a new count needs a plain row, an Ex row and an entry there. Tabs end each
    // level of the category path, and Ex rows sit one level deeper.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<BasicAudioBuffer>("Basic Audio Buffer", "Building Blocks\tAudio File\t"),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_1", "Basic Audio Buffer 2 01", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 1u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_2", "Basic Audio Buffer 2 02", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 2u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_4", "Basic Audio Buffer 2 04", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 4u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_6", "Basic Audio Buffer 2 06", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 6u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_8", "Basic Audio Buffer 2 08", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 8u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2_10", "Basic Audio Buffer 2 10", "Building Blocks\tAudio File\tBasic Audio Buffer 2\t", 10u),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_1", "Basic Audio Buffer 2 Ex 01", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 1u, true),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_2", "Basic Audio Buffer 2 Ex 02", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 2u, true),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_4", "Basic Audio Buffer 2 Ex 04", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 4u, true),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_6", "Basic Audio Buffer 2 Ex 06", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 6u, true),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_8", "Basic Audio Buffer 2 Ex 08", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 8u, true),
        typeRowFor<BasicAudioBuffer2>("com.tarvik.BasicAudioBuffer2Ex_10", "Basic Audio Buffer 2 Ex 10", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\t", 10u, true),
    };
    // The rows have static storage, so the span stays valid after the return and the caller has
    // nothing to free.
    return kRows;
}

} // namespace tarvik
