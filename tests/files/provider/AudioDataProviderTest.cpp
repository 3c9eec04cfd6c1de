/*
 * Checks how samples become peak pairs, how a provider shares and counts its peak models, and how
 * listeners hear of changes. VectorProvider::replace sends one event before the data is swapped
 * and one after; View answers by giving its model back and taking a new one, so the use count
 * shows whether both sides kept to that order. The cursor test follows the same pattern with a
 * context provider, whose listener asks the provider for the position when told of a move.
 */
#include "files/provider/AudioContextProvider.h"
#include "files/provider/AudioDataProvider.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

// A provider over vectors, one per channel, whose owner can replace the data.
class VectorProvider : public AudioDataProvider {
public:
    explicit VectorProvider(std::vector<std::vector<Sample>> data) : channels(std::move(data)) {}
    // Channel 0 sets the frame count for all channels, so the vectors must be equally long.
    uint32_t getNumFrames() override { return channels.empty() ? 0 : uint32_t(channels[0].size()); }
    uint32_t getNumChannels() override { return uint32_t(channels.size()); }
    Sample* getChannelData(uint32_t channel) override
    {
        // The pointer leads into the vector itself and holds only until replace() swaps the data.
        return channel < channels.size() ? channels[channel].data() : nullptr;
    }
    void replace(std::vector<std::vector<Sample>> data)
    {
        // Listeners must hear this while the old data is still in place, so that they can let go
        // of models made from it. The second event comes after the swap, so models taken then are
        // built from the new samples.
        notifyListeners(AudioDataEvent::WillChange);
        channels = std::move(data);
        notifyListeners(AudioDataEvent::Changed);
    }
    std::vector<std::vector<Sample>> channels;
};

// A wave view's behaviour: models released on kind 0, taken on kind 1.
struct View : AudioDataProviderListener {
    void dataProviderChanged(const AudioDataEvent& event) override
    {
        kinds.push_back(event.kind);
        // Released only if held: a view without a model would otherwise take away a use that
        // belongs to another.
        if (event.kind == AudioDataEvent::WillChange && model) {
            event.provider->releasePeaksModel(0);
            model = nullptr;
        } else if (event.kind == AudioDataEvent::Changed) {
            model = event.provider->getPeaksModel(0);
        }
    }
    std::vector<int32_t> kinds;
    PeaksModel* model = nullptr;
};

// Gives n evenly spaced samples with both ends included. n must be at least 2, since the step
// divides by n - 1.
std::vector<Sample> line(Sample from, Sample to, int n = 32)
{
    std::vector<Sample> out;
    for (int i = 0; i < n; ++i)
        out.push_back(from + (to - from) * Sample(i) / Sample(n - 1));
    return out;
}

TEST(PeaksModel, CellsKeepTheOrderOfTheirExtremes)
{
    struct Case {
        std::vector<Sample> cell;
        int8_t first, second;
    };
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    std::vector<Sample> withNaN(32, Sample(0.5));
    withNaN[3] = nan;
    // The numbers agree with sample x 127, rounded with halves going up and limited to 127: -0.5
    // gives -63.5 and so -63, 0.25 gives 31.75 and so 32. The extreme met first in the cell is
    // stored first, which is why the falling line swaps the pair. The NaN leaves both extremes at
    // 0.5, that is 64.
    const Case cases[] = {
        {line(-0.5, 0.25), -63, 32},
        {line(0.25, -0.5), 32, -63},
        {std::vector<Sample>(32, Sample(1.5)), 127, 127},
        {std::vector<Sample>(32, Sample(-1.0)), -127, -127},
        {std::vector<Sample>(32, Sample(0.0)), 0, 0},
        {withNaN, 64, 64},
    };
    for (const Case& c : cases) {
        PeaksModel model(32);
        ASSERT_TRUE(AudioDataProvider::computePeakPairs(model, c.cell.data(), 32));
        EXPECT_EQ(model.pairs[0], c.first);
        EXPECT_EQ(model.pairs[1], c.second);
    }
}

TEST(PeaksModel, FramesBelowACellGiveNoCells)
{
    VectorProvider provider({line(-1, 1, 31)});
    // One frame short of a cell still gives a model, just one without cells; all 31 frames are
    // counted as remainder.
    PeaksModel* model = provider.getPeaksModel(0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->numCells, 0);
    EXPECT_EQ(model->remainder, 31);
    EXPECT_TRUE(model->pairs.empty());
    EXPECT_FALSE(AudioDataProvider::computePeakPairs(*model, nullptr, 32));

    // 100 frames are three cells of 32 with 4 left over, and each cell stores two values.
    PeaksModel wide(100);
    EXPECT_EQ(wide.numCells, 3);
    EXPECT_EQ(wide.remainder, 4);
    EXPECT_EQ(wide.pairs.size(), 6u);
}

TEST(AudioDataProvider, ModelsAreSharedAndCounted)
{
    VectorProvider provider({line(-0.5, 0.25, 64), line(0, 0, 64)});
    PeaksModel* first = provider.getPeaksModel(0);
    EXPECT_EQ(provider.getPeaksModel(0), first);
    EXPECT_EQ(provider.getUseCount(0), 2);
    EXPECT_EQ(first->numCells, 2);

    test::LogCapture log;
    provider.releasePeaksModel(0);
    provider.releasePeaksModel(0);
    // One release more than there were requests: the count stays at 0 and an error is logged.
    provider.releasePeaksModel(0);
    EXPECT_EQ(provider.getUseCount(0), 0);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"AudioDataProvider::releasePeaksModel - ref count is below 0?!?"});

    EXPECT_EQ(provider.getPeaksModel(7), nullptr);
    EXPECT_EQ(provider.getUseCount(7), 0);
    provider.releasePeaksModel(7);
    // errors[0] is the ref count line from above. getUseCount(7) logs nothing, as the release
    // message follows directly after the one from getPeaksModel.
    const std::vector<std::string> errors = log.errors();
    EXPECT_EQ(errors[1], "AudioDataProvider::getPeaksModel - no data for channel: 7");
    EXPECT_EQ(errors[2], "AudioDataProvider::releasePeaksModel - invalid channel request: 7");
}

TEST(AudioDataProvider, ListenersFollowChangedData)
{
    // Declared outside the block so that they outlive the provider and can still be told of its
    // end.
    View view, other;
    {
        VectorProvider provider({line(0, 1, 64)});
        provider.addListener(&view);
        provider.addListener(&other);
        view.model = provider.getPeaksModel(0);
        ASSERT_EQ(view.model->numCells, 2);

        // Only view held a model before this, but both listeners take one on the second event,
        // which makes the count 2. The 96 new frames give three cells, and the falling line starts
        // at 1, hence 127.
        provider.replace({line(1, 0, 96)});
        ASSERT_NE(view.model, nullptr);
        EXPECT_EQ(view.model->numCells, 3);
        EXPECT_EQ(view.model->pairs[0], 127);
        EXPECT_EQ(provider.getUseCount(0), 2); // the view's and the other's

        provider.removeListener(&other);
        EXPECT_EQ(provider.listenerCount(), 1u);
    }
    // The 2 is sent as the provider is destroyed; other was removed before that and never gets it.
    EXPECT_EQ(view.kinds, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(other.kinds, (std::vector<int32_t>{0, 1}));
}

struct CursorProvider : AudioContextProvider {
    int32_t getNumCursors() override { return 1; }
    float getCursorPosition(int32_t) override { return position; }
    void move(float to)
    {
        // Set before the listeners are told, because they read the position back from the
        // provider.
        position = to;
        notifyListeners(AudioContextEvent::CursorsMoved);
    }
    float position = 0;
};

struct CursorView : AudioContextProviderListener {
    void contextProviderChanged(const AudioContextEvent& event) override
    {
        kinds.push_back(event.kind);
        // The event sent on destruction comes when the CursorProvider part is already gone, so the
        // position is read on moves only.
        if (event.kind == AudioContextEvent::CursorsMoved)
            seen = event.provider->getCursorPosition(0);
    }
    std::vector<int32_t> kinds;
    // No position used in the test is negative, so a notification that never came shows up.
    float seen = -1;
};

TEST(AudioContextProvider, CursorMovesAndDestructionAreTold)
{
    CursorView view;
    {
        AudioContextProvider plain;
        EXPECT_EQ(plain.getNumCursors(), 0);
        EXPECT_EQ(plain.getCursorPosition(0), 0.0f);

        CursorProvider provider;
        provider.addListener(&view);
        provider.move(0.25f);
        EXPECT_EQ(view.seen, 0.25f);
    }
    // Here the move is kind 1 and the destruction kind 0, unlike the numbering of AudioDataEvent.
    EXPECT_EQ(view.kinds, (std::vector<int32_t>{1, 0}));
}

} // namespace
} // namespace tarvik
