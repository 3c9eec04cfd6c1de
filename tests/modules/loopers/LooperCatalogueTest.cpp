#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace looper_catalogue_test {

// The loopers' rows: every one creatable under its name and palette path.
TEST(LooperCatalogue, EveryRowIsCreatable)
{
    test::expectCreatableRows({
        {"com.tarvik.AudioFileLooper", {"Tamboro Looper", "Audio File\tTamboro Looper"}},
        {"com.tarvik.AudioFileLooper2", {"Looper", "Audio File\tLooper"}},
        {"com.tarvik.MIDIFileLooper_1", {"MIDI File Looper", "MIDI File\tMIDI file looper (merged)"}},
    });
}

} // namespace looper_catalogue_test
} // namespace tarvik
