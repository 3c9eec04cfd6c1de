/*
 * Opens and closes audio files through two back ends bound at run time: libsndfile, and a
 * read-only bundle whose functions are looked up by name. startUp, or the load and attach calls it
 * makes, has to run before open_read, because the two loaded flags decide which back end is asked.
 * libsndfile comes first for every mode; the bundle gets only reads that libsndfile did not open.
 * The back end that succeeds is recorded in the handle's kind, by which close picks the matching
 * release call.
 */
#include "files/backend/RUVOFactory.h"

#include "model/context/UserMessenger.h"
#include "files/backend/Sndfile.h"
#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tarvik::RUVO {

namespace {

constexpr const char* kNoBackEnd = "RUVO nor libsndfile found!, Please Reinstall Nodlet!";

// Stores one exported function in slot, or null when the name is missing. The cast cannot check
// the signature, so the type of the slot has to match what the bundle exports under that name.
template <typename F>
bool bindFunction(const PBundleCode& code, const char* name, F& slot)
{
    void* function = code.function(name);
    if (!function) {
        Log::error("CFBundleGetFunctionPointerForName failed for %s", name);
        slot = nullptr;
        return false;
    }
    slot = reinterpret_cast<F>(function);
    return true;
}

// Looks at the low two bits only, so flags higher up do not matter: 0x10001 & 3 is 1, a read,
// whereas a mode with both bits set gives 3 and is not.
bool isReadMode(int32_t mode)
{
    return (mode & 3) == 1;
}

// Width of libsndfile's integer PCM subtypes; 0 for every other subtype.
int32_t pcmBitsOf(int32_t subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

} // namespace

Factory::Factory() = default;

Factory::~Factory()
{
    Sndfile::destroy();
    // The entry points lead into the bundle's code, so they are cleared before the bundle is
    // released.
    entries = EntryPoints{};
    bundle.reset();
}

bool Factory::loadBundle()
{
    const std::string path = PBundleCode::mainResource(kBundleName);
    if (path.empty()) {
        Log::error("bundleURL failed for RUVO mainBundle");
        bundleLoaded = false;
        return false;
    }
    return loadBundle(path);
}

bool Factory::loadBundle(const std::string& path)
{
    // Cleared first, so a load that fails below leaves no function to call and the flag false.
    entries = EntryPoints{};
    bundleLoaded = false;
    auto code = std::make_unique<PBundleCode>(path);
    if (!code->isLoaded()) {
        Log::error("CFBundleCreate failed for RUVO");
        Log::info("RUVO: %s", code->error().c_str());
        return false;
    }
    bundle = std::move(code);
    Log::info("RUVO loaded");
    bundleLoaded = true;

    // Every name is looked up, so the log names each missing one.
    EntryPoints found;
    // &= evaluates its right side even when the flag is already false; && would stop at the first
    // missing name.
    bundleLoaded &= bindFunction(*bundle, "Open", found.Open);
    bundleLoaded &= bindFunction(*bundle, "Close", found.Close);
    bundleLoaded &= bindFunction(*bundle, "Seek", found.Seek);
    bundleLoaded &= bindFunction(*bundle, "Reads", found.Reads);
    bundleLoaded &= bindFunction(*bundle, "Readi", found.Readi);
    bundleLoaded &= bindFunction(*bundle, "Readf", found.Readf);
    bundleLoaded &= bindFunction(*bundle, "Readd", found.Readd);
    bundleLoaded &= bindFunction(*bundle, "GetFormatInfo", found.GetFormatInfo);
    bundleLoaded &= bindFunction(*bundle, "SetLogCallback", found.SetLogCallback);
    // The table is stored even when incomplete. bundleLoaded is then false and keeps open_read
    // away from it, which is why open_read calls Open and GetFormatInfo without a null test.
    entries = found;
    if (entries.SetLogCallback)
        entries.SetLogCallback(&Factory::logCallback);
    return bundleLoaded;
}

bool Factory::attachSndfile()
{
    sndfileLoaded = Sndfile::instance()->attach();
    return sndfileLoaded;
}

bool Factory::attachSndfile(const std::string& library)
{
    sndfileLoaded = Sndfile::instance()->attach(library);
    return sndfileLoaded;
}

// Passes the text as an argument, not as the format, so a percent sign in it is printed as it
// stands. Levels other than 0 and 3 are dropped.
void Factory::logCallback(const char* text, int32_t level)
{
    if (!text)
        return;
    if (level == 3)
        Log::error("RUVO:%s", text);
    else if (level == 0)
        Log::info("RUVO:%s", text);
}

// An unknown mode keeps previous, which copyInstrument fills with the mode already in the record:
// None if the record was cleared.
uint8_t Factory::loopModeFromSndfile(int32_t mode, uint8_t previous)
{
    switch (mode) {
    case SF_LOOP_NONE:
        return AudioFileLoop::None;
    case SF_LOOP_FORWARD:
        return AudioFileLoop::Forward;
    case SF_LOOP_BACKWARD:
        return AudioFileLoop::Backward;
    case SF_LOOP_ALTERNATING:
        return AudioFileLoop::Alternating;
    default:
        return previous;
    }
}

// The record is input as well as output: for a new file, libsndfile takes the sample rate,
// channels and format from it. The caller gives the returned handle back through close; null means
// that no back end opened the file.
AudioFileHandle* Factory::open_read(const std::string& path, AudioFileFormat& record, int32_t mode)
{
    auto* handle = new (std::nothrow) AudioFileHandle;
    if (!handle)
        return nullptr;

    if (sndfileLoaded) {
        // Success shows only in kind, which stays None when the open fails. The record is then
        // unchanged, so the bundle below starts from what the caller passed.
        openWithSndfile(*handle, path, record, mode);
        if (handle->kind == AudioFileHandle::Sndfile)
            return handle;
    }

    // Only reads go to the read-only library: a write or an append that
    // landed there would lose the recording.
    if (bundleLoaded && isReadMode(mode)) {
        const int64_t opened = entries.Open(path.c_str(), &record, kModeStreamRead);
        if (opened != 0) {
            handle->kind = AudioFileHandle::RUVO;
            handle->backendHandle = static_cast<uint64_t>(opened);
            // Fills bytes 576 to 831 of the record, the place of loops 8 to 15 (320 + 8 * 32 =
            // 576).
            entries.GetFormatInfo(opened, record.bundleInfo());
            return handle;
        }
    } else if (!isReadMode(mode)) {
        const Sndfile* sndfile = Sndfile::existing();
        if (sndfileLoaded && sndfile) {
            char text[129];
            std::memset(text, 0, sizeof text);
            // With a null file, libsndfile reports on the last open that failed. The zeroed buffer
            // is offered one byte short, so the text always ends in a zero.
            sndfile->sf_error_str(nullptr, text, sizeof text - 1);
            Log::error("::OpenHeader() RUVO::Factory::instance().open_read *%s* failed with error: %d (%s)",
                       path.c_str(), sndfile->sf_error(nullptr), text);
        } else {
            Log::error("libsndfile is not there, currently cannot write through RUVO");
        }
    }

    // Also reached by a read that both back ends refused, for which no error line was logged
    // above.
    if (sndfileLoaded) {
        if (const Sndfile* sndfile = Sndfile::existing()) {
            char log[1024];
            std::memset(log, 0, sizeof log);
            sndfile->sf_command(nullptr, SFC_GET_LOG_INFO, log, sizeof log - 1);
            if (log[0] != '\0') {
                Log::info("trying to extract some juice out of it from parsing log:");
                Log::info("%s", log);
                Log::info("%s", std::string(79, '-').c_str());
            }
        }
    }
    delete handle;
    return nullptr;
}

void Factory::openWithSndfile(AudioFileHandle& handle, const std::string& path,
                              AudioFileFormat& record, int32_t mode)
{
    const Sndfile* sndfile = Sndfile::existing();
    if (!sndfile)
        return;
    const int sndfileMode = mode == Write ? SFM_WRITE : mode == Append ? SFM_RDWR : SFM_READ;
    // The record's first 32 bytes are SF_INFO; copied so that libsndfile
    // never writes into the rest of the record.
    SF_INFO info;
    static_assert(sizeof info == 32);
    // The copy carries the caller's format in. For reading, libsndfile expects format 0 except for
    // raw files, which a cleared record provides.
    std::memcpy(&info, &record, sizeof info);
    SNDFILE* file = sndfile->sf_open(path.c_str(), sndfileMode, &info);
    if (!file)
        return;
    std::memcpy(&record, &info, sizeof info);
    handle.kind = AudioFileHandle::Sndfile;
    handle.backendHandle = reinterpret_cast<uint64_t>(file);
    handle.channels = info.channels;
    // pcmBits decides how writes convert later: a WAV format of 0x010003 has subtype 3, hence 24
    // bits, while a float file gets 0 and skips pcmSample.
    handle.pcmBits = pcmBitsOf(info.format & SF_FORMAT_SUBMASK);
    // Integer samples are read as floats scaled to full scale 1.0, so a 16-bit 16384 arrives as
    // 0.5. The subtype test ignores bit 0, so FLOAT (6) and DOUBLE (7) both skip this.
    if (!record.hasFloatSubtype())
        sndfile->sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    copyInstrument(handle, record);
}

void Factory::copyInstrument(AudioFileHandle& handle, AudioFileFormat& record)
{
    const Sndfile* sndfile = Sndfile::existing();
    SF_INSTRUMENT instrument;
    static_assert(sizeof instrument == 272);
    std::memset(&instrument, 0, sizeof instrument);
    // A file without instrument data ends here, with the record's instrument fields and loopCount
    // as the caller left them.
    if (sndfile->sf_command(handle.sndfile(), SFC_GET_INSTRUMENT, &instrument, sizeof instrument) !=
        SF_TRUE)
        return;
    record.gain = instrument.gain;
    record.baseNote = static_cast<int8_t>(instrument.basenote);
    record.detune = static_cast<int8_t>(instrument.detune);
    record.keyLow = static_cast<int8_t>(instrument.key_lo);
    record.keyHigh = static_cast<int8_t>(instrument.key_hi);
    record.velocityLow = static_cast<int8_t>(instrument.velocity_lo);
    record.velocityHigh = static_cast<int8_t>(instrument.velocity_hi);
    // The count comes from the file: never more loops than the record holds.
    const int loops = std::clamp(instrument.loop_count, 0, AudioFileFormat::kMaxLoops);
    record.loopCount = static_cast<uint8_t>(loops);
    // Loops 8 to 15 can be used here, since a file opened by libsndfile never has bundleInfo
    // written over them.
    for (int i = 0; i < loops; ++i) {
        AudioFileLoop& loop = record.loopList[i];
        loop.start = instrument.loops[i].start;
        loop.end = instrument.loops[i].end;
        loop.count = instrument.loops[i].count;
        loop.mode = loopModeFromSndfile(instrument.loops[i].mode, loop.mode);
    }
}

// Closing null counts as success. The handle is freed even when libsndfile reports an error, so
// false is no invitation to call again with the same pointer.
bool Factory::close(AudioFileHandle* handle)
{
    if (!handle)
        return true;
    bool closed = true;
    if (handle->kind == AudioFileHandle::RUVO) {
        if (entries.Close)
            entries.Close(handle->bundleHandle());
    } else if (handle->kind == AudioFileHandle::Sndfile) {
        if (const Sndfile* sndfile = Sndfile::existing(); sndfile && sndfile->isLoaded()) {
            const int error = sndfile->sf_close(handle->sndfile());
            if (error != 0) {
                Log::error("RUVO::Factory::close failed with error: %d (%s)", error,
                           sndfile->sf_error_number(error));
                closed = false;
            }
        }
    }
    delete handle;
    return closed;
}

// Tries both back ends even if the first loads, as writing needs libsndfile. One of them is enough
// for true; the message appears only when neither loaded.
bool Factory::startUp()
{
    Factory* factory = instance();
    if (!factory)
        return false;
    factory->loadBundle();
    factory->attachSndfile();
    if (factory->isBundleLoaded() || factory->isSndfileLoaded())
        return true;
    UserMessenger::message(kNoBackEnd, UserMessenger::Error, UserMessenger::ButtonOK, true);
    return false;
}

} // namespace tarvik::RUVO
