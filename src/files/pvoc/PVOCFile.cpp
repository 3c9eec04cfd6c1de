/*
 * Turns a phase-vocoder analysis into two tables of floats, one pointer per frame. load finds the
 * stream's length and hands it to read, which takes the header, brings it to this machine's byte
 * order, has acceptHeader judge it, works out how many frames the data can fill, and only then
 * fills the tables. The counts and tables are set after the last check that can fail, so a
 * rejected analysis leaves the object empty.
 */
#include "files/pvoc/PVOCFile.h"

#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tarvik {

PVOCFile::PVOCFile(std::string filePath) : path(std::move(filePath)) {}

PVOCFile::~PVOCFile() = default;

void PVOCFile::clear()
{
    sampleRate = 0.0f;
    frameCount = 0;
    fftSize = 0;
    magnitudeFrames.clear();
    frequencyFrames.clear();
    magnitudeData_.clear();
    frequencyData_.clear();
}

// Appends to rows and keeps what is already there. Before a successful load the numeric rows show
// zero.
bool PVOCFile::getInfo(std::vector<MediaInfoRow>& rows)
{
    std::string rate;
    PDoubleToString(rate, double(sampleRate), false);
    char number[32];
    rows.push_back(MediaInfoRow::text(0, "File", path));
    rows.push_back(MediaInfoRow::text(1, "Filename", poolName(path)));
    rows.push_back(MediaInfoRow::real(2, "Sample Rate", double(sampleRate), rate));
    std::snprintf(number, sizeof number, "%d", fftSize);
    rows.push_back(MediaInfoRow::integer(3, "FFT Size", fftSize, number));
    std::snprintf(number, sizeof number, "%d", frameCount);
    rows.push_back(MediaInfoRow::integer(4, "Number of frames", frameCount, number));
    return true;
}

int32_t PVOCFile::load()
{
    std::string fsPath;
    localToFileSystem(path, fsPath);
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) {
        Log::error("Unable to load %s", path.c_str());
        return Failed;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the seek failed, which the length test below catches.
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || !in) {
        Log::error("Unable to load %s", path.c_str());
        return Failed;
    }
    return read(in, int64_t(length));
}

bool PVOCFile::acceptHeader(const PVOCHeader& header)
{
    if (header.frameFormat != PVOCHeader::kMagnitudeFrequencyFrames) {
        Log::error("Nodlet currently only Supports PVA_PVOC frame format");
        return false;
    }
    if (header.dataFormat != PVOCHeader::kFloatData) {
        Log::error("Nodlet currently only Supports PVA_FLOAT data format");
        return false;
    }
    if (header.frequencyFormat != PVOCHeader::kLinearFrequencies) {
        Log::error("Nodlet currently only Supports PVA_LIN freq format");
        return false;
    }
    // At least 2 gives one bin and keeps the 1 / fftSize scale finite. An odd size rounds down, so
    // 5 gives 2 bins.
    if (header.frameSize < 2 || header.frameSize > kMaxFrameSize) {
        Log::error("%s: PVOC frame size %d cannot describe frames (2 to %d)", path.c_str(), header.frameSize,
                   kMaxFrameSize);
        return false;
    }
    // read divides by this count, so zero must be refused here.
    if (header.frameBytes <= 0) {
        Log::error("%s: PVOC frame bytes %d cannot describe frames", path.c_str(), header.frameBytes);
        return false;
    }
    return true;
}

int32_t PVOCFile::read(std::istream& in, int64_t length)
{
    // Emptying first means that no failure below can leave frames of an earlier analysis behind.
    clear();
    PVOCHeader header;
    if (length < kHeaderBytes || !in.read(reinterpret_cast<char*>(&header), kHeaderBytes)) {
        Log::error("%s: shorter than a PVOC header", path.c_str());
        return Failed;
    }
    bool swapped = false;
    // The magic also reveals the byte order: 517730 is 0x0007E662, and the same bytes read in the
    // other order give 0x62E60700. The swap must come before acceptHeader, which compares the
    // fields as native numbers.
    switch (header.magic) {
    case PVOCHeader::kCsoundMagic:
        Log::info("CSound file!");
        break;
    case PVOCHeader::kSoundHackMagic:
        Log::info("SoundHack file!");
        break;
    case PVOCHeader::kCsoundMagicSwapped:
    case PVOCHeader::kSoundHackMagicSwapped:
        swapPVOCHeader(header);
        swapped = true;
        break;
    default:
        Log::error("This is neither a CSound PVOC or SoundHack file!");
        return Failed;
    }
    if (!acceptHeader(header))
        return Failed;

    const int64_t available = length - kHeaderBytes;
    // A negative size means that the frames run to the end of the stream.
    const int64_t stated = header.dataBytes < 0 ? available : int64_t(header.dataBytes);
    if (stated > available)
        Log::error("%s: the header states %lld bytes of frames, the file holds %lld", path.c_str(),
                   (long long)stated, (long long)available);
    const int64_t held = std::min(stated, available);
    const int64_t bins = header.frameSize / 2;
    // Values from one frame's start to the next: the pairs and the closing pair.
    const int64_t stride = 2 * bins + 2;
    // The frame bytes count the frames; frames that start beyond the data held
    // are not made, and a partial last frame is completed with zeros.
    const int64_t heldValues = held / 4;
    // The division rounds up so that a partial last frame counts. With frame size 1024 a stride is
    // 1026 values: 41040 stated bytes at 4104 per frame make 10 frames, but 20000 bytes held are
    // 5000 values, so 5 frames are made and the last has 896 values from the file.
    const int64_t frames = std::min(stated / header.frameBytes, (heldValues + stride - 1) / stride);
    uint64_t tableBytes = 0;
    // The limit holds for each of the two tables separately. At 512 bins a frame takes 2048 bytes,
    // so 1048576 frames just fit. The product is checked for overflow before it is compared.
    if (frames > INT32_MAX || __builtin_mul_overflow(uint64_t(frames), uint64_t(bins) * sizeof(float), &tableBytes) ||
        tableBytes > kMaxFrameBytes) {
        Log::error("%s: %lld PVOC frames of %lld bins are more than can be held", path.c_str(), (long long)frames,
                   (long long)bins);
        return Failed;
    }

    const int64_t wanted = std::min(heldValues, frames * stride);
    std::vector<uint32_t> values(size_t(std::max<int64_t>(wanted, 0)));
    in.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * 4));
    // Whole values only; the bytes of a value cut short are dropped.
    const int64_t got = int64_t(in.gcount()) / 4;
    if (got < wanted)
        Log::error("%s: PVOC frame data ends after %lld of %lld values", path.c_str(), (long long)got,
                   (long long)wanted);

    fftSize = header.frameSize;
    sampleRate = header.sampleRate;
    frameCount = int32_t(frames);
    magnitudeData_.assign(size_t(frames * bins), 0.0f);
    frequencyData_.assign(size_t(frames * bins), 0.0f);
    magnitudeFrames.resize(size_t(frames));
    frequencyFrames.resize(size_t(frames));
    const float scale = 1.0f / float(fftSize);
    // Gives the value at an index of the stream as a native float, or zero past the data received.
    // The bits stay integers until after the swap.
    auto value = [&](int64_t index) {
        if (index >= got)
            return 0.0f;
        uint32_t bits = values[size_t(index)];
        if (swapped)
            bits = __builtin_bswap32(bits);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    };
    for (int64_t f = 0; f < frames; ++f) {
        // The tables have their final size by now, so the pointers stored here stay valid until
        // the next clear.
        float* magnitudes = magnitudeData_.data() + f * bins;
        float* frequencies = frequencyData_.data() + f * bins;
        magnitudeFrames[size_t(f)] = magnitudes;
        frequencyFrames[size_t(f)] = frequencies;
        // Steps over the closing pair of the previous frame, which is never copied.
        const int64_t start = f * stride;
        for (int64_t i = 0; i < bins; ++i) {
            magnitudes[i] = value(start + 2 * i) * scale;
            frequencies[i] = value(start + 2 * i + 1);
        }
    }
    return Loaded;
}

} // namespace tarvik
