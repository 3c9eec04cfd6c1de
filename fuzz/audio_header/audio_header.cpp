// Audio file headers and chunks (WAV, WAV with the extensible header, AIFF,
// FLAC, Wave64 and whatever else libsndfile reads) as the in-memory loader
// and the streamed reader take them. Input: the file's bytes. Whatever they
// hold, loading ends with a status, sizes stay within what the header may
// claim, the guard samples can be read, and a streamed reader either opens
// within its bounds or says why.
#include "FuzzSupport.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/StreamedAudioFileRead.h"
#include "util/Log.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tarvik;

bool setUp()
{
    // Quiet, libsndfile only, and no file may take more than 8 MB (a header
    // claiming many frames makes libsndfile produce them all).
    Log::setSink([](Log::Level, const std::string&) {}, true);
    RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary);
    PxAudioFile::setSampleMemoryLimit(uint64_t(8) << 20);
    return true;
}

void loadInMemory(const std::string& path)
{
    PxAudioFile file(path);
    const int32_t status = file.load();
    NODLET_FUZZ_CHECK(status == PxAudioFile::Loaded || status == PxAudioFile::NotLoaded ||
                      status == PxAudioFile::CannotOpen);
    NODLET_FUZZ_CHECK(!file.handleOpen && file.handle == nullptr);
    NODLET_FUZZ_CHECK(file.format.loopCount <= AudioFileFormat::kMaxLoops);
    std::vector<MediaInfoRow> rows;
    file.getInfo(rows);
    NODLET_FUZZ_CHECK(rows.size() == 12);
    if (status != PxAudioFile::Loaded)
        return;
    const uint32_t frames = file.getNumFrames();
    for (uint32_t c = 0; c < file.getNumChannels(); ++c) {
        const Sample* data = file.getChannelData(c);
        NODLET_FUZZ_CHECK(data != nullptr);
        volatile Sample edge = data[-2] + data[int64_t(frames) + 38];
        (void)edge;
    }
}

void openStreamed(const std::string& path)
{
    try {
        auto* file = new StreamedAudioFileRead(path, 256);
        NODLET_FUZZ_CHECK(file->numBlocks() >= 1);
        NODLET_FUZZ_CHECK(file->numBlocks() <= StreamedAudioFileRead::kMaxBlocks);
        if (StreamBlock* block = file->readBuffer(uint64_t(file->numBlocks() - 1) * file->blockFrames(),
                                                  true, false))
            NODLET_FUZZ_CHECK(block->validFrames > 0 && block->validFrames <= int32_t(block->blockFrames));
        IORequest::createCloseRequest(file, true);
    } catch (const AudioFileException& e) {
        NODLET_FUZZ_CHECK(e.what()[0] != '\0');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    // The bytes as a file that libsndfile opens by path, without the disk.
    const int fd = memfd_create("audio", 0);
    if (fd < 0)
        return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    loadInMemory(path);
    openStreamed(path);
    close(fd);
    return 0;
}
