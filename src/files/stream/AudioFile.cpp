/*
 * Sets up the state that streamed files share and starts them with a cleared format record.
 */
#include "files/stream/AudioFile.h"

namespace tarvik {

AudioFile::AudioFile(const std::string& filePath, const std::string& mutexName,
                     uint32_t sampleBytes)
    : mutex(mutexName), bytesPerSample(sampleBytes), path(filePath)
{
    formatRecord.clear();
}

AudioFile::~AudioFile() = default;

} // namespace tarvik
