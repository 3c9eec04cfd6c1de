#include "app/preferences/DSPPane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/Translate.h"

#include <algorithm>

namespace tarvik {

namespace {

const std::vector<std::string> kRates = {"8000",  "9600",   "11025",  "12000",  "16000",  "19200",  "22050",
                                         "24000", "32000",  "38400",  "44100",  "48000",  "64000",  "88200",
                                         "96000", "128000", "176400", "192000", "352800", "384000"};

} // namespace

DSPPane::DSPPane(wxWindow* notebook, const PrefServices& services)
    : PrefPane(notebook, tr("DSP")), services_(services)
{
    if (!services_.slaveMode) {
        std::vector<std::string> labels;
        // The rates the patch's audio device accepts are marked.
        for (const std::string& rate : kRates) {
            const bool accepted =
                services_.deviceAcceptsRate && services_.deviceAcceptsRate(uint32_t(std::stoul(rate)));
            labels.push_back(rate + " Hz" + (accepted ? std::string(tr(" (device)")) : std::string()));
        }
        // The row shows the rate the patch runs at, which a device of one
        // rate may have set instead of the stored one.
        const std::string shown = services_.sampleRate > 0 ? std::to_string(services_.sampleRate)
                                                           : std::to_string(readInt("DSP.sampleRate", 44100));
        storedRateListed_ = std::find(kRates.begin(), kRates.end(), shown) != kRates.end();
        sampleRateField = new ChoicePrefField(this, tr("Sample Rate: "), kRates, labels, shown);
        addField(sampleRateField);
        blockSizeField = addNumberChoice(tr("Buffer size: "), "DSP.bufferSize", 256,
                                         {"32", "64", "128", "256", "512", "1024", "2048", "4096"});
    }
    fftSizeField = addNumberChoice(tr("FFT size: "), "DSP.FFTSize", 512,
                                   {"32", "64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384"});
    fftOverlapField = addNumberChoice(tr("FFT overlap: "), "DSP.FFTOverlap", 2, {"1", "2", "4", "8", "16"});
    precisionField = addCheckBox(tr("Higher Precision FFT: "), "DSP.FFTHigherPrecision", 0);
    fasterChangesField = new CheckBoxPrefField(
        this, tr("Faster DSP Changes: "), readInt("DSP.useOldResetDSP", 0) == 0,
        "On: only internal buffers and data will be changed to fit new sample rate/buffer size\n"
        " Off: default behavior of saving and reloading the layout");
    addField(fasterChangesField);
    if (!services_.slaveMode)
        deviceRateField = addCheckBox(
            tr("Always use device current sample rate: "), "DSP.alwaysUseDeviceSampleRate", 0,
            "On: Nodlet will follow any sample rate changes from the current audio device, causing a re-init "
            "every time.\n Faster DSP changes should also be enabled");
}

bool DSPPane::apply()
{
    int rate = services_.sampleRate;
    int block = services_.blockSize;
    bool reset = false;
    bool changed = false;
    const bool followDevice = deviceRateField && deviceRateField->isChecked();

    if (!services_.slaveMode) {
        block = blockSizeField->getIntValue();
        if (blockSizeField->hasChanged()) {
            writeConfigIntValue("DSP.bufferSize", block);
            reset = changed = true;
        } else {
            // An untouched row may show a stand-in entry for a stored value
            // that is not in its list; the patch keeps its own block size.
            block = services_.blockSize;
        }
        // The rate comes from the row only when it shows a real choice: the
        // user picked it, or it shows the stored rate. An untouched row may
        // show the first entry for a stored rate that is not in the list.
        const bool rateChosen = sampleRateField->hasChanged();
        if (!followDevice && (rateChosen || (storedRateListed_ && services_.sampleRate <= 0)))
            rate = sampleRateField->getIntValue();
        if (rateChosen) {
            writeConfigIntValue("DSP.sampleRate", rate);
            changed = true;
            if (!followDevice)
                reset = true;
        }
    }

    const int fft = fftSizeField->getIntValue();
    const int overlap = fftOverlapField->getIntValue();
    const bool precise = precisionField->isChecked();
    bool faster = fasterChangesField->isChecked();

    if (fftOverlapField->hasChanged()) {
        writeConfigIntValue("DSP.FFTOverlap", overlap);
        reset = changed = true;
    }
    if (fftSizeField->hasChanged()) {
        writeConfigIntValue("DSP.FFTSize", fft);
        reset = changed = true;
    }
    if (precisionField->hasChanged()) {
        writeConfigIntValue("DSP.FFTHigherPrecision", precise ? 1 : 0);
        reset = changed = true;
    }

    bool forced = false;
    if (deviceRateField && deviceRateField->hasChanged()) {
        writeConfigIntValue("DSP.alwaysUseDeviceSampleRate", followDevice ? 1 : 0);
        changed = true;
        if (services_.postConfigChanged)
            services_.postConfigChanged("DSP.alwaysUseDeviceSampleRate", followDevice ? "1" : "0");
        if (followDevice) {
            if (services_.showMessage)
                services_.showMessage(tr("The sample rate of the device will be used the next time processing is "
                                         "turned on"),
                                      UserMessenger::Information);
            if (!faster) {
                Log::info("Always use device current sample rate enabled and faster dsp changes is not, force "
                          "enabling it");
                faster = true;
                forced = true;
            }
        } else {
            reset = true;
        }
    }
    if (forced || fasterChangesField->hasChanged()) {
        writeConfigIntValue("DSP.useOldResetDSP", faster ? 0 : 1);
        changed = true;
    }

    if (reset && services_.resetDSP) {
        // The untouched FFT rows may likewise show stand-ins: 0 and -1 keep
        // the patch's own values.
        services_.resetDSP(rate, block, fftSizeField->hasChanged() ? fft : 0,
                           fftOverlapField->hasChanged() ? overlap : 0,
                           precisionField->hasChanged() ? (precise ? 1 : 0) : -1);
    }
    return changed;
}

} // namespace tarvik
