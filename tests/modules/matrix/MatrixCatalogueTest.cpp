/*
 * Looks up each routing matrix in BasicNodletsCatalogue by type id, creates the module and
 * compares it with a table of expected values. Crosspoints fill parameter ids 0 to n * n - 1 and
 * the options follow, so checking the ids around n * n confirms the matrix size.
 */
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik {
namespace matrix_catalogue_test {

// The routing matrices: each row is creatable in both builds and makes a
// module of its id, with its pins and option parameters.
TEST(MatrixCatalogue, TwelveCreatableMatrices)
{
    // pins is the count in each direction and n the crosspoints per side. Stereo rows have two
    // pins for each of the n, so AudioMatrix2S_8 has 16 pins but 8 * 8 = 64 crosspoints.
    const struct {
        const char* typeId;
        int32_t type;
        uint32_t pins;
        int32_t n;
        const char* firstOption;
    } rows[] = {
        {"com.tarvik.AudioMatrix", SignalSample, 8, 8, "Use fade windows"},
        {"com.tarvik.AudioMatrix2S_8", SignalSample, 16, 8, "Use fade windows"},
        {"com.tarvik.AudioMatrix2_16", SignalSample, 16, 16, "Use fade windows"},
        {"com.tarvik.AudioMatrix2S_16", SignalSample, 32, 16, "Use fade windows"},
        {"com.tarvik.AudioMatrix2_32", SignalSample, 32, 32, "Use fade windows"},
        {"com.tarvik.AudioMatrix2S_32", SignalSample, 64, 32, "Use fade windows"},
        {"com.tarvik.AudioMatrix2_64", SignalSample, 64, 64, "Use fade windows"},
        {"com.tarvik.AudioMatrix2S_64", SignalSample, 128, 64, "Use fade windows"},
        {"com.tarvik.MIDIMatrix", SignalMIDI, 8, 8, "Close MIDI Notes"},
        {"com.tarvik.MIDIMatrix2_16", SignalMIDI, 16, 16, "Close MIDI Notes"},
        {"com.tarvik.MIDIMatrix2_32", SignalMIDI, 32, 32, "Close MIDI Notes"},
        {"com.tarvik.MIDIMatrix2_64", SignalMIDI, 64, 64, "Close MIDI Notes"},
    };
    test::LogCapture quiet;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typeId);
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(r.typeId);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*row), nullptr);
        // The test owns the created module, which is deleted at the end of each pass.
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(*row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), r.typeId);
        EXPECT_EQ(module->getNumInputs(r.type), r.pins);
        EXPECT_EQ(module->getNumOutputs(r.type), r.pins);
        ASSERT_NE(module->getParameter(r.n * r.n), nullptr);
        EXPECT_EQ(module->getParameter(r.n * r.n)->getName(), r.firstOption);
        EXPECT_EQ(module->getParameter(r.n * r.n - 1)->getName(),
                  " In " + std::to_string(r.n) + " Out " + std::to_string(r.n));
        // MIDI matrices have a second option at n * n + 1, id 65 when n is 8, while audio matrices
        // must have no parameter there.
        EXPECT_EQ(module->getParameter(r.n * r.n + 1) != nullptr, r.type == SignalMIDI);
    }
}

} // namespace matrix_catalogue_test
} // namespace tarvik
