/*
 * Builds system exclusive messages from sampled data bytes. At each sample process() gathers the
 * connected inputs into a framed message, compares them with last_, and appends the message to the
 * SysEx list on a change or trigger. The list is emptied at every block start and filled only up
 * to the room reserved in dspInfoChanged().
 */
#include "modules/midi/converters/SysExCreator.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

MIDISysExMessageCreator::MIDISysExMessageCreator(int size) : size_(std::clamp(size, 1, kMaxBytes))
{
    const char* id = typeIdFor(kTypeIds, size_);
    declare(*id ? std::string(id) : "com.tarvik.MIDISysExMessageCreator_" + std::to_string(size_),
            "SysEx Message Creator").removeFlags(FlagRandomize);
    std::vector<std::string> names;
    char name[32];
    for (int k = 1; k <= size_; ++k) {
        std::snprintf(name, sizeof name, "SysEx byte %02d", k);
        names.emplace_back(name);
    }
    // The trigger follows the data pins, so its index is size_.
    names.emplace_back("Trigger");
    pins(SignalSample, names, {});
    pins(SignalMIDI, 0, 1);
    boolParam(AutoDetect, "Auto-detect value changes in inputs").value(1);
    textParam(FramingNote, "F0 and F7 are automatically added").control(Control::Label).visible(false).remote(false);
}

void MIDISysExMessageCreator::initialize()
{
    dspInfoChanged();
}

void MIDISysExMessageCreator::dspInfoChanged()
{
    // One message a sample at most.
    if (const DSPInfo* dsp = getDSPInfo())
        sysExOutput().reserve(dsp->bufferSize);
}

void MIDISysExMessageCreator::process()
{
    // Clearing keeps the reserved capacity.
    sysExOutput().clear();
    const int32_t n = int32_t(blockSize());
    const bool autoDetect = param(AutoDetect).flag();
    std::array<const Sample*, kMaxBytes> inputs{};
    // A null entry marks an unconnected input, which adds no byte and so shortens the message.
    for (int j = 0; j < size_; ++j)
        inputs[size_t(j)] = connections(j) > 0 ? in(j) : nullptr;
    const Sample* trigger = in(size_);
    for (int32_t i = 0; i < n; ++i) {
        bool changed = false;
        SysExMessage m;
        uint8_t length = 0;
        m.bytes[length++] = 0xF0;
        for (int j = 0; j < size_; ++j) {
            const Sample* x = inputs[size_t(j)];
            if (!x)
                continue;
            const double t = std::trunc(double(x[i]));
            // NaN becomes 0, and the limit of 127 keeps the top bit clear, as SysEx data bytes
            // require.
            const uint8_t c = t != t ? 0 : uint8_t(std::clamp(t, 0.0, 127.0));
            changed = changed || (autoDetect && c != last_[size_t(j)]);
            // Stored even with auto-detect off, so switching it on later does not report old
            // changes.
            last_[size_t(j)] = c;
            m.bytes[length++] = c;
        }
        if (!changed && trigger[i] != Sample(1))
            continue;
        m.bytes[length++] = 0xF7;
        // The last slot holds the length, F0 and F7 included: three connected inputs give 5.
        m.bytes[SysExMessage::kMaxLength] = length;
        // Growing the list would allocate memory on the processing thread, so a message without
        // room is dropped.
        if (sysExOutput().size() < sysExOutput().capacity())
            sysExOutput().push_back(m);
    }
}

} // namespace tarvik
