/*
 * Streams a sound file through an array of slots, one per block: readBuffer hands out the block
 * around a frame, returnBlock gives it back, and processRequest carries out on the disk thread the
 * loads and frees these two queue. doRead fills a block privately and only then publishes it in
 * its slot. The path without a lock relies on the slot's atomics alone; the mutex serialises
 * doRead and freeBlock, and with them the file position and the deinterleave buffer.
 */
#include "files/stream/StreamedAudioFileRead.h"

#include "files/backend/AudioFileHandle.h"
#include "files/backend/RUVOFactory.h"
#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/Streamer.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tarvik {

StreamedAudioFileRead::StreamedAudioFileRead(const std::string& filePath, int32_t dspBlockSize)
    : AudioFile(filePath, "AF mutex", 0)
{
    // A throwing constructor never runs its destructor, so the handle openFile may have opened is
    // closed here before the exception goes on.
    try {
        openFile(dspBlockSize);
    } catch (...) {
        if (handle) {
            if (RUVO::Factory* factory = RUVO::Factory::existing())
                factory->close(handle);
            else
                delete handle;
            handle = nullptr;
        }
        throw;
    }
}

void StreamedAudioFileRead::openFile(int32_t dspBlockSize)
{
    Streamer* streamer = Streamer::instance();
    if (streamer->isFileOpenedInWrite(path))
        throw AudioFileException("File: " + path + " is already opened for writing");
    std::string fsPath;
    localToFileSystem(path, fsPath);
    if (!wrap_FileExists(fsPath))
        throw AudioFileException("File not found: " + fsPath);
    formatRecord.clear();
    RUVO::Factory* factory = RUVO::Factory::existing();
    handle = factory ? factory->open_read(fsPath, formatRecord, RUVO::Factory::StreamRead) : nullptr;
    if (!handle)
        throw AudioFileException("Can not open file header: " + path);
    if (formatRecord.subtype() == AudioFileFormat::PCM_16) {
        sampleKind_ = Int16;
        bytesPerSample = 2;
    } else {
        sampleKind_ = Float;
        bytesPerSample = 4;
    }
    Log::info("File opened: %s", path.c_str());
    Log::info("Sample Rate: %d", formatRecord.samplerate);
    Log::info("Frames: %lld", (long long)formatRecord.frames);
    Log::info("Channels: %d", formatRecord.channels);
    Log::info("Format: %d", formatRecord.format);
    Log::info("Sections: %d", formatRecord.sections);
    Log::info("Seekable: %s", formatRecord.seekable ? "TRUE" : "FALSE");

    if (formatRecord.frames <= 0)
        throw AudioFileException("Error opening file header: " + path);
    // The header's numbers decide the memory: bounded before use.
    const int64_t rate = formatRecord.samplerate;
    const int64_t channelCount = formatRecord.channels;
    // 16 DSP blocks of 512 frames make a margin of 8192; at 44100 Hz each channel's array then has
    // 44100 + 8192 = 52292 frames, which is 104584 bytes for 16-bit samples.
    margin_ = dspBlockSize > 0 ? uint32_t(float(dspBlockSize) * 16.0f) : 0;
    const uint64_t chunk = uint64_t(std::max<int64_t>(rate, 0)) + margin_;
    // Rounded up without adding first: a header may give frames near the
    // type's limit.
    const uint64_t blocks =
        rate > 0 ? uint64_t(formatRecord.frames / rate + (formatRecord.frames % rate != 0 ? 1 : 0)) : 0;
    if (rate <= 0 || rate > kMaxSampleRate || channelCount <= 0 || chunk > UINT32_MAX ||
        uint64_t(channelCount) * chunk * bytesPerSample > kMaxBlockBytes || blocks > kMaxBlocks) {
        Log::error("%s: %lld channels at %lld Hz with %lld frames cannot be streamed", path.c_str(),
                   (long long)channelCount, (long long)rate, (long long)formatRecord.frames);
        throw AudioFileException("Can not open file header: " + path);
    }
    blockFrames_ = uint32_t(rate);
    chunkFrames_ = uint32_t(chunk);
    channelStrideBytes_ = uint64_t(chunkFrames_) * bytesPerSample;
    filePosition_ = 0;
    options_ = kDefaultOptions;
    numBlocks_ = uint32_t(blocks);
    slots_ = std::make_unique<BlockSlot[]>(numBlocks_);
    for (uint32_t i = 0; i < numBlocks_; ++i)
        slots_[i].blockIndex = i;

    streamer->addFileToOpenReadList(path);
    // The last block first, so that block 0's margin takes the end of the
    // file from it.
    if (numBlocks_ > 1 && (options_ & LoadLastBlock))
        readBuffer(uint64_t(numBlocks_ - 1) * blockFrames_, true, true);
    // The pointers returned are ignored without a returnBlock, since sticky blocks are not
    // counted. In a file of one block this is the only load, and the block takes its margin from
    // its own end.
    if (options_ & LoadFirstBlock)
        readBuffer(0, true, true);
}

StreamedAudioFileRead::~StreamedAudioFileRead()
{
    releaseBuffers();
    // The counter is static, so the number logged covers all files of this class since the last
    // report; the exchange reads and clears it in one step, and no underflow is lost or reported
    // twice.
    const uint64_t underflows = underflowCount.exchange(0, std::memory_order_acq_rel);
    if (underflows != 0)
        Log::error("StrmUnderFlow: %llu", (unsigned long long)underflows);
    if (RUVO::Factory* factory = RUVO::Factory::existing())
        factory->close(handle);
    else
        delete handle;
    handle = nullptr;
    if (Streamer* streamer = Streamer::existing())
        streamer->removeFileFromOpenReadList(path);
}

void StreamedAudioFileRead::freeStreamBlock(StreamBlock* block)
{
    if (!block)
        return;
    std::free(block->samples);
    delete block;
}

// Adds the user before reading the pointer: once users is 1, freeBlock's exchange from 0 to kDying
// fails and the block stays. While kDying is set no user is added and null comes back. When the
// slot has no block the count is undone, or a block loaded later would never get back to 0.
StreamBlock* StreamedAudioFileRead::acquire(BlockSlot& slot)
{
    if (slot.sticky.load(std::memory_order_acquire))
        return slot.block.load(std::memory_order_acquire);
    int32_t users = slot.users.load(std::memory_order_relaxed);
    do {
        if (users & BlockSlot::kDying)
            return nullptr;
    } while (!slot.users.compare_exchange_weak(users, users + 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed));
    StreamBlock* block = slot.block.load(std::memory_order_acquire);
    if (!block)
        slot.users.fetch_sub(1, std::memory_order_acq_rel);
    return block;
}

void StreamedAudioFileRead::requestRead(uint32_t index)
{
    BlockSlot& slot = slots_[index];
    int32_t expected = BlockSlot::NotLoaded;
    // Only the step from NotLoaded to Requested queues a read. A player that asks again while the
    // disk is busy, or asks for a loaded block, ends here, so repeated calls do not fill the
    // queue.
    if (!slot.state.compare_exchange_strong(expected, BlockSlot::Requested, std::memory_order_acq_rel))
        return;
    Streamer* streamer = Streamer::existing();
    IORequest* request = streamer ? streamer->createReadRequest(this, index) : nullptr;
    if (!request) {
        // Closing (or no disk thread): nothing is on its way.
        slot.state.store(BlockSlot::NotLoaded, std::memory_order_release);
        return;
    }
    streamer->addToRequestQueue(request);
}

StreamBlock* StreamedAudioFileRead::readBuffer(uint64_t position, bool synchronous, bool sticky)
{
    const uint64_t index = position / blockFrames_;
    if (index >= numBlocks_) {
        // Processing threads do not log.
        if (synchronous)
            Log::error("StreamedAudioFileRead::readBuffer request out of bound! id:%llu",
                       (unsigned long long)index);
        return nullptr;
    }
    BlockSlot& slot = slots_[index];
    if (!synchronous) {
        if (StreamBlock* block = acquire(slot)) {
            // With 100000 frames at 44100 Hz, block 1 gets 88200 and asks for block 2; block 2
            // gets 132300, past the end, and asks for nothing. The test thus also keeps index + 1
            // below numBlocks_.
            const uint64_t next = (index + 1) * blockFrames_;
            if (next < uint64_t(formatRecord.frames))
                requestRead(uint32_t(index + 1));
            return block;
        }
        requestRead(uint32_t(index));
        return nullptr;
    }

    MutexLocker locker(mutex);
    if (!locker) {
        Log::error("StreamedAudioFileRead::readBuffer MutexLocker FAILED!");
        return nullptr;
    }
    // Looked up again under the mutex, as another thread may have loaded the block meanwhile; a
    // second doRead would overwrite the slot's pointer and lose the first block. freeBlock runs
    // under the same mutex, so null here means not loaded rather than being freed.
    if (StreamBlock* block = acquire(slot))
        return block;
    if (!doRead(uint32_t(index), sticky))
        return nullptr;
    return acquire(slot);
}

void StreamedAudioFileRead::returnBlock(uint32_t blockIndex, bool synchronous)
{
    if (blockIndex >= numBlocks_)
        return;
    BlockSlot& slot = slots_[blockIndex];
    if (slot.sticky.load(std::memory_order_acquire))
        return;
    const int32_t left = slot.users.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left < 0) {
        // Given back more often than handed out: ignored.
        slot.users.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    if (!(options_ & FreeReturnedBlocks))
        return;
    if (synchronous) {
        MutexLocker locker(mutex);
        if (!locker) {
            Log::error("Streamer::returnBuffer MutexLocker FAILED!");
            return;
        }
        freeBlock(blockIndex);
        return;
    }
    // Only the last holder queues a free. If someone takes the block again before the disk thread
    // gets there, freeBlock finds users above 0 and leaves it; when no request can be made, the
    // block stays in memory until a later return or the close.
    if (left != 0 || slot.state.load(std::memory_order_acquire) != BlockSlot::Loaded)
        return;
    Streamer* streamer = Streamer::existing();
    if (IORequest* request = streamer ? streamer->createFreeRequest(this, blockIndex) : nullptr)
        streamer->addToRequestQueue(request);
}

void StreamedAudioFileRead::processRequest(IORequest& request)
{
    if (request.blockIndex >= numBlocks_)
        return;
    MutexLocker locker(mutex);
    if (!locker) {
        Log::error("Streamer::Entry::IO_READ MutexLocker FAILED!");
        // The read will not happen, so the slot goes back to NotLoaded; left at Requested,
        // requestRead would refuse to queue it again. A Free needs no undoing, the block simply
        // stays.
        if (request.kind == IORequest::Read) {
            int32_t requested = BlockSlot::Requested;
            slots_[request.blockIndex].state.compare_exchange_strong(requested, BlockSlot::NotLoaded);
        }
        return;
    }
    if (request.kind == IORequest::Free) {
        freeBlock(request.blockIndex);
    } else if (request.kind == IORequest::Read) {
        // A synchronous read may have loaded it meanwhile.
        if (!slots_[request.blockIndex].block.load(std::memory_order_acquire))
            doRead(request.blockIndex, false);
    }
}

void StreamedAudioFileRead::freeBlock(uint32_t index)
{
    BlockSlot& slot = slots_[index];
    if (slot.sticky.load(std::memory_order_acquire))
        return;
    // Only a block nobody holds is freed; a holder that comes later finds
    // it gone (kDying) rather than freed under it.
    int32_t unused = 0;
    if (!slot.users.compare_exchange_strong(unused, BlockSlot::kDying, std::memory_order_acq_rel))
        return;
    StreamBlock* block = slot.block.exchange(nullptr, std::memory_order_acq_rel);
    // With no block, state is left alone: it may be Requested for a read still in the queue, and
    // clearing it would let a second one in.
    if (block)
        slot.state.store(BlockSlot::NotLoaded, std::memory_order_release);
    // The slot opens again only after the pointer is gone; any earlier, acquire could count a user
    // on the block about to be freed.
    slot.users.store(0, std::memory_order_release);
    freeStreamBlock(block);
}

// Frees without looking at users, so nobody may still hold a block or ask for one. A repeated
// call, such as the destructor's after an earlier release, finds null pointers and frees nothing
// twice.
void StreamedAudioFileRead::releaseBuffers()
{
    if (!slots_)
        return;
    for (uint32_t i = 0; i < numBlocks_; ++i) {
        BlockSlot& slot = slots_[i];
        freeStreamBlock(slot.block.exchange(nullptr, std::memory_order_acq_rel));
        slot.state.store(BlockSlot::NotLoaded, std::memory_order_release);
        slot.sticky.store(false, std::memory_order_release);
        slot.users.store(0, std::memory_order_release);
    }
}

void StreamedAudioFileRead::copyMargin(StreamBlock& block, int64_t first,
                                       const StreamBlock& source) const
{
    // Frame f of source sits at position f - startFrame + margin of its arrays.
    const int64_t sourceFirst = int64_t(source.startFrame) - int64_t(source.margin);
    const int64_t sourceEnd = int64_t(source.startFrame) + source.validFrames;
    // Block 1 at 44100 Hz with margin 8192 wants frames from first = 35908 on; block 0 ends at
    // 44100, so 8192 frames are copied from position 35908 + 8192 = 44100 of its arrays. In a file
    // of just 1000 frames, first is -7192: from becomes 0 and the 1000 frames land at position
    // 7192, directly before the block's own frames, with zeros in front.
    const int64_t from = std::max({first, sourceFirst, int64_t(0)});
    const int64_t to = std::min(first + int64_t(margin_), sourceEnd);
    if (from >= to)
        return;
    const size_t bytes = size_t(to - from) * bytesPerSample;
    for (uint32_t c = 0; c < block.channels; ++c) {
        uint8_t* target = block.samples + c * channelStrideBytes_ + size_t(from - first) * bytesPerSample;
        const uint8_t* origin = source.samples + c * channelStrideBytes_ +
                                size_t(from - sourceFirst) * bytesPerSample;
        std::memcpy(target, origin, bytes);
    }
}

StreamBlock* StreamedAudioFileRead::newBlock(uint32_t channelCount) const
{
    auto* block = new (std::nothrow) StreamBlock;
    // Zeroed memory, because margin positions that get no frames and everything past validFrames
    // must read as silence.
    if (block)
        block->samples = static_cast<uint8_t*>(std::calloc(channelCount, size_t(channelStrideBytes_)));
    if (!block || !block->samples) {
        Log::error("alloc buffer: out of virtual memory??");
        delete block;
        return nullptr;
    }
    block->allocatedBytes = uint64_t(channelCount) * channelStrideBytes_;
    block->blockFrames = blockFrames_;
    block->bytesPerSample = bytesPerSample;
    block->channels = channelCount;
    block->margin = margin_;
    return block;
}

int64_t StreamedAudioFileRead::readFrames(StreamBlock& block, int64_t start, int64_t count, int64_t destination)
{
    // Blocks read in order need no seek, since a full read ends where the next block starts. start
    // is never negative, so a filePosition_ of -1 forces the seek.
    if (start != filePosition_) {
        if (handle->seek(start) < 0) {
            Log::error("Streamer::doRead seek error");
            // Where the back end stands is unknown now: seek again next time.
            filePosition_ = -1;
            return 0;
        }
    }
    int64_t got = 0;
    if (block.channels == 1) {
        uint8_t* target = block.samples + size_t(destination) * bytesPerSample;
        got = sampleKind_ == Int16 ? handle->readShort(reinterpret_cast<int16_t*>(target), count)
                                   : handle->readFloat(reinterpret_cast<float*>(target), count);
    } else {
        got = readDeinterleaved(block, count, destination);
    }
    got = std::clamp<int64_t>(got, 0, count);
    filePosition_ = start + got;
    return got;
}

int64_t StreamedAudioFileRead::readDeinterleaved(StreamBlock& block, int64_t count, int64_t destination)
{
    const uint32_t channelCount = block.channels;
    // Four bytes a sample for both kinds, so 16-bit data uses half of it: 44100 frames in stereo
    // need 44100 * 2 * 4 = 352800 bytes. The buffer only grows and serves each load in turn, under
    // the mutex.
    const size_t needed = size_t(count) * channelCount * 4;
    if (deinterleave_.size() < needed) {
        if (deinterleave_.empty())
            Log::info("Creating deint buffsize:%zu", needed / 4);
        else
            Log::info("Increassing deint buffsize from: %zu to:%zu", deinterleave_.size() / 4, needed / 4);
        deinterleave_.assign(needed, 0);
    }
    int64_t got = sampleKind_ == Int16
                      ? handle->readShort(reinterpret_cast<int16_t*>(deinterleave_.data()), count)
                      : handle->readFloat(reinterpret_cast<float*>(deinterleave_.data()), count);
    got = std::clamp<int64_t>(got, 0, count);
    for (uint32_t c = 0; c < channelCount; ++c) {
        uint8_t* target = block.samples + c * channelStrideBytes_ + size_t(destination) * bytesPerSample;
        if (sampleKind_ == Int16) {
            auto* out = reinterpret_cast<int16_t*>(target);
            const auto* in = reinterpret_cast<const int16_t*>(deinterleave_.data());
            for (int64_t f = 0; f < got; ++f)
                out[f] = in[f * channelCount + c];
        } else {
            auto* out = reinterpret_cast<float*>(target);
            const auto* in = reinterpret_cast<const float*>(deinterleave_.data());
            for (int64_t f = 0; f < got; ++f)
                out[f] = in[f * channelCount + c];
        }
    }
    return got;
}

StreamBlock* StreamedAudioFileRead::doRead(uint32_t index, bool sticky)
{
    BlockSlot& slot = slots_[index];
    StreamBlock* block = newBlock(channels());
    if (!block) {
        // Undoes a pending request so that the block can be asked for again; a synchronous load
        // without one finds state at NotLoaded and changes nothing.
        int32_t requested = BlockSlot::Requested;
        slot.state.compare_exchange_strong(requested, BlockSlot::NotLoaded);
        return nullptr;
    }

    // Without the block before loaded, the margin is read from the file
    // too (pre-roll); it never starts before the file does.
    const int64_t ownStart = int64_t(index) * blockFrames_;
    const bool preroll =
        index > 0 && margin_ > 0 && !slots_[index - 1].block.load(std::memory_order_acquire);
    int64_t start = ownStart;
    int64_t count = blockFrames_;
    int64_t destination = margin_;
    if (preroll) {
        // At 44100 Hz with margin 8192, block 2 reads from 88200 - 8192 = 80008 into position 0.
        // At 8000 Hz with margin 16384, block 1 would begin at -8384, so it reads from frame 0
        // into position 8384. Either way destination + count is margin_ + blockFrames_, exactly
        // the array's length.
        start = std::max<int64_t>(0, ownStart - margin_);
        destination = start - (ownStart - margin_);
        count = ownStart + blockFrames_ - start;
    }
    const int64_t got = readFrames(*block, start, count, destination);

    block->startFrame = uint64_t(ownStart);
    block->blockIndex = index;
    if (preroll) {
        // Pre-roll frames are not the block's own: in a file of 88300 frames, the last block at
        // 88200 gets 8292 frames from 80008 on, of which 100 are valid.
        block->validFrames = int32_t(std::max<int64_t>(0, got - (ownStart - start)));
    } else {
        block->validFrames = int32_t(got);
        // The margin comes from the block before; block 0's from the last
        // block, which holds the end of the file a looping player reads.
        if (margin_ > 0 && got > 0) {
            const uint32_t before = index > 0 ? index - 1 : numBlocks_ - 1;
            // startFrame and validFrames are already set, which copyMargin needs when the block is
            // its own source. The mutex keeps freeBlock away from the source during the copy; if
            // the last block is not loaded, block 0's margin stays zero.
            const StreamBlock* source =
                before == index ? block : slots_[before].block.load(std::memory_order_acquire);
            const int64_t first = index > 0 ? ownStart - margin_ : formatRecord.frames - margin_;
            if (source)
                copyMargin(*block, first, *source);
        }
    }

    if (block->validFrames <= 0) {
        freeStreamBlock(block);
        int32_t requested = BlockSlot::Requested;
        slot.state.compare_exchange_strong(requested, BlockSlot::NotLoaded);
        return nullptr;
    }
    if (sticky)
        slot.sticky.store(true, std::memory_order_release);
    // Stored after all samples and fields are written: this release pairs with the acquire load of
    // the pointer in acquire. state follows, so Loaded is not seen before the block is there.
    slot.block.store(block, std::memory_order_release);
    slot.state.store(BlockSlot::Loaded, std::memory_order_release);
    return block;
}

} // namespace tarvik
