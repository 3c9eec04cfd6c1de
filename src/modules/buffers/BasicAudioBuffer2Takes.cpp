/*
 * Writes the loop range of the buffer to audio files and gives the waveform panel its view of the
 * same samples. saveTakes turns the file parameter into a path, picks a take number and calls
 * writeTake once for an interleaved file or once per channel for mono files. writeTake copies
 * samples through a float buffer that saveTakes owns, and passes failures to reportSaveError.
 * Finished files are announced with LoadMedia events after the writing is over. The panel's
 * methods keep no copy: they read the count, sample pointers and positions from the owner at the
 * moment of the call.
 */
#include "modules/buffers/BasicAudioBuffer2.h"

#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "modules/common/TakeFiles.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
// Samples of the conversion buffer a take goes through.
constexpr size_t kConversionSamples = 32768;
} // namespace

uint32_t BasicAudioBuffer2::innerAudioDataProvider::getNumFrames()
{
    // This is the count in use, not the stride, so the guard samples stay out of the waveform.
    return owner_.buffer_.count();
}

uint32_t BasicAudioBuffer2::innerAudioDataProvider::getNumChannels()
{
    return owner_.channels_;
}

Sample* BasicAudioBuffer2::innerAudioDataProvider::getChannelData(uint32_t channel)
{
    return channel < owner_.channels_ ? owner_.buffer_.channel(channel) : nullptr;
}

float BasicAudioBuffer2::innerAudioDataProvider::getCursorPosition(int32_t index)
{
    // The count is read once, so the zero test and the divisions below use the same value even if
    // a sizing changes it meanwhile. Position 24000 of 48000 frames with a factor of 1 gives 0.5;
    // a factor of 0 puts the cursor at the start, as does an index other than 0 or 1.
    const double count = owner_.buffer_.count();
    double at = 0.0;
    if (count <= 0.0)
        return 0.0f;
    if (index == 0)
        at = owner_.playPosition() / count * owner_.playedFactor_.load(std::memory_order_relaxed);
    else if (index == 1)
        at = static_cast<double>(owner_.recordPosition()) / count *
             owner_.recordedFactor_.load(std::memory_order_relaxed);
    // Right after a shrink the last block's position may lie past the new
    // count: the cursor stays on the view.
    return static_cast<float>(std::clamp(at, 0.0, 1.0));
}

void BasicAudioBuffer2::innerAudioDataProvider::tellDataChanged()
{
    // The base class is named because both bases have a notifyListeners, and an unqualified call
    // would be ambiguous.
    AudioDataProvider::notifyListeners(AudioDataEvent::WillChange);
    AudioDataProvider::notifyListeners(AudioDataEvent::Changed);
}

void BasicAudioBuffer2::innerAudioDataProvider::tellCursorsMoved()
{
    AudioContextProvider::notifyListeners(AudioContextEvent::CursorsMoved);
}

void BasicAudioBuffer2::reportSaveError(const std::string& message)
{
    // The message goes in as an argument, not as the format, so a percent sign in a path is
    // printed as it stands.
    Log::error("%s", message.c_str());
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(message);
    postEvent(InstanceEvent::ErrorMessage, &event);
}

// A take is written beside its name and renamed over it only once every
// frame is in, so a failed save never leaves a half file under a take's name
// (nor destroys the file it replaces).
bool BasicAudioBuffer2::writeTake(const std::string& path, int channel, int64_t first, int64_t frames,
                                  int32_t wavexMode, std::vector<float>& conversion)
{
    const takes::SplitName split = takes::splitName(path, "wav");
    const std::string partial = path + ".partial." + split.extension;
    // A negative channel means all channels interleaved in one file; otherwise the file has just
    // that channel.
    const auto fileChannels = static_cast<int32_t>(channel < 0 ? channels_ : 1);
    bool ok;
    {
        PxAudioFile file(partial);
        ok = file.openForWrite(static_cast<int32_t>(dsp().intSampleRate), 32, fileChannels, wavexMode);
        // Counted in frames, so that a chunk of all channels fits the conversion buffer: with 10
        // channels it is 3276 frames, or 32760 of the 32768 samples. A mono take uses the same
        // chunk and fills less of the buffer.
        const int64_t chunk = static_cast<int64_t>(kConversionSamples / channels_);
        for (int64_t done = 0; ok && done < frames; done += chunk) {
            const int64_t n = std::min(chunk, frames - done);
            float* to = conversion.data();
            for (int64_t k = 0; k < n; ++k) {
                const int64_t index = first + done + k;
                if (channel >= 0) {
                    *to++ = static_cast<float>(buffer_.channel(static_cast<uint32_t>(channel))[index]);
                    continue;
                }
                // Interleaves: with two channels the order is frame 0 left to right by channel
                // number, then frame 1, and so on.
                for (uint32_t c = 0; c < channels_; ++c)
                    *to++ = static_cast<float>(buffer_.channel(c)[index]);
            }
            ok = file.write(conversion.data(), n);
        }
        // A failed close counts as a failed take. The file object also goes out of scope here,
        // before the rename below touches the name.
        if (file.handleOpen && !file.closeHandle())
            ok = false;
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::remove(partial.c_str());
        reportSaveError(getName() + ": unable to write the take " + path);
    }
    return ok;
}

void BasicAudioBuffer2::saveTakes()
{
    Parameter* file = getParameter(File);
    std::string text;
    if (file)
        file->getValueString(text);
    // Without a file name, DSP info or sample memory nothing is written and the take number stays.
    if (!text.empty() && getDSPInfo() && buffer_.exists()) {
        std::string path;
        localToFileSystem(text, path);
        const takes::SplitName name = takes::splitName(path, "wav");
        int32_t wavexMode = 1;
        readConfigIntValue("DiskIO.wavex", wavexMode);
        // Read once: recording may go on while the take is written.
        const int64_t first = loopStart();
        const int64_t last = std::min<int64_t>(loopEnd(), buffer_.count());
        const bool mono = param(SaveToMono).flag();
        const bool keepExisting = param(NeverOverwrite).flag();
        // Takes of an earlier session keep their numbers: without "Never
        // overwrite files" numbering continues past them; with it a taken
        // name gets the time stamp below.
        if (!keepExisting)
            takeCounter_ = takes::firstFreeCounter(name, takeCounter_, mono);
        std::vector<float> conversion(kConversionSamples);
        bool all = true;
        std::vector<std::string> written;
        // In mono, channels 0 to N - 1 each get a file under one shared take number; otherwise a
        // single pass uses channel -1.
        const int files = mono ? static_cast<int>(channels_) : 1;
        for (int f = 0; f < files; ++f) {
            const int channel = mono ? f : -1;
            std::string target = takes::numbered(name, takeCounter_, channel);
            // Tested for each file, so in one mono save some channels may get a stamped name and
            // others the plain numbered one.
            if (keepExisting && wrap_FileExists(target))
                target = takes::stamped(name, static_cast<int64_t>(takeCounter_), channel);
            // Both ends of the loop range are included: 0 to 47999 gives 48000 frames.
            if (writeTake(target, channel, first, last - first + 1, wavexMode, conversion))
                written.push_back(target);
            else
                all = false;
        }
        // One failed channel holds the number back, though the channels that were written are
        // still announced below.
        if (all)
            ++takeCounter_;
        for (const std::string& take : written) {
            // Such a take remains on disk; only its LoadMedia event is left out.
            if (take.size() > 511) {
                Log::error("%s: the take's name is too long for the media pool: %s", getName().c_str(), take.c_str());
                continue;
            }
            InstanceEvent event(InstanceEvent::LoadMedia, uidRef());
            event.setLongText(take);
            postEvent(InstanceEvent::LoadMedia, &event);
        }
    }
    // Outside the test above, so the parameter goes back to false even when nothing could be
    // saved.
    if (Parameter* save = getParameter(Save))
        setParameterBool(save, false);
}

} // namespace tarvik
