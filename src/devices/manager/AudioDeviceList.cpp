/*
 * Turns what PortAudio reports about the machine's audio devices into the records the device
 * manager keeps. describeLibraryDevices queries and probes the library into plain descriptions,
 * and build works on those alone, without calling the library. Its first pass adds one record per
 * device, unreadable ones included; its second appends duplex records for matching names.
 * PortAudio has to be initialised first, or the querying functions return an empty list and -1. No
 * state is kept between calls.
 */
#include "devices/manager/AudioDeviceList.h"

#include "util/Log.h"

#include <portaudio.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvik {

namespace {

// Rates probed for each device: the library lists none of its own.
constexpr double kProbedRates[] = {8000,  11025, 16000, 22050,  32000,  44100,
                                   48000, 88200, 96000, 176400, 192000};

// The library's format bits, in the order the log names them.
struct FormatName {
    uint64_t bit;
    const char* text;
};
// Bits are tested in this order, not by value: a mask of 0x03 is logged as "paInt16, paFloat32, ".
constexpr FormatName kFormatNames[] = {{0x20, "paInt8, "},  {0x40, "paUInt8, "},   {0x02, "paInt16, "},
                                       {0x04, "paInt32, "}, {0x01, "paFloat32, "}, {0x08, "paInt24, "}};

void logRates(const AudioDeviceRecord& r)
{
    if (r.numSampleRates == -1) {
        Log::info("Sample Rate Range = %f to %f", r.sampleRates[0], r.sampleRates[1]);
        return;
    }
    std::string line = "Sample Rates =";
    char number[32];
    for (int32_t i = 0; i < r.numSampleRates && i < AudioDeviceRecord::kMaxSampleRates; ++i) {
        std::snprintf(number, sizeof number, "%f ", r.sampleRates[i]);
        line += number;
    }
    Log::info("%s", line.c_str());
}

void logFormats(uint64_t formats)
{
    std::string line = "Native Sample Formats = ";
    for (const FormatName& f : kFormatNames)
        if (formats & f.bit)
            line += f.text;
    Log::info("%s", line.c_str());
}

void copyRates(AudioDeviceRecord& to, const AudioDeviceDescription& from)
{
    to.numSampleRates = from.numSampleRates;
    // A range needs its two ends copied although its count is negative; a list copies at most 32
    // entries.
    const int32_t n = from.numSampleRates == -1 ? 2
                                                : std::min(from.numSampleRates, AudioDeviceRecord::kMaxSampleRates);
    for (int32_t i = 0; i < n; ++i)
        to.sampleRates[i] = from.sampleRates[i];
    // Clamped so that the count matches what was copied: a description claiming 40 rates yields
    // 32. A range's -1 passes through unchanged.
    if (to.numSampleRates > AudioDeviceRecord::kMaxSampleRates)
        to.numSampleRates = AudioDeviceRecord::kMaxSampleRates;
    to.nativeFormats = from.nativeFormats;
}

} // namespace

// Numbers are tried from 1 until one is free: with Card and Card_1 taken, a third Card becomes
// Card_2.
std::string AudioDeviceList::makeUnique(const std::string& name, std::vector<std::string>& taken)
{
    auto isTaken = [&](const std::string& candidate) {
        return std::find(taken.begin(), taken.end(), candidate) != taken.end();
    };
    std::string result = name.substr(0, 254);
    for (int n = 1; isTaken(result); ++n) {
        result = name + "_" + std::to_string(n);
        // The size difference is the length of the suffix, so the name gives way and the number
        // stays whole: a 254-character name with _1 is cut to 252 characters, giving 254 again.
        if (result.size() > 254)
            result = name.substr(0, 254 - (result.size() - name.size())) + "_" + std::to_string(n);
    }
    taken.push_back(result);
    return result;
}

std::vector<std::unique_ptr<AudioDeviceRecord>> AudioDeviceList::build(
    const std::vector<AudioDeviceDescription>& devices, const Suffixes& suffixes)
{
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    // One set per kind is what lets the second pass pair by name: two outputs and two inputs
    // called Card become Card and Card_1 on both sides. With one shared set, the later two would
    // become Card_2 and Card_3 and match nothing.
    std::vector<std::string> inputNames, outputNames, duplexNames;
    for (size_t i = 0; i < devices.size(); ++i) {
        const AudioDeviceDescription& d = devices[i];
        auto r = std::make_unique<AudioDeviceRecord>();
        Log::info("%s", kSeparator);
        if (!d.readable) {
            Log::error("Dev: %d pointer is 0! skipping device", int(i));
            // The empty record holds the place; without it, later records would no longer sit at
            // their library numbers. Its valid flag stays false, so the pairing pass skips it.
            list.push_back(std::move(r));
            continue;
        }
        r->valid = r->listed = r->available = true;
        r->maxInputs = d.maxInputs;
        r->maxOutputs = d.maxOutputs;
        Log::info("Dev:%d", int(i));
        if (d.maxInputs <= 0 && d.maxOutputs <= 0) {
            Log::error("This device is way screwed up!");
            r->displayName = d.name + "(BAD)";
            r->uniqueName = d.name;
            r->listed = false;
        } else if (d.maxInputs <= 0) {
            r->uniqueName = makeUnique(d.name, outputNames);
            r->displayName = r->uniqueName + suffixes.out;
            r->kind = AudioDeviceRecord::OutputOnly;
            r->outputDevice = int32_t(i);
        } else if (d.maxOutputs <= 0) {
            r->uniqueName = makeUnique(d.name, inputNames);
            r->displayName = r->uniqueName + suffixes.in;
            r->kind = AudioDeviceRecord::InputOnly;
            // An input-only device is not offered by itself; it becomes usable through the duplex
            // record appended below when an output has the same name.
            r->listed = false;
            r->inputDevice = int32_t(i);
        } else {
            r->uniqueName = makeUnique(d.name, duplexNames);
            r->displayName = r->uniqueName + suffixes.duplex;
            r->kind = AudioDeviceRecord::Duplex;
            r->inputDevice = r->outputDevice = int32_t(i);
        }
        copyRates(*r, d);
        Log::info("Name = %s Max Inputs = %d, Max Outputs = %d", r->displayName.c_str(), d.maxInputs,
                  d.maxOutputs);
        logRates(*r);
        logFormats(r->nativeFormats);
        list.push_back(std::move(r));
    }
    Log::info("%s", kSeparator);

    // Taken before pairs are appended, so the loops don't visit the new records. The references
    // out and in stay good while the list grows, because the vector moves its unique_ptrs and not
    // the records they point to.
    const size_t listed = list.size();
    for (size_t h = 0; h < listed; ++h) {
        const AudioDeviceRecord& out = *list[h];
        if (!out.valid || out.kind != AudioDeviceRecord::OutputOnly || out.maxInputs > 0)
            continue;
        for (size_t o = 0; o < listed; ++o) {
            const AudioDeviceRecord& in = *list[o];
            if (!in.valid || in.kind != AudioDeviceRecord::InputOnly || in.maxOutputs > 0
                || in.uniqueName != out.uniqueName)
                continue;
            auto pair = std::make_unique<AudioDeviceRecord>();
            pair->kind = AudioDeviceRecord::Duplex;
            pair->valid = pair->listed = pair->available = true;
            pair->maxInputs = in.maxInputs;
            pair->maxOutputs = out.maxOutputs;
            pair->uniqueName = out.uniqueName;
            pair->displayName = out.uniqueName + suffixes.duplex;
            // The halves keep their own library numbers: with six devices, an output at 3 and an
            // input at 5 of one name give a record at index 6 that holds 5 and 3.
            pair->inputDevice = in.inputDevice;
            pair->outputDevice = out.outputDevice;
            pair->numSampleRates = out.numSampleRates;
            std::copy(std::begin(out.sampleRates), std::end(out.sampleRates), pair->sampleRates);
            pair->nativeFormats = out.nativeFormats;
            list.push_back(std::move(pair));
        }
    }
    return list;
}

int32_t AudioDeviceList::defaultOutputDevice()
{
    auto outputOf = [](PaHostApiTypeId type) -> PaDeviceIndex {
        // A host API that PortAudio was built without gives a negative index, which ends in
        // paNoDevice and lets the loop below try the next one.
        const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(type);
        const PaHostApiInfo* info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
        if (!info || info->deviceCount <= 0)
            return paNoDevice;
        // ALSA's own "default" device is what the system routes to; the host
        // API's default may be the first card instead.
        if (type == paALSA) {
            for (int i = 0; i < info->deviceCount; ++i) {
                const PaDeviceIndex device = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
                const PaDeviceInfo* d = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
                if (d && d->maxOutputChannels > 0 && d->name && std::string(d->name) == "default")
                    return device;
            }
        }
        return info->defaultOutputDevice;
    };
    // Covers an uninitialised library as well, where the count is a negative error code.
    if (Pa_GetDeviceCount() <= 0)
        return -1;
    // The JACK host API lists devices only while a server runs.
    for (PaHostApiTypeId type : {paJACK, paALSA}) {
        const PaDeviceIndex device = outputOf(type);
        if (device >= 0)
            return device;
    }
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    return device >= 0 ? device : -1;
}

std::vector<AudioDeviceDescription> AudioDeviceList::describeLibraryDevices()
{
    std::vector<AudioDeviceDescription> out;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    if (count < 0) {
        Log::error("ERROR: Pa_CountDevices returned %d", int(count));
        Log::error("An error occurred while using the portaudio stream");
        Log::error("Error number: %d Error message: %s", int(count), Pa_GetErrorText(count));
        return out;
    }
    Log::info("Passed Pa_CountDevices()");
    Log::info("Found %d: ", int(count));
    for (PaDeviceIndex i = 0; i < count; ++i) {
        AudioDeviceDescription d;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) {
            // Pushed even without information, so that position i stays device number i for build.
            d.readable = false;
            out.push_back(d);
            continue;
        }
        d.name = info->name ? info->name : "";
        d.maxInputs = info->maxInputChannels;
        d.maxOutputs = info->maxOutputChannels;
        // Every stream is opened as 32-bit float; the library converts.
        d.nativeFormats = paFloat32;
        for (double rate : kProbedRates) {
            PaStreamParameters in{}, outParams{};
            in.device = outParams.device = i;
            in.sampleFormat = outParams.sampleFormat = paFloat32;
            // Probes with at most two channels: an 8-channel card is asked for 2, a mono one for
            // 1.
            in.channelCount = std::min(d.maxInputs, 2);
            outParams.channelCount = std::min(d.maxOutputs, 2);
            in.suggestedLatency = info->defaultLowInputLatency;
            outParams.suggestedLatency = info->defaultLowOutputLatency;
            // A direction without channels is passed as null, which leaves it out of the query. A
            // duplex device must take the rate in both directions at once to have it recorded.
            const PaError supported = Pa_IsFormatSupported(d.maxInputs > 0 ? &in : nullptr,
                                                           d.maxOutputs > 0 ? &outParams : nullptr, rate);
            if (supported == paFormatIsSupported && d.numSampleRates < AudioDeviceRecord::kMaxSampleRates)
                d.sampleRates[d.numSampleRates++] = rate;
        }
        out.push_back(d);
    }
    return out;
}

} // namespace tarvik
