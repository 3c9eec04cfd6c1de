#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/transposers/NoteTransposers.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik::note_chain_voice_render_test {

using test::VoiceRender;

constexpr double kMiddleC = 261.6255798339844;
constexpr double kHalfLoud = 0.5;  // the creator makes velocity 64 of it
constexpr int kLowestVelocity = 64;

// The keyboard voice at half loudness through a note transposer (+12), a
// range filter and a velocity scaler, in that order.
VoiceRender throughChain(int minNote, int maxNote)
{
    return VoiceRender::run(
        kMiddleC,
        [minNote, maxNote](test::PatchHost& host, Nodlet& creator) -> Nodlet& {
            auto& transpose = host.add(new MIDITranspose);
            auto& range = host.add(new MIDINoteFilterRange);
            auto& scaler = host.add(new MIDIVelocityScaler);
            test::PatchHost::setAndTell(transpose, MIDITranspose::NoteTranspose, 12);
            test::PatchHost::setAndTell(range, MIDINoteFilterRange::MinNote, minNote);
            test::PatchHost::setAndTell(range, MIDINoteFilterRange::MaxNote, maxNote);
            test::PatchHost::setAndTell(scaler, MIDIVelocityScaler::LowestVelocity, kLowestVelocity);
            EXPECT_TRUE(host.link(creator, 0, transpose, 0));
            EXPECT_TRUE(host.link(transpose, 0, range, 0));
            EXPECT_TRUE(host.link(range, 0, scaler, 0));
            return scaler;
        },
        kHalfLoud);
}

// Rendered offline into a WAV file and read back: with the range (given
// in reverse) holding the transposed note, the notes start on the same
// clock samples as without the chain, sound an octave up (523.3 Hz), and
// as loud as the scaler makes velocity 64 (64 .. 127 -> 95 of 127 against
// 127 of 127 unscaled at full loudness). A range that holds the played
// note but not the transposed one lets nothing start.
TEST(NoteChainVoiceRender, TransposedFilteredAndScaledNotes)
{
    const auto plain = VoiceRender::run(kMiddleC, [](test::PatchHost&, Nodlet& creator) -> Nodlet& {
        return creator;
    });
    ASSERT_GE(plain.starts.size(), 3u);
    EXPECT_NEAR(plain.peakHz, 261.6, 10.0);
    ASSERT_GT(plain.level, 0.1);

    const auto chain = throughChain(72, 60);
    EXPECT_EQ(chain.starts, plain.starts);
    EXPECT_NEAR(chain.peakHz, 523.3, 10.0);
    const int velocityIn = 64;
    const int scaled = int(float(velocityIn) / 127.0f * float(127 - kLowestVelocity) + float(kLowestVelocity));
    ASSERT_EQ(scaled, 95);
    EXPECT_NEAR(chain.level / plain.level, double(scaled) / 127.0, 0.02);

    EXPECT_TRUE(throughChain(60, 71).starts.empty());
}

} // namespace tarvik::note_chain_voice_render_test
