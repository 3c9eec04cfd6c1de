/*
 * Turns pool lookups into counted holds and passes one chosen file between threads through a
 * single atomic pointer. A hold made here carries one reference, which ends in releasePooledAudio
 * or moves on through offer and take. The slot tells three states apart: null for nothing waiting,
 * a private mark for a choice of no file, and otherwise a record. AdoptionGate's one busy flag
 * admits either a block or an idle adoption, and leave must follow each successful entry.
 */
#include "modules/players/PooledFileSlot.h"

#include "devices/manager/DeviceManager.h"
#include "document/media/MediaPool.h"
#include "engine/NodletInstance.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"

namespace tarvik {

namespace {

// The slot's mark for a choice of no file.
const MediaPoolRecord* noFileChosen()
{
    // Only the address matters: it differs from null and from every real record, and must not be
    // read through.
    static const char mark = 0;
    return reinterpret_cast<const MediaPoolRecord*>(&mark);
}

HeldAudioFile holdRecord(MediaPool& pool, const MediaPoolRecord* record)
{
    PxAudioFile* file = record ? record->audio() : nullptr;
    // A file leaving the pool cannot be held any more: no file then.
    if (!file || !pool.addRef(record->path))
        return {};
    return {record, file};
}

} // namespace

HeldAudioFile holdPooledAudio(const std::string& name)
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return {};
    // The pin outlives the lookup and the addRef in holdRecord, so the reference is counted while
    // the record is still pinned.
    MediaPool::Reader pin(*pool);
    return holdRecord(*pool, pin->findName(name));
}

HeldAudioFile holdPooledMIDI(const std::string& name)
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return {};
    MediaPool::Reader pin(*pool);
    const MediaPoolRecord* record = pin->findName(name);
    if (!record || !record->midi() || !pool->addRef(record->path))
        return {};
    return {record, nullptr};
}

HeldAudioFile holdPooledAudioAt(uint32_t index)
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return {};
    MediaPool::Reader pin(*pool);
    const auto& audio = pin->list(MediaPool::Audio);
    return index < audio.size() ? holdRecord(*pool, audio[index]) : HeldAudioFile{};
}

HeldAudioFile holdPooledAgain(const HeldAudioFile& held)
{
    MediaPool* pool = MediaPool::existing();
    if (!held.record || !pool || !pool->addRef(held.record->path))
        return {};
    return held;
}

void releasePooledAudio(const HeldAudioFile& held)
{
    if (!held.record)
        return;
    if (MediaPool* pool = MediaPool::existing())
        pool->removeRef(held.record->path);
}

PendingPooledFile::~PendingPooledFile()
{
    HeldAudioFile left;
    take(left);
    releasePooledAudio(left);
}

void PendingPooledFile::offer(const HeldAudioFile& held)
{
    // The exchange gives this thread sole ownership of the replaced record's reference, even if
    // take runs at the same moment.
    const MediaPoolRecord* replaced =
        slot_.exchange(held.record ? held.record : noFileChosen(), std::memory_order_acq_rel);
    if (replaced && replaced != noFileChosen())
        releasePooledAudio({replaced, replaced->audio()});
}

bool PendingPooledFile::take(HeldAudioFile& out)
{
    const MediaPoolRecord* chosen = slot_.exchange(nullptr, std::memory_order_acq_rel);
    if (!chosen)
        return false;
    out = chosen == noFileChosen() ? HeldAudioFile{} : HeldAudioFile{chosen, chosen->audio()};
    return true;
}

bool AdoptionGate::enterBlock(uint64_t stamp)
{
    // Stored even when entry fails, so enterIdle still sees a module whose blocks are being
    // skipped as running.
    processedStamp_.store(stamp, std::memory_order_relaxed);
    return !busy_.exchange(true, std::memory_order_acquire);
}

bool AdoptionGate::enterIdle(Nodlet& module)
{
    const DSPInfo* dsp = module.getDSPInfo();
    if (!dsp)
        return false;
    if (auto* instance = dynamic_cast<NodletInstance*>(module.getContext())) {
        const DeviceManager* devices = DeviceManager::existing();
        const uint64_t now = devices ? devices->getProcessCount(instance) : 0;
        // With a buffer of 512 and a last stamp of 10240, a count of 10752 is refused and 11264
        // passes.
        if (now - processedStamp_.load(std::memory_order_relaxed) <= dsp->bufferSize)
            return false;
    }
    return !busy_.exchange(true, std::memory_order_acquire);
}

} // namespace tarvik
