#pragma once
#include "files/stream/AudioFile.h"
#include "files/stream/StreamBlock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// An audio file played from disk in blocks of one second (as many frames as
// the file's sample rate), each preceded by a margin of 16 DSP blocks of the
// frames before it. Only the blocks in use stay in memory: the next block is
// loaded ahead on the disk thread when the current one is first handed out,
// returned blocks are freed there, and the first and last blocks stay loaded
// (sticky) until the close, so starting and looping never wait for the
// disk. Samples keep the file's width: 16-bit integers for 16-bit files,
// 32-bit floats on the +-1.0 scale for every other file.
//
// Threads: built on the GUI thread; readBuffer and returnBlock on the
// processing thread that plays it, without a lock or a wait when not
// synchronous (the offline thread passes synchronous and then reads and
// frees blocks itself under the file's mutex); processRequest,
// releaseBuffers and the destructor on the disk thread. Closed with
// IORequest::createCloseRequest.
class StreamedAudioFileRead : public AudioFile {
public:
    enum SampleKind : int32_t { Int16 = 2, Float = 6 };
    enum Options : uint8_t {
        LoadFirstBlock = 0x02,
        LoadLastBlock = 0x04,
        FreeReturnedBlocks = 0x20,
        StayInPlay = 0x40,
    };
    static constexpr uint8_t kDefaultOptions = 0x66;
    // Headers are not believed beyond these.
    static constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 28;
    static constexpr int64_t kMaxSampleRate = 1536000;
    static constexpr uint64_t kMaxBlocks = uint64_t(1) << 22;

    // Blocks players needed in real time and did not find loaded; players
    // count them, the destructor reports and resets the count.
    static inline std::atomic<uint64_t> underflowCount{0};

    // Opens path (GUI thread) and loads the last block, then block 0. Throws
    // AudioFileException: "File: <path> is already opened for writing",
    // "File not found: <path>", "Can not open file header: <path>", "Error
    // opening file header: <path>" (no frames). A failed open leaves no
    // open handle and no entry in the open-for-read list.
    StreamedAudioFileRead(const std::string& path, int32_t dspBlockSize);
    ~StreamedAudioFileRead() override;

    // The block holding file frame position, with one more user, or null.
    // Not synchronous: a loaded block comes back at once and the next block
    // is requested ahead; a missing one is requested and null comes back
    // (an underflow). Synchronous: a missing block is read on this thread.
    // sticky keeps a block loaded by this call until the close.
    StreamBlock* readBuffer(uint64_t position, bool synchronous, bool sticky);
    // The holder of block blockIndex is done with it. A block nobody holds
    // any more is freed: on the disk thread, or on this thread when
    // synchronous. Sticky blocks stay.
    void returnBlock(uint32_t blockIndex, bool synchronous);

    void processRequest(IORequest& request) override;
    void releaseBuffers() override;
    void flush() override {}

    int32_t sampleKind() const { return sampleKind_; }
    uint32_t blockFrames() const { return blockFrames_; }
    uint32_t margin() const { return margin_; }
    uint32_t chunkFrames() const { return chunkFrames_; }
    uint64_t channelStrideBytes() const { return channelStrideBytes_; }
    uint32_t numBlocks() const { return numBlocks_; }
    uint8_t options() const { return options_; }
    int64_t frames() const { return formatRecord.frames; }
    uint32_t channels() const { return uint32_t(formatRecord.channels); }
    // The slot of a block (index below numBlocks), for players and tests.
    const BlockSlot& slot(uint32_t index) const { return slots_[index]; }

private:
    // The slot's block with one more user (sticky blocks are not counted),
    // or null when it is not loaded or being freed.
    StreamBlock* acquire(BlockSlot& slot);
    // Queues a read of block index when nobody asked for it yet.
    void requestRead(uint32_t index);
    // With mutex held: reads block index from the file and publishes it.
    StreamBlock* doRead(uint32_t index, bool sticky);
    // doRead's steps: a zeroed block for channelCount channels (null, logged,
    // when memory runs out); count frames from file frame start into the
    // block's arrays at frame destination, returning the frames read (0 on a
    // failed seek); the part of that for more than one channel.
    StreamBlock* newBlock(uint32_t channelCount) const;
    int64_t readFrames(StreamBlock& block, int64_t start, int64_t count, int64_t destination);
    int64_t readDeinterleaved(StreamBlock& block, int64_t count, int64_t destination);
    // With mutex held: frees the block when nobody holds it.
    void freeBlock(uint32_t index);
    // Fills block's margin with the margin frames from file frame first on,
    // taken from source (the block before, or for block 0 the last block).
    void copyMargin(StreamBlock& block, int64_t first, const StreamBlock& source) const;
    void openFile(int32_t dspBlockSize);
    static void freeStreamBlock(StreamBlock* block);

    int32_t sampleKind_ = Float;
    uint32_t blockFrames_ = 0;
    uint32_t margin_ = 0;
    uint32_t chunkFrames_ = 0;
    int64_t filePosition_ = 0;
    uint64_t channelStrideBytes_ = 0;
    uint32_t numBlocks_ = 0;
    std::vector<uint8_t> deinterleave_;
    std::unique_ptr<BlockSlot[]> slots_;
    uint8_t options_ = kDefaultOptions;
};

} // namespace tarvik
