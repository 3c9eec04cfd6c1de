/*
 * Holds one audio file in memory as separate channels of Sample, and writes files from float
 * frames. load opens the file through the factory, which fills format, then derives loopInfo,
 * reads and splits the samples in chunks and closes the handle, so that only the memory remains;
 * after a failure no samples remain. Writing goes through openForWrite, then write as often as
 * needed, then closeHandle. Both paths share handle, handleOpen and format, so starting either one
 * closes a handle that is still open.
 */
#include "files/media/PxAudioFile.h"

#include "files/backend/AudioFileHandle.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tarvik {

namespace {

const std::string kRule(79, '-');

// Formats a short text for the information rows. The values pass through C varargs, so their types
// must match the pattern exactly. Text beyond 63 characters is cut off, which a very large double
// under %f can reach.
std::string printed(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The nearest whole number; a header value beyond 64 bits (or not a number)
// counts as 0.
int64_t rounded(double value)
{
    // Halves go up: 119.6 gives 120, 2.5 gives 3 and -2.5 gives -2. The test below is written as a
    // negation because comparisons with NaN are false, and the bounds stay just inside the range
    // of int64_t, where the cast is defined.
    const double whole = std::floor(value + 0.5);
    if (!(whole > -9.2e18 && whole < 9.2e18))
        return 0;
    return int64_t(whole);
}

// Half of the machine's memory.
uint64_t defaultSampleMemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell; the limit is then 4 GiB. Otherwise 4194304
    // pages of 4096 bytes, 16 GiB, give 8 GiB.
    if (pages <= 0 || pageSize <= 0)
        return uint64_t(1) << 32;
    return uint64_t(pages) * uint64_t(pageSize) / 2;
}

// The limit in bytes, where 0 stands for "not set" and makes sampleMemoryLimit use the machine's
// default. Relaxed order is enough, as the number guards no other data.
std::atomic<uint64_t> memoryLimit{0};

// Gives 0 for a missing or unreadable file as well as for an empty one; getInfo shows no size text
// in these cases.
uint64_t fileSize(const std::string& path)
{
    std::string fsPath;
    localToFileSystem(path, fsPath);
    if (!wrap_FileExists(fsPath))
        return 0;
    FILE* file = std::fopen(fsPath.c_str(), "rb");
    if (!file)
        return 0;
    uint64_t size = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        size = end > 0 ? uint64_t(end) : 0;
    }
    std::fclose(file);
    return size;
}

std::string formatName(int32_t code)
{
    const Sndfile* sndfile = Sndfile::existing();
    std::string name = sndfile ? sndfile->formatName(code) : std::string();
    return name.empty() ? "Unknown" : name;
}

// libsndfile reads straight into the build's sample type.
[[maybe_unused]] int64_t readNative(const AudioFileHandle& handle, double* out, int64_t frames)
{
    return handle.readDouble(out, frames);
}

// Overload resolution takes this one when Sample is float and the one above when it is double. The
// other stays uncalled, hence the attribute on both.
[[maybe_unused]] int64_t readNative(const AudioFileHandle& handle, float* out, int64_t frames)
{
    return handle.readFloat(out, frames);
}

} // namespace

void PxAudioFile::setSampleMemoryLimit(uint64_t bytes)
{
    memoryLimit.store(bytes, std::memory_order_relaxed);
}

uint64_t PxAudioFile::sampleMemoryLimit()
{
    const uint64_t limit = memoryLimit.load(std::memory_order_relaxed);
    return limit != 0 ? limit : defaultSampleMemoryLimit();
}

PxAudioFile::PxAudioFile(std::string filePath) : path(std::move(filePath))
{
    format.clear();
}

// Closing comes before the object goes, as libsndfile completes a written file's header on
// closing. The result is dropped here.
PxAudioFile::~PxAudioFile()
{
    if (handleOpen)
        closeHandle();
    freeSamples();
}

uint32_t PxAudioFile::getNumFrames()
{
    return uint32_t(uint64_t(format.frames) & 0xFFFFFFFFu);
}

// Channels above kMaxChannels are held in the sample block but have no entry in channelData, so
// they are not counted.
uint32_t PxAudioFile::getNumChannels()
{
    return std::min(uint32_t(format.channels), kMaxChannels);
}

// Points at frame 0, behind the leading guard samples. The pointer is good until freeSamples runs,
// that is until the next load or the destructor.
Sample* PxAudioFile::getChannelData(uint32_t channel)
{
    return channel < kMaxChannels ? channelData[channel] : nullptr;
}

// The shifts drop the remainder: 1023 gives "1023 bytes", 1536 gives "1 kilobytes" and 1048576
// gives "1 megabytes".
std::string PxAudioFile::sizeText(uint64_t bytes)
{
    if (bytes < 1024)
        return printed("%zu %s", size_t(bytes), "bytes");
    if (bytes < 1048576)
        return printed("%zu %s", size_t(bytes >> 10), "kilobytes");
    return printed("%zu %s", size_t(bytes >> 20), "megabytes");
}

bool PxAudioFile::getInfo(std::vector<MediaInfoRow>& rows)
{
    const uint32_t channels = getNumChannels();
    const uint32_t frames = getNumFrames();
    // Files of the read-only back end have no major format libsndfile names.
    const std::string type = format.major() != 0 ? formatName(format.format) : "Unknown";
    const std::string encoding = formatName(format.subtype());
    std::string channelsText = channels == 1   ? "mono"
                               : channels == 2 ? "stereo"
                                               : printed("%u %s", channels, "channels");
    const uint64_t bytesOnDisk = fileSize(path);
    // Counts the playable samples only, without guards or undisplayed channels. 44100 stereo
    // frames of a 4-byte Sample are 352800 bytes, shown as "344 kilobytes". The product is formed
    // in 64 bits.
    const uint64_t ram = uint64_t(frames) * channels * sizeof(Sample);
    const int32_t numerator = loopInfo.timeSigNumerator;
    const int32_t denominator = loopInfo.timeSigDenominator;
    const int64_t timeSig = denominator != 0 ? rounded(double(numerator / denominator) * 32.0) : 0;

    rows.push_back(MediaInfoRow::text(0, "File", path));
    rows.push_back(MediaInfoRow::text(1, "Filename", poolName(path)));
    rows.push_back(MediaInfoRow::text(2, "Type", type));
    rows.push_back(MediaInfoRow::integer(3, "Sample Rate", format.samplerate,
                                         printed("%u", uint32_t(format.samplerate))));
    rows.push_back(MediaInfoRow::integer(4, "Channels", channels, channelsText));
    rows.push_back(MediaInfoRow::text(5, "Encoding", encoding));
    rows.push_back(MediaInfoRow::integer(6, "Frames", frames, printed("%u", frames)));
    rows.push_back(MediaInfoRow::integer(7, "File Size", int64_t(bytesOnDisk),
                                         bytesOnDisk == 0 ? std::string() : sizeText(bytesOnDisk)));
    rows.push_back(MediaInfoRow::integer(8, "RAM Usage", int64_t(ram), sizeText(ram)));
    // The number is rounded while the text keeps the fraction: 119.6 is stored as 120 and shown as
    // "119.600000".
    rows.push_back(MediaInfoRow::integer(9, "BPM", rounded(loopInfo.bpm), printed("%f", loopInfo.bpm)));
    rows.push_back(MediaInfoRow::integer(10, "Time Sig", timeSig,
                                         printed("%d/%d", numerator, denominator)));
    rows.push_back(MediaInfoRow::integer(11, "Num Beats", rounded(loopInfo.numBeats),
                                         printed("%f", loopInfo.numBeats)));
    return true;
}

int32_t PxAudioFile::load(const Progress& progress)
{
    Log::info("%s", kRule.c_str());
    if (handleOpen)
        closeHandle();
    // Old samples go before the open, so a reload never holds two copies, and a failed one leaves
    // none of the old file's data.
    freeSamples();
    format.clear();
    RUVO::Factory* factory = RUVO::Factory::existing();
    if (!factory)
        return CannotOpen;
    std::string fsPath;
    localToFileSystem(path, fsPath);
    handle = factory->open_read(fsPath, format, RUVO::Factory::Read);
    if (!handle)
        return CannotOpen;
    handleOpen = true;

    // Must run between the open and readSamples: it needs the handle and the frame count, and
    // readSamples may then lower the loop end it sets.
    readLoopInfo();
    Log::info("Reading audio file and putting it in RAM as IEEE ... ");
    const int32_t status = readSamples(progress);
    closeHandle();
    // A cancelled read leaves a partly filled block, which is dropped here.
    if (status != Loaded)
        freeSamples();
    return status;
}

// Needs an open handle and a filled format. It starts from defaults that loop the whole file, then
// takes over each field of the file's loop information that passes its check; a rejected field is
// logged and keeps its default.
void PxAudioFile::readLoopInfo()
{
    SF_LOOP_INFO info{};
    bool hasInfo = false;
    if (handle->kind == AudioFileHandle::Sndfile) {
        if (const Sndfile* sndfile = Sndfile::existing())
            hasInfo = sndfile->sf_command(handle->sndfile(), SFC_GET_LOOP_INFO, &info,
                                          sizeof info) == SF_TRUE;
    }
    const int64_t frames = format.frames;
    loopInfo = LoopInfo{};
    loopInfo.loopStart = 0;
    // The loop end is the last frame, inclusive: 44100 frames give 44099, and an empty file gives
    // -1.
    loopInfo.loopEnd = int32_t(uint32_t(uint64_t(frames) & 0xFFFFFFFFu) - 1u);
    loopInfo.numBeats = 0.0;
    loopInfo.loops = true;

    if (hasInfo) {
        Log::info("file contains some loop info:");
        if (info.time_sig_num > 0)
            loopInfo.timeSigNumerator = info.time_sig_num;
        else
            Log::error("bad time_sig_num:%d", info.time_sig_num);
        if (info.time_sig_den > 0)
            loopInfo.timeSigDenominator = info.time_sig_den;
        else
            Log::error("bad time_sig_den:%d", info.time_sig_den);
        if (info.bpm > 1.0f)
            loopInfo.bpm = info.bpm;
        else
            Log::error("bad bpm:%f", double(info.bpm));
        // libsndfile says "no loop" with its own value, not with 0.
        loopInfo.loops = info.loop_mode != 0 && info.loop_mode != SF_LOOP_NONE;
        // Stored as a byte but logged as signed, so libsndfile's -1 for an unknown key becomes 255
        // here and appears as -1 in the log.
        loopInfo.rootKey = uint8_t(info.root_key & 0xFF);
        if (info.num_beats > 0)
            loopInfo.numBeats = info.num_beats;
        else
            Log::error("bad num_beats:%d", info.num_beats);
    } else {
        Log::info("file does not contain loop info, using the defaults");
    }

    // No beat count so far, so it is derived from tempo and length: at 120 bpm, 88200 frames at
    // 44100 Hz last 2 seconds and give 4 beats. With no frames or no sample rate the result stays
    // 0; it is then set to 1, so that later divisions have a usable value, and looping is switched
    // off.
    if (loopInfo.numBeats == 0.0) {
        if (format.samplerate > 0)
            loopInfo.numBeats = loopInfo.bpm / 60.0 * double(frames) / double(format.samplerate);
        if (loopInfo.numBeats == 0.0) {
            loopInfo.numBeats = 1.0;
            loopInfo.loops = false;
        }
        Log::info("guessed number of beats:%f", loopInfo.numBeats);
    }
    Log::info("sig: %d/%d beats: %f key: %d loop:%d bpm:%f", loopInfo.timeSigNumerator,
              loopInfo.timeSigDenominator, loopInfo.numBeats, int(int8_t(loopInfo.rootKey)),
              loopInfo.loops ? 1 : 0, loopInfo.bpm);
    Log::info("%s", kRule.c_str());
}

// Makes one zeroed block for all channels and a table of row pointers into it. Each row is the
// leading guard, the frames and the trailing guard; channelData points past the leading guard. On
// failure nothing is left allocated.
bool PxAudioFile::allocateSamples()
{
    const int64_t channels = format.channels;
    const int64_t frames = format.frames;
    // Sizes come from the file's header: checked before anything is allocated.
    uint64_t samples = 0;
    uint64_t bytes = 0;
    // The order matters: the signs and upper bounds are tested before the casts to unsigned and
    // before the guard is added, and each product is used only when the one before it did not
    // overflow.
    const bool fits = channels > 0 && channels <= kMaxFileChannels && frames >= 0 &&
                      frames <= kMaxFrames &&
                      !__builtin_mul_overflow(uint64_t(channels), uint64_t(frames + kGuardSamples),
                                              &samples) &&
                      !__builtin_mul_overflow(samples, uint64_t(sizeof(Sample)), &bytes) &&
                      bytes <= sampleMemoryLimit();
    if (!fits) {
        Log::error("internalizeIEEE - couldn't allocate: %.0f",
                   double(channels) * (double(frames) + double(kGuardSamples)));
        Log::error("%s: the header claims %lld frames of %lld channels, more than can be held",
                   path.c_str(), (long long)frames, (long long)channels);
        return false;
    }
    bufferTable = static_cast<Sample**>(std::calloc(size_t(channels), sizeof(Sample*)));
    Sample* block = static_cast<Sample*>(std::calloc(size_t(samples), sizeof(Sample)));
    if (!bufferTable || !block) {
        Log::error("internalizeIEEE - couldn't allocate: %llu", (unsigned long long)samples);
        std::free(block);
        std::free(bufferTable);
        bufferTable = nullptr;
        return false;
    }
    const size_t stride = size_t(frames + kGuardSamples);
    for (int64_t c = 0; c < channels; ++c) {
        bufferTable[c] = block + size_t(c) * stride;
        if (c < int64_t(kMaxChannels))
            channelData[c] = bufferTable[c] + kGuardBefore;
    }
    if (channels > int64_t(kMaxChannels))
        Log::error("there is more than %u channels!", kMaxChannels);
    return true;
}

void PxAudioFile::freeSamples()
{
    // Row 0 starts the shared block, so this single call releases all channels. It must precede
    // the release of the table that holds the pointer.
    if (bufferTable)
        std::free(bufferTable[0]);
    std::free(bufferTable);
    bufferTable = nullptr;
    std::fill(std::begin(channelData), std::end(channelData), nullptr);
}

// Reads in chunks of at most kReadChunkFrames. Mono from libsndfile goes straight to its place;
// several channels pass through interleaved and are split, and the other back end delivers float,
// which is converted on the way. The handle stays open for load to close.
int32_t PxAudioFile::readSamples(const Progress& progress)
{
    if (!allocateSamples())
        return NotLoaded;
    const int64_t channels = format.channels;
    const int64_t usable = std::min<int64_t>(channels, kMaxChannels);
    const int64_t total = format.frames;
    const bool fromSndfile = handle->kind == AudioFileHandle::Sndfile;
    std::vector<Sample> interleaved;
    std::vector<float> floats;
    if (channels > 1 && fromSndfile)
        interleaved.resize(size_t(kReadChunkFrames * channels));
    if (!fromSndfile)
        floats.resize(size_t(kReadChunkFrames * channels));

    // Reads up to n frames at out, interleaved, as Sample.
    auto readInto = [&](Sample* out, int64_t n) -> int64_t {
        if (fromSndfile)
            return readNative(*handle, out, n);
        const int64_t got = handle->readFloat(floats.data(), n);
        std::copy(floats.begin(), floats.begin() + got * channels, out);
        return got;
    };

    int64_t done = 0;
    while (done < total) {
        const int64_t want = std::min(kReadChunkFrames, total - done);
        int64_t got;
        if (channels == 1) {
            got = readInto(channelData[0] + done, want);
        } else {
            if (interleaved.empty())
                interleaved.resize(size_t(kReadChunkFrames * channels));
            got = readInto(interleaved.data(), want);
            for (int64_t f = 0; f < std::max<int64_t>(got, 0); ++f) {
                const Sample* frame = interleaved.data() + f * channels;
                // The step to the next frame counts all channels of the file, while only the
                // usable ones are copied.
                for (int64_t c = 0; c < usable; ++c)
                    channelData[c][done + f] = frame[c];
            }
        }
        if (got <= 0) {
            Log::error("file read zero?");
            break;
        }
        done += got;
        if (got < want) {
            Log::info("%s%lld instead of %lld assuming compressed file with estimation",
                      channels == 1 ? "case1 read less than anticipated: "
                                    : "case2 read less than anticipated: ",
                      (long long)got, (long long)want);
            // The real length replaces the estimate before fillGuards runs, which places the
            // trailing guard by it. With 600 of 1000 frames read, a loop end of 999 becomes 599.
            format.frames = done;
            // A loop end past the frames actually read would play the guards.
            loopInfo.loopEnd = std::min<int32_t>(loopInfo.loopEnd, int32_t(done) - 1);
            break;
        }
        // Progress is reported after each full chunk, the last included; a false answer cancels
        // the load.
        if (progress && !progress(done, total))
            return NotLoaded;
    }
    fillGuards();
    return Loaded;
}

// Copies the end of each channel in front of it and the beginning behind it, so a reader stepping
// a little past either end finds the continuation of the loop. With 4 frames, data[-1] is data[3],
// data[4] is data[0] and, as far as the guard reaches, data[9] is data[1].
void PxAudioFile::fillGuards()
{
    const int64_t frames = format.frames;
    if (frames < kMinFramesForGuards)
        return;
    const int64_t usable = std::min<int64_t>(format.channels, kMaxChannels);
    for (int64_t c = 0; c < usable; ++c) {
        Sample* data = channelData[c];
        data[-2] = data[frames - 2];
        data[-1] = data[frames - 1];
        // Files shorter than the guard wrap round instead of reading past their end.
        for (int64_t k = 0; k < kGuardAfter; ++k)
            data[frames + k] = data[k % frames];
    }
}

bool PxAudioFile::openForWrite(int32_t sampleRate, int32_t bits, int32_t channels,
                               int32_t wavexMode)
{
    if (handleOpen)
        closeHandle();
    format.clear();
    format.samplerate = sampleRate;
    format.channels = channels;

    std::string extension;
    wrap_FilenameExtension(path, extension);
    if (extension == "aiff" || extension == "aif") {
        format.format = AudioFileFormat::AIFF;
    } else if (extension == "wav") {
        // Mode 2 always takes the extensible header, mode 1 only for 24 bits and more or for more
        // than two channels: 16-bit stereo stays plain WAV, 24-bit stereo does not. Other modes
        // give plain WAV.
        const bool extensible = wavexMode == 2 || (wavexMode == 1 && (bits > 23 || channels > 2));
        format.format = extensible ? AudioFileFormat::WAVEX : AudioFileFormat::WAV;
    } else if (extension == "flac") {
        format.format = AudioFileFormat::FLAC;
        // FLAC stores integers only, so a request for 32-bit float becomes 24-bit. The change also
        // makes the normalising step below apply.
        if (bits == 32)
            bits = 24;
    } else {
        // No writable format by that name: nothing is created.
        return false;
    }
    if (bits == 32)
        format.format |= AudioFileFormat::FLOAT;
    else if (bits == 24)
        format.format |= AudioFileFormat::PCM_24;
    else if (bits == 16)
        format.format |= AudioFileFormat::PCM_16;

    RUVO::Factory* factory = RUVO::Factory::existing();
    if (!factory)
        return false;
    std::string fsPath;
    localToFileSystem(path, fsPath);
    handle = factory->open_read(fsPath, format, RUVO::Factory::Write);
    if (!handle)
        return false;
    // For integer files libsndfile is told to treat floats from -1.0 to 1.0 as full scale. Float
    // files store the values as they come.
    if (bits != 32 && handle->kind == AudioFileHandle::Sndfile) {
        if (const Sndfile* sndfile = Sndfile::existing())
            sndfile->sf_command(handle->sndfile(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    }
    handleOpen = true;
    return true;
}

bool PxAudioFile::write(const float* samples, int64_t frames)
{
    // Zero frames count as success even with no file open; a negative count, or frames without a
    // libsndfile handle, give false.
    if (!handleOpen || !handle || handle->kind != AudioFileHandle::Sndfile || frames <= 0)
        return frames == 0;
    const int64_t written = handle->writeFrames(samples, frames);
    if (written != frames) {
        Log::error("Error while writing %s (%lld of %lld frames: %s)", path.c_str(),
                   (long long)written, (long long)frames, handle->errorText());
        return false;
    }
    return true;
}

// Hands the handle to the factory, which frees it, and passes on its verdict. Both members are
// reset even when closing fails, so a second call touches nothing and returns true.
bool PxAudioFile::closeHandle()
{
    bool closed = true;
    if (handle) {
        if (RUVO::Factory* factory = RUVO::Factory::existing())
            closed = factory->close(handle);
        else
            delete handle;
    }
    handle = nullptr;
    handleOpen = false;
    return closed;
}

} // namespace tarvik
