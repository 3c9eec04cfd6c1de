#include "modules/audio/common/AudioFileChoices.h"

#include "document/media/MediaPool.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

AudioFileChoices::AudioFileChoices(Parameter& fileParameter, Notice added, Notice removed)
    : added_(std::move(added)), removed_(std::move(removed))
{
    MediaPool* pool = MediaPool::existing();
    if (!pool)
        return;
    for (const MediaPoolRecord* record : pool->snapshot().list(MediaPool::Audio))
        fileParameter.addChoice(record->name);
    pool->removeUser(MediaPool::Audio, this);
    pool->addUser(MediaPool::Audio, this);
}

AudioFileChoices::~AudioFileChoices()
{
    if (MediaPool* pool = MediaPool::existing())
        pool->removeUser(MediaPool::Audio, this);
}

} // namespace tarvik
