/*
 * Fills a file parameter's choices from the media pool, registers for the pool's notices, and
 * lends a pooled file's samples to a callback. Each function here looks the pool up afresh, so it
 * copes with the pool's absence.
 */
#include "modules/audio/common/AudioFileChoices.h"

#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

AudioFileChoices::AudioFileChoices(Parameter& fileParameter, Notice added, Notice removed, int32_t kind)
    : added_(std::move(added)), removed_(std::move(removed)), kind_(kind)
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return;
    for (const MediaPoolRecord* record : pool->snapshot().list(kind_))
        fileParameter.addChoice(record->name);
    // Removing first means that adding cannot leave a second entry for this object.
    pool->removeUser(kind_, this);
    pool->addUser(kind_, this);
}

AudioFileChoices::~AudioFileChoices()
{
    if (MediaPool* pool = MediaPool::existing())
        pool->removeUser(kind_, this);
}

bool AudioFileChoices::withFirstChannel(const std::string& name, const ChannelUse& use)
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return false;
    // While pinned, no file the pool holds or held is freed.
    MediaPool::Reader pin(*pool);
    MediaFile* file = pool->findFileByName(name);
    if (!file || file->getType() != MediaFile::Audio)
        return false;
    auto* audio = dynamic_cast<PxAudioFile*>(file);
    const Sample* samples = audio ? audio->getChannelData(0) : nullptr;
    if (!samples)
        return false;
    // The samples are borrowed: pin ends with this function, so use must not keep the pointer.
    use(samples, audio->getNumFrames());
    return true;
}

} // namespace tarvik
